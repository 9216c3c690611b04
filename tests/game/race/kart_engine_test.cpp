/*
 * Steps a kart's engine sound through waiting, ignition and running on a null sound device, then
 * reads back the state, the buffer frequencies and the volumes. SetUp loads one short wave for
 * each loop under slot 1's ids and gives data a simple pitch line, so the expected hertz can be
 * worked out by hand.
 */
#include "game/race/kart/truckengine.h"

#include <gtest/gtest.h>

#include "engine/core/config.h"
#include "engine/platform/sound_fixture.h"
#include "engine/platform/soundbank.h"
#include "game/race/kart/truckdata.h"

namespace {

// The four engine loops of slot 1 on the null sound device.
class KartEngineTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        Cfg_Init();
        SoundBank_Init();
        const u32 loops[] = {TRUCK_SOUND_IDLE, TRUCK_SOUND_ENGINE, TRUCK_SOUND_ENGINE2, TRUCK_SOUND_ENGINE3};
        for (u32 k : loops) {
            const std::string name = "Loop" + std::to_string(k) + ".wav";
            WriteWave("Data/Sounds/" + name, std::vector<i16>(4410, 1000));
            SoundBank_Load(("Sounds\\" + name).c_str(), 2, Truck_VehicleSoundId(1, k));
        }
        // Has to match the slot used for the sound ids above, since the loops are loaded under
        // that slot's ids.
        data.slot = 1;
        for (u32 n = 0; n < TRUCK_ENGINE_LOOPS; ++n) {
            data.engineBase[n] = 19200.0f;
            data.engineSlope[n] = 2.0f;
        }
    }
    // The loops are released before the bank that supplied their sounds shuts down.
    void TearDown() override {
        Truck_ReleaseEngineLoops(&data);
        SoundBank_Shutdown();
        SoundTest::TearDown();
    }
    static u32 Frequency(Sound* sound) {
        DWORD hertz = 0;
        sound->buffer->GetFrequency(&hertz);
        return hertz;
    }
    TruckData data = {};
};

TEST_F(KartEngineTest, StartsAfterItsDelayAndTheIgnition) {
    Truck_PrepareEngineStartData(&data);
    EXPECT_EQ(data.engineSoundState, static_cast<u32>(ENGINE_WAITING));
    EXPECT_LE(data.engineStartTimer, 4.0f);
    // 110 frames of 0.04 s make 4.4 s, enough to outlast the longest delay of 4 s.
    for (u32 frame = 0; frame < 110 && data.engineSoundState == ENGINE_WAITING; ++frame)
        Truck_UpdateEngineSoundData(&data, nullptr, 5, 0.04f);
    EXPECT_EQ(data.engineSoundState, static_cast<u32>(ENGINE_IGNITION));
    for (Sound* loop : data.engineLoops) ASSERT_NE(loop, nullptr);
    EXPECT_GE(data.frequencyOffset, -6000.0f);
    EXPECT_LE(data.frequencyOffset, 6000.0f);
    // 38 frames of 0.04 s make 1.52 s, just past the ignition's 1.5 s.
    for (u32 frame = 0; frame < 38; ++frame) Truck_UpdateEngineSoundData(&data, nullptr, 5, 0.04f);
    EXPECT_EQ(data.engineSoundState, static_cast<u32>(ENGINE_RUNNING)) << "1.5 s of ignition";
}

TEST_F(KartEngineTest, PitchFollowsTheRevsAndTheMixTheGear) {
    Truck_RestartEngineSounds(&data, nullptr);
    data.speed = 30.0f;
    data.gear = 3;  // the middle of five
    u32 last = 0;
    for (f32 rpm : {1500.0f, 3000.0f, 4500.0f}) {
        data.engineValue = rpm;
        // The revs and loop levels are smoothed, so they get 2 s to settle before the pitch is
        // compared. At 3000 revs the target is 19200 + 2 x 3000 = 25200 Hz.
        for (u32 frame = 0; frame < 50; ++frame) Truck_UpdateEngineSoundData(&data, nullptr, 5, 0.04f);
        const u32 hertz = Frequency(data.engineLoops[2]);
        EXPECT_NEAR(static_cast<f32>(hertz), 19200.0f + 2.0f * rpm, 20.0f) << rpm;
        EXPECT_GT(hertz, last);
        last = hertz;
    }
    EXPECT_FLOAT_EQ(data.loopLevels[0], 0.0f) << "no idle while moving";
    EXPECT_NEAR(Sound_GetVolumeScale(data.engineLoops[2]), 1.0f, 1e-3f);
    EXPECT_NEAR(Sound_GetVolumeScale(data.engineLoops[1]), 0.5f, 1e-3f);
    // Standing still: the idle loop alone.
    data.speed = 0.0f;
    // A level closes 0.4 of its gap in each 0.04 s step, and a tiny remainder is cut to 0, which
    // is why loop 2 can be compared with exactly 0 below.
    for (u32 frame = 0; frame < 50; ++frame) Truck_UpdateEngineSoundData(&data, nullptr, 5, 0.04f);
    EXPECT_NEAR(Sound_GetVolumeScale(data.engineLoops[0]), 1.0f, 1e-3f);
    EXPECT_EQ(Sound_GetVolumeScale(data.engineLoops[2]), 0.0f);
}

}  // namespace
