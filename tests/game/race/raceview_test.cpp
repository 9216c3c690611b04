#include <gtest/gtest.h>

#include "base/crand.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "game/race/kart/truck.h"
#include "game/race/playercamera.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"
#include "race_physics.h"
#include "raceview_fixture.h"

namespace {

// Seven seconds into a race of four karts on Meadow: the countdown, the
// start lights and the intro turn are over. The computer karts that started
// behind the people's waiting karts are held up there, turned askew beside
// them, and fire their machine guns at them: yellow flashes and tracers on
// the road by the people's karts. Each view looks from behind and above its
// own kart on the start grid down the straight: grey road with red and white
// kerbs and the chequered line, green grass, the blue and white barriers,
// a speed-up pad's cyan chevrons far down the road, and the sky's blue
// gradient above the horizon; each kart's head lights throw a soft white
// glow ahead of its nose. One view fills the screen;
// two are stacked full-width halves; four fill the quarters, each view with
// its own kart in the middle, whole. Three fill three quarters and the
// game's name, yellow on a dusk sky, fills the bottom right one.
class RaceViewsTest : public RaceViewTest, public testing::WithParamInterface<u32> {};

TEST_P(RaceViewsTest, ChaseViewsMatchTheGoldenImage) {
    const u32 views = GetParam();
    Crt_Srand(7);  // the computer drivers' shots
    StartRace(views);
    Run(7.0f);
    for (u32 v = 0; v < views; ++v) {
        const PlayerRecord* r = Players_GetRecord(v);
        ASSERT_NE(r->camera, nullptr);
        EXPECT_EQ(r->camera->mode, u32{CAMERA_MODE_CHASE});
        EXPECT_EQ(r->introTurn, 0u) << "the intro turn is over";
    }
    const char* names[] = {"", "race_view_one_player", "race_view_two_players", "race_view_three_players",
                           "race_view_four_players"};
    EXPECT_TRUE(MatchesGoldenImage(names[views], DrawViews()));
}

INSTANTIATE_TEST_SUITE_P(Views, RaceViewsTest, testing::Values(1u, 2u, 3u, 4u));

// A restart swings the view round the kart again, over four seconds.
TEST_F(RaceViewTest, ARestartTurnsTheViewRoundAgain) {
    StartRace(1);
    Run(7.0f);
    const PlayerRecord* r = Players_GetRecord(0);
    ASSERT_EQ(r->introTurn, 0u);
    TruckMain_RestartRace();
    EXPECT_EQ(r->introTurn, 1u);
    EXPECT_EQ(r->introTurnProgress, 1.0f) << "from the start of the turn";
    Run(2.0f);
    EXPECT_EQ(r->introTurn, 1u) << "halfway round";
    Run(2.2f);
    EXPECT_EQ(r->introTurn, 0u);
}

// With one or two views every kart's own animations run every frame; with
// three or four only one kart's do, in turn round the field, and that kart
// catches up the time gathered since its last turn.
TEST_F(RaceViewTest, KartVisualsRunInTurnWithThreeOrFourViews) {
    constexpr u32 kKarts = 6;
    constexpr f32 kStep = 0.04f;
    for (u32 views : {2u, 3u, 4u}) {
        // Each race on a physics world of its own, as the game's races are.
        if (views > 2u) {
            TruckMain_Shutdown(nullptr);
            RacePhysics_Stop(world);
            world = RacePhysics_Start();
            ASSERT_NE(world, nullptr);
        }
        StartRace(views, kKarts);
        Run(0.2f, kStep);
        u32 last = kKarts;  // the kart of the previous turn
        for (u32 frame = 0; frame < 2 * kKarts; ++frame) {
            Run(kStep, kStep);
            u32 brought = 0, turn = kKarts;
            for (u32 i = 0; i < kKarts; ++i) {
                const f32 gathered = Players_GetRecord(i)->visualTime;
                if (gathered == 0.0f) {
                    ++brought;
                    turn = i;
                }
                // Never more than one round of frames waits.
                EXPECT_LT(gathered, (kKarts - 0.5f) * kStep) << views << " views, kart " << i;
            }
            if (views < 3) {
                EXPECT_EQ(brought, kKarts) << views << " views";
                continue;
            }
            ASSERT_EQ(brought, 1u) << views << " views, frame " << frame;
            if (last < kKarts) {
                EXPECT_EQ(turn, (last + 1) % kKarts) << views << " views";
            }
            // The next in turn has waited a whole round but this frame.
            EXPECT_NEAR(Players_GetRecord((turn + 1) % kKarts)->visualTime, (kKarts - 1) * kStep, 1e-4f);
            last = turn;
        }
        TruckMain_Shutdown(nullptr);
    }
}

}  // namespace

namespace {

// Player 1's kart on Meadow's grid and a second kart held 2 above the road
// 7 ahead of it: the kart on the road sits on a soft dark patch that shows
// behind its rear wheels; the kart in the air casts a larger, fainter patch
// with soft edges on the road well below it (nearer the camera in the
// picture), wider than the kart's wheels.
TEST_F(RaceViewTest, KartsCastSoftShadowsThatFadeWithHeight) {
    StartRace(1, 2);
    Run(5.0f);
    GameObject* flying = Players_GetRecord(1)->kart;
    Vector3d p, at, up;
    Truck_GetPosition(Players_GetRecord(0)->kart, &p);
    FrameNode_GetWorldAxes(Players_GetRecord(0)->kart->frame, &at, &up);
    const Vector3d above = {p.x + at.x * 7.0f, p.y + 2.0f, p.z + at.z * 7.0f}, level = {0.0f, 1.0f, 0.0f};
    Object_SetTransform(flying, &above, &level, &at);
    Physics_SetPinned(flying->body, true);
    EXPECT_TRUE(MatchesGoldenImage("kart_shadows", DrawNextFrame(0.04f)));
}

}  // namespace
