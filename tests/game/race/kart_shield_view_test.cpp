// A kart's protection shells in the race, drawn through player 1's chase
// camera on Meadow's grid (the sample kart Comet, 100cc).
#include <gtest/gtest.h>

#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckrespawn.h"
#include "game/race/players.h"
#include "game/race/world/effects.h"
#include "raceview_fixture.h"

namespace {

// A raised shield wraps the kart on the grid in its glowing blue shell,
// turning about it; the shell comes off when the shield goes down, and an
// invincible kart wears the invincibility's shell until its time runs out.
TEST_F(RaceViewTest, ShieldWrapsTheKart) {
    StartRace(1, 1);
    Run(7.0f);
    GameObject* kart = Players_GetRecord(0)->kart;
    TruckData* d = Truck_GetData(kart);
    d->shieldUp = 1;
    Run(0.3f);
    EXPECT_EQ(FrameNode_GetParent(Effects_GetShieldNode(0)), kart->frame);
    EXPECT_TRUE(MatchesGoldenImage("kart_shield", DrawNextFrame(0.04f)));
    d->shieldUp = 0;
    d->invincibleTime = 0.1f;
    Run(0.04f);
    EXPECT_EQ(FrameNode_GetParent(Effects_GetShieldNode(0)), nullptr);
    EXPECT_EQ(FrameNode_GetParent(Effects_GetInvincibleNode(0)), kart->frame);
    Run(0.12f);
    EXPECT_EQ(FrameNode_GetParent(Effects_GetInvincibleNode(0)), nullptr);
}

// A kart put back on the road loses its invincibility, and its shell comes
// off with it.
TEST_F(RaceViewTest, ARespawnTakesTheInvincibilityShellOff) {
    StartRace(1, 1);
    Run(7.0f);
    GameObject* kart = Players_GetRecord(0)->kart;
    Truck_GetData(kart)->invincibleTime = 5.0f;
    Run(0.04f);
    ASSERT_EQ(FrameNode_GetParent(Effects_GetInvincibleNode(0)), kart->frame);
    Truck_Respawn(kart, nullptr, 0.0f);
    EXPECT_EQ(Truck_GetInvincibleTime(kart), 0.0f);
    EXPECT_EQ(FrameNode_GetParent(Effects_GetInvincibleNode(0)), nullptr);
}

}  // namespace
