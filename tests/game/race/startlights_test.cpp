// The start lights in a race with a person's view: the karts wait for them
// after the countdown and are let go when they end.
#include <gtest/gtest.h>

#include <string>

#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/vehicle.h"
#include "game/race/kart/truck.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"
#include "race_world_fixture.h"
#include "tools/cfbc/compile.h"

namespace {

class StartLightsTest : public RaceWorldTest {
protected:
    // Effects data whose start animation is one null object for one second.
    void SetUp() override {
        RaceWorldTest::SetUp();
        MakeFile("Data/Effects/Start.lws",
                 "LWSC\r\n1\r\n\r\nFirstFrame 0\r\nLastFrame 30\r\nPreviewLastFrame 30\r\nFramesPerSecond 30\r\n\r\n"
                 "AddNullObject Lamp\r\nShowObject 6 3\r\nObjectMotion (unnamed)\r\n  9\r\n  1\r\n"
                 "  0 0 0 0 0 0 1 1 1\r\n  0 0 0 0 0\r\nEndBehavior 1\r\n\r\n");
        MakeFile("effects.cfg", "EffectsData\n    StartAnim\n        StartAnimFile = Effects\\Start.lws\n");
        std::string error;
        ASSERT_TRUE(Cfbc_Compile("effects.cfg", "EffectsData.cfg", ".", &error)) << error;
    }
    // The kart's vehicle parked: out of the physics step, chassis pinned.
    static u32 Pinned(u32 i) {
        GameObject* kart = Players_GetRecord(i)->kart;
        const u32 parked = Truck_GetVehicle(kart)->mode == VEHICLE_MODE_PARKED;
        EXPECT_EQ(Physics_IsPinned(kart->body), parked) << i;
        return parked;
    }
    // Race frames of 0.04 s until the phase changes; how many ran.
    static u32 FramesInPhase(u32 phase) {
        u32 n = 0;
        while (TruckMain_GetState()->racePhase == phase && n < 500) {
            TruckMain_Update(nullptr, 0.04f);
            ++n;
        }
        return n;
    }
};

TEST_F(StartLightsTest, TheKartsWaitForTheLightsThenGo) {
    // Ground under the start places: a large fixed ball whose top is the
    // origin.
    PhysicsBody* ground = Physics_CreateSphereBody(world, 100.0f, 0.0f);
    ASSERT_NE(ground, nullptr);
    const f32 centre[3] = {0.0f, -100.0f, 0.0f};
    Physics_AddBody(world, ground, centre, nullptr, nullptr);
    Physics_AddToPickList(ground);
    StartRace({{"__TruckPosition0", 0, 1, 0}, {"__TruckPosition1", 4, 1, 0}}, 2, false);
    ASSERT_GE(Players_GetViewCount(), 1u);
    PlayerRecord* first = Players_GetRecord(0);
    ASSERT_NE(first->cameraFrame, nullptr);
    testing::internal::CaptureStderr();
    FramesInPhase(PHASE_WAITING);
    FramesInPhase(PHASE_COUNTDOWN);
    ASSERT_EQ(TruckMain_GetState()->racePhase, PHASE_START_ANIMATION);
    EXPECT_EQ(Pinned(0), 1u);
    TruckMain_Update(nullptr, 0.04f);
    // The lights hang under the view's camera while they play.
    EXPECT_NE(first->cameraFrame->firstChild, nullptr);
    const u32 frames = 1 + FramesInPhase(PHASE_START_ANIMATION);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(frames, 25u);  // one second
    EXPECT_EQ(TruckMain_GetState()->racePhase, PHASE_RACING);
    EXPECT_EQ(Pinned(0), 0u);
    EXPECT_EQ(Pinned(1), 0u);
}

}  // namespace
