#include "game/race/kart/truckspeech.h"

#include <gtest/gtest.h>

#include "engine/platform/sound.h"
#include "engine/platform/soundbank.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckground.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"
#include "race_world_fixture.h"

namespace {

// The line a person's driver says for each event, from the roll that
// decides the chance and picks the variant.
TEST(KartSpeech, TheLineForEachEvent) {
    TruckData person = {};
    struct Case {
        u32 event, n, roll;
        i32 k;
    } cases[] = {
        {SPEECH_FALL, 0, 0, 0},        {SPEECH_FALL, 0, 5, 2},          // Fall 1, Fall 3
        {SPEECH_IMPACT, 0, 0, -1},     {SPEECH_IMPACT, 0, 1, 3},        // one time in three silent
        {SPEECH_IMPACT, 0, 8, 5},                                        // Impact 3
        {SPEECH_SUCCESS, 0, 1, -1},    {SPEECH_SUCCESS, 0, 16, 12},     // Success 3
        {SPEECH_TAKE_OVER, 0, 7, -1},  {SPEECH_TAKE_OVER, 0, 8, 14},    // TakeOver 2
        {SPEECH_POWER, 0, 0, 7},       {SPEECH_POWER, 2, 0, 9},         // Power 1, Power 3
        {SPEECH_POWER, 3, 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Truck_ChooseSpeech(&person, c.event, c.n, c.roll), c.k) << c.event << " " << c.roll;

    // Over every roll: knocks two times in three, places one time in eight.
    u32 said[5] = {};
    for (u32 roll = 0; roll < 2400; ++roll)
        for (u32 event = SPEECH_FALL; event <= SPEECH_TAKE_OVER; ++event)
            said[event] += Truck_ChooseSpeech(&person, event, 0, roll) >= 0;
    EXPECT_EQ(said[SPEECH_FALL], 2400u);
    EXPECT_EQ(said[SPEECH_IMPACT], 1600u);
    EXPECT_EQ(said[SPEECH_SUCCESS], 300u);
    EXPECT_EQ(said[SPEECH_TAKE_OVER], 300u);

    // A computer's kart says nothing; nor does a driver still within 2 s
    // of the last line.
    TruckData computer = {};
    computer.computerDriven = 1;
    EXPECT_EQ(Truck_ChooseSpeech(&computer, SPEECH_FALL, 0, 0), -1);
    person.speechTimer = 0.1f;
    EXPECT_EQ(Truck_ChooseSpeech(&person, SPEECH_POWER, 0, 0), -1);
}

}  // namespace

namespace {

// One person's kart of the sample on a level with nothing under it: the
// race set-up registers its driver's lines (the kart's name is the
// character's) under slot 0's ids, and the driver cries out once the kart
// has been falling for half a second, then holds the next line 2 seconds.
class SpeechRaceTest : public RaceWorldTest {
protected:
    void SetUp() override {
        RaceWorldTest::SetUp();
        Sound_Init();  // on the null output
        SoundBank_Init();
    }
    void TearDown() override {
        TruckMain_Shutdown(nullptr);
        SoundBank_Shutdown();
        Sound_Shutdown();
        RaceWorldTest::TearDown();
    }
};

TEST_F(SpeechRaceTest, APersonsDriverSpeaksOnlyAsTheKartFallsAway) {
    StartRace({{"__TruckPosition0", 0.0f, 0.5f, 0.0f}}, 1, false);
    EXPECT_EQ(SoundBank_GetId("SoundFX\\InGameSpeech\\Comet_Fall_1.wav"), 216);
    EXPECT_EQ(SoundBank_GetId("SoundFX\\InGameSpeech\\Comet_Win_3.wav"), 231);
    const TruckData* data = Truck_GetData(Players_GetRecord(0)->kart);
    const f32 dt = 1.0f / 30.0f;
    const auto run = [&](f32 seconds) {
        for (f32 t = 0.0f; t < seconds - 1e-4f; t += dt) {
            Players_Update();
            Step(dt);
            Truck_ProbeGround(Players_GetRecord(0)->kart);
        }
    };
    run(0.4f);
    EXPECT_EQ(data->speechTimer, 0.0f) << "not yet lost";
    run(0.3f);
    EXPECT_GT(data->speechTimer, 1.8f);
    EXPECT_LE(data->speechTimer, 2.0f);
}

}  // namespace
