#include "game/race/world/effects.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/draw/particle.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/vector.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/truckmain.h"
#include "game/race/world/explosionpool.h"
#include "engine/platform/sound.h"
#include "engine/platform/soundbank.h"
#include "tools/soundmake/wavefile.h"
#include "effects_probe.h"
#include "level_fixture.h"
#include "tools/cfbc/compile.h"

namespace {

// The race on a small ring track with effects data of the test's own: an
// explosion and a start animation, each a scene of one null object.
class EffectsTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        WriteScene("Tracks\\Ring\\Ring.lws", {{"__Waypoint0_10", 0, 0, 0}, {"__Waypoint1_10", 0, 0, 50}});
        WriteTrackConfig("Tracks\\Ring\\Ring.cfg", "    MapFilename = Tracks\\Ring\\Ring.lws\n");
        RaceSetup_SetTrackConfig("Tracks\\Ring\\Ring.cfg", 0);
        WriteTimedScene("Data/Effects/Boom.lws", 15);   // half a second
        WriteTimedScene("Data/Effects/Start.lws", 30);  // one second
    }
    // A scene of one null object, frames 0..last at 30 a second.
    static void WriteTimedScene(const std::string& hostPath, int last) {
        MakeFile(hostPath, "LWSC\r\n1\r\n\r\nFirstFrame 0\r\nLastFrame " + std::to_string(last) +
                               "\r\nPreviewLastFrame " + std::to_string(last) +
                               "\r\nFramesPerSecond 30\r\n\r\nAddNullObject Thing\r\nShowObject 6 3\r\n"
                               "ObjectMotion (unnamed)\r\n  9\r\n  1\r\n  0 0 0 0 0 0 1 1 1\r\n  0 0 0 0 0\r\n"
                               "EndBehavior 1\r\n\r\n");
    }
    static void Compile(const std::string& logicalName, const std::string& text) {
        MakeFile("source.cfg", text);
        std::string error;
        ASSERT_TRUE(Cfbc_Compile("source.cfg", logicalName, ".", &error)) << error;
    }
    void Start(bool damage, const std::string& effects) {
        Compile("GameData.cfg", std::string("GameData\n    Misc\n        UseDamage = ") + (damage ? "TRUE" : "FALSE") +
                                    "\n");
        GameData_Load();
        Compile("EffectsData.cfg", "EffectsData\n" + effects);
        TruckMain_Init(nullptr);
        ASSERT_NE(TruckMain_GetState(), nullptr);
    }
    static constexpr const char* kAll =
        "    Explosion\n        ExplosionFile = Effects\\Boom.lws\n"
        "    StartAnim\n        StartAnimFile = Effects\\Start.lws\n"
        "    StarEquivalent\n        NumberToDrop = 3\n";

    static GameObject* Spawn(f32 x) {
        const Vector3d at = {x, 0.0f, 0.0f};
        return ExplosionPool_Spawn(&at, nullptr, nullptr);
    }
    static void Run(f32 seconds) {
        for (f32 t = 0.0f; t < seconds; t += 0.04f) Object_UpdatePool(TruckMain_GetDynamicPool(), 0.04f);
    }
};

TEST_F(EffectsTest, AFullPoolDropsTheEleventhExplosion) {
    Start(true, kAll);
    GameObject* first = Spawn(0.0f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FrameNode_GetParent(first->frame), Object_GetRootFrame());  // drawn while it plays
    Run(0.2f);
    GameObject* all[EXPLOSION_POOL_SIZE] = {first};
    for (u32 i = 1; i < EXPLOSION_POOL_SIZE; ++i) {
        all[i] = Spawn(static_cast<f32>(i));
        ASSERT_NE(all[i], nullptr);
        for (u32 j = 0; j < i; ++j) EXPECT_NE(all[i], all[j]) << "slot " << i;
    }
    EXPECT_EQ(ExplosionPool_CountPlaying(), EXPLOSION_POOL_SIZE);
    // The eleventh is dropped: the first plays on where it began.
    EXPECT_EQ(Spawn(20.0f), nullptr);
    Vector3d where;
    Object_GetTransform(first, &where, nullptr, nullptr);
    EXPECT_FLOAT_EQ(where.x, 0.0f);
    EXPECT_EQ(ExplosionPool_CountPlaying(), EXPLOSION_POOL_SIZE);
    // Once the first has ended its slot takes the next.
    Run(0.35f);
    EXPECT_EQ(FrameNode_GetParent(first->frame), nullptr);
    EXPECT_EQ(Spawn(30.0f), first);
    // Half a second later all have ended and left the world.
    Run(0.6f);
    EXPECT_EQ(ExplosionPool_CountPlaying(), 0u);
    EXPECT_EQ(FrameNode_GetParent(first->frame), nullptr);
}

TEST_F(EffectsTest, ARestartMakesThePoolAgain) {
    Start(true, kAll);
    ASSERT_NE(Spawn(0.0f), nullptr);
    TruckMain_RestartRace();  // destroys the dynamic pool's objects
    EXPECT_EQ(ExplosionPool_CountPlaying(), 0u);
    GameObject* again = Spawn(1.0f);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(Object_IsLive(TruckMain_GetDynamicPool(), again));
}

TEST_F(EffectsTest, WithoutDamageThereAreNoExplosions) {
    Start(false, kAll);
    EXPECT_EQ(Spawn(0.0f), nullptr);
    EXPECT_EQ(ExplosionPool_CountPlaying(), 0u);
}

