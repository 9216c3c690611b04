// A kart raced in the paint chosen for it in the showroom.
#include <gtest/gtest.h>

#include "engine/assets/matanim.h"
#include "raceview_fixture.h"

namespace {

// The showroom's commit registers the kart's own paint (the first frame of
// its paint sequence) as swapped for the chosen one. Comet then stands on
// the grid behind the chequered line, seen from behind, in its second
// paint: its body silver with blue roundels, where its own paint is deep
// blue with white ones.
TEST_F(RaceViewTest, AKartRacesInThePaintChosenForIt) {
    Mesh_ClearTextureSwaps();
    Mesh_AddTextureSwap("CometPaint0.png", "CometPaint1.png");
    StartRace(1, 1);
    Run(7.0f);
    EXPECT_TRUE(MatchesGoldenImage("kart_paint_silver", DrawNextFrame(0.04f)));
    Mesh_ClearTextureSwaps();
}

}  // namespace
