#include "game/race/lapreplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/physicsstep.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/kart/truck.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"
#include "race_world_fixture.h"

namespace {

class LapReplayTest : public RaceWorldTest {
protected:
    void SetUp() override {
        RaceWorldTest::SetUp();
        RaceSetup_SetGameType(GAMETYPE_FREE_DRIVE);
    }
    // One racing frame in the race's order: the scene objects (the replay
    // kart plays back), the karts, the recording, then physics.
    void Frame(f32 dt) {
        Game_SetFrameTime(dt);
        Object_UpdatePool(TruckMain_GetScenePool(), dt);
        Players_Update();
        LapReplay_Update(TruckMain_GetState()->lapReplay);
        Physics_StepWorld(world, dt);
    }
    static Vector3d Position(FrameNode* node) {
        Vector3d p;
        FrameNode_UpdateWorld(node);
        FrameNode_GetWorldPosition(node, &p);
        return p;
    }
};

// A computer kart drives a time trial on the sample track Meadow. Its
// first lap (from the start) is recorded; through the next one the replay
// kart is where the kart was at the same time of the first lap (between
// samples a quarter second apart it runs straight, so it may cut a curve by
// a little), and it is drawn every other frame.
TEST_F(LapReplayTest, TheReplayKartDrivesTheRecordedBestLap) {
    StartSampleTrack("Meadow", 1, true);
    LapReplay* replay = TruckMain_GetState()->lapReplay;
    ASSERT_NE(replay, nullptr);
    ASSERT_NE(replay->object, nullptr);
    GameObject* kart = Players_GetRecord(0)->kart;
    Truck_Reset(kart);
    Physics_StepWorld(world, 0.02f);  // the kart's node on its start place
    GameObject* ghost = replay->object;
    EXPECT_EQ(FrameNode_GetParent(ghost->frame), nullptr) << "not drawn before a lap is recorded";

    const f32 dt = 0.02f;
    std::vector<Vector3d> firstLap;  // the kart at each frame of the first lap
    u32 lap = 0, compared = 0, shown = 0;
    f32 worst = 0.0f;
    for (u32 frame = 0; frame < 50 * 150 && compared < 50 * 20; ++frame) {
        Frame(dt);
        if (Truck_GetLapTime(kart) == 0.0f) {
            ++lap;
            // A sample every 13 frames (0.26 s) from the first.
            EXPECT_NEAR(static_cast<f32>(replay->bestCount), static_cast<f32>((firstLap.size() - 1) / 13 + 1), 1.0f);
            EXPECT_NEAR(replay->bestLapTime, static_cast<f32>(firstLap.size()) * dt, 2 * dt);
            continue;
        }
        if (lap == 0) firstLap.push_back(Position(kart->frame));
        if (lap != 1) continue;
        const LapReplayKart* k = LapReplay_GetKart(ghost);
        ASSERT_NE(k, nullptr);
        const u32 index = static_cast<u32>(std::lround(k->playbackTime / dt));
        ASSERT_LT(index, firstLap.size());
        const Vector3d g = Position(ghost->frame);
        worst = std::fmax(worst, std::hypot(g.x - firstLap[index].x, g.z - firstLap[index].z));
        shown += (ghost->frame->flags & FRAMENODE_DISABLED) ? 0 : 1;
        ++compared;
    }
    ASSERT_GE(lap, 1u) << "the kart did not finish its first lap";
    ASSERT_EQ(compared, 50u * 20u);
    EXPECT_LT(worst, 0.75f);
    EXPECT_NEAR(static_cast<f32>(shown), static_cast<f32>(compared / 2), 1.0f);
    EXPECT_EQ(FrameNode_GetParent(ghost->frame), Object_GetRootFrame());

    // A restart forgets the recording and puts the replay kart away.
    TruckMain_RestartRace();
    EXPECT_EQ(replay->bestCount, 0u);
    EXPECT_EQ(replay->bestLapTime, 0.0f);
    EXPECT_EQ(FrameNode_GetParent(ghost->frame), nullptr);
}

// Right at the start a lap "begins" before any sample was taken: there is
// nothing to play, and the replay kart stays where it is.
TEST_F(LapReplayTest, ABestLapOfFewerThanTwoSamplesIsNotPlayed) {
    StartSampleTrack("Glacier", 1, true);
    LapReplay* replay = TruckMain_GetState()->lapReplay;
    ASSERT_NE(replay, nullptr);
    Truck_Reset(Players_GetRecord(0)->kart);
    LapReplay_Update(replay);  // lap time 0: a lap begins with no samples
    EXPECT_EQ(replay->playback, 1u);
    EXPECT_EQ(replay->bestCount, 0u);
    const Vector3d before = Position(replay->object->frame);
    for (u32 i = 0; i < 10; ++i) LapReplay_ObjectUpdate(replay->object, 0.02f);
    const Vector3d after = Position(replay->object->frame);
    EXPECT_EQ(before.x, after.x);
    EXPECT_EQ(before.z, after.z);
}

}  // namespace