TEST_F(EffectsTest, EachViewPlaysItsOwnStartAnimation) {
    Start(true, kAll);
    Game_SetFrameTime(0.1f);
    FrameNode* cameras[2] = {FrameNode_Create(nullptr), FrameNode_Create(nullptr)};
    // View 1 starts later: each view keeps its own time.
    EXPECT_EQ(Effects_StartAnimStep(cameras[0], 0), 0u);
    EXPECT_EQ(Effects_StartAnimStep(cameras[0], 0), 0u);
    u32 frames = 2, ended = 0;
    while (!ended && frames < 20) {
        ended = Effects_StartAnimStep(cameras[0], 0);
        EXPECT_EQ(Effects_StartAnimStep(cameras[1], 1), 0u) << frames;
        ++frames;
    }
    EXPECT_EQ(frames, 10u);  // one second at a tenth a frame
    // Ended: taken off its camera and rewound; the other view still plays.
    EXPECT_EQ(cameras[0]->firstChild, nullptr);
    EXPECT_NE(cameras[1]->firstChild, nullptr);
    EXPECT_EQ(Effects_StartAnimStep(cameras[1], 1), 0u);
    EXPECT_EQ(Effects_StartAnimStep(cameras[1], 1), 1u);
    // Before the race only the chosen view's animation shows.
    Effects_StartAnimShowOnly(cameras[1], 1);
    Effects_StartAnimShowOnly(cameras[0], 0);
    EXPECT_NE(cameras[0]->firstChild, nullptr);
    EXPECT_EQ(cameras[1]->firstChild, nullptr);
    for (FrameNode*& camera : cameras) {
        Effects_StartAnimShowOnly(nullptr, 5);
        FrameNode_DestroyRef(&camera);
    }
}

TEST_F(EffectsTest, MissingDataGivesEmptySlotsAndTheDefaults) {
    Start(true, "    Sprites\n        SparkEffectAlpha = 2\n");
    // No start animation counts as ended at once.
    EXPECT_EQ(Effects_StartAnimStep(nullptr, 0), 1u);
    EXPECT_EQ(Effects_GetSpark(), nullptr);
    EXPECT_STREQ(Effects_GetStarEquivalent(), "star");
    EXPECT_EQ(Effects_GetNumberToDrop(), 0);
    EXPECT_EQ(Spawn(0.0f), nullptr);  // no explosion model
    // Sparks without their sprite still leave their lines.
    const Vector3d point = {0.0f, 1.0f, 0.0f};
    Effects_SparkBurst(nullptr, &point);
    EXPECT_EQ(CountSparkLines(), 12u);
}

TEST_F(EffectsTest, SparkLinesStopAtTheBuffersEnd) {
    Start(true, kAll);
    EXPECT_EQ(Effects_GetNumberToDrop(), 3);
    const Vector3d point = {0.0f, 1.0f, 0.0f};
    for (u32 i = 0; i < 41; ++i) Effects_SparkBurst(nullptr, &point);  // 492 lines
    EXPECT_EQ(CountSparkLines(), 492u);
    Effects_SparkBurst(nullptr, &point);  // room for 8 of 12
    EXPECT_EQ(CountSparkLines(), EFFECTS_SPARK_LINES);
    // The lines fade out within their time.
    Game_SetFrameTime(0.04f);
    for (int i = 0; i < 4; ++i) Effects_Update();
    EXPECT_EQ(CountSparkLines(), 0u);
}

// The burst in a callback's shape: the same sparks and lines, answering 0.
// Without its sprite the token is null and the ring burst draws nothing.
TEST_F(EffectsTest, TheBurstCallbackBurstsAndAnswersZero) {
    Start(true, kAll);
    EXPECT_EQ(Effects_GetToken(), nullptr);
    const Vector3d point = {0.0f, 1.0f, 0.0f};
    EXPECT_EQ(Effects_SparkBurstCallback(nullptr, &point), 0u);
    EXPECT_EQ(CountSparkLines(), 12u);
    const u32 particles = Particle_GetLiveCount();
    Effects_RingBurst(&point, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(Particle_GetLiveCount(), particles);
    EXPECT_EQ(Effects_SparkBurstCallback(nullptr, nullptr), 0u);
    EXPECT_EQ(CountSparkLines(), 12u);
}

// An explosion is heard: the weapons' explosion sound plays as it starts.
class ExplosionSoundTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        setenv("ORX_AUDIO", "null", 1);
        Sound_Init();
        ASSERT_EQ(Sound_IsAvailable(), 1u);
        SoundBank_Init();
        MakeFile("Data/Sounds/Boom.wav", WaveFile_Bytes(std::vector<i16>(4410, 1000), 44100, 1));
        ASSERT_NE(SoundBank_Load("Sounds\\Boom.wav", 0, EXPLOSION_SOUND), nullptr);
    }
    void TearDown() override {
        TruckMain_Shutdown(nullptr);
        SoundBank_Shutdown();
        Sound_Shutdown();
        EffectsTest::TearDown();
    }
    // Counts the one-shot sounds playing, and stops them.
    static u32 Playing() {
        u32 n = 0;
        Sound_StopAll([](Sound*, void* count) { ++*static_cast<u32*>(count); }, &n);
        return n;
    }
};

TEST_F(ExplosionSoundTest, AnExplosionPlaysItsSound) {
    Start(true, kAll);
    Playing();  // whatever the start played is stopped
    ASSERT_NE(Spawn(0.0f), nullptr);
    EXPECT_EQ(Playing(), 1u);
}

}  // namespace
