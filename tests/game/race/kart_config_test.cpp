/*
 * Checks how a kart's configuration file turns into the numbers in its TruckData and the entries
 * in the sound bank. Most tests build a small configuration as text, compile it to the binary
 * form, run one loader on it and compare the shared TruckData or the bank's ids with values worked
 * out by hand. Where sounds are involved, the wave files are written before the loader runs,
 * because the bank is asked for them straight afterwards. The last test takes the sample karts
 * from the source tree instead and checks that their data is complete.
 */
#include "game/race/kart/truckconfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/config.h"
#include "engine/platform/sound_fixture.h"
#include "engine/platform/soundbank.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckspeech.h"
#include "game/race/world/announcer.h"
#include "tools/cfbc/compile.h"

namespace {

// Vehicle configurations compiled into a temporary game folder, with the
// sound bank on the null output.
class KartConfigTest : public SoundTest {
protected:
    // The base fixture comes first, then the configuration reader and the bank that the loaders
    // fill; TearDown closes the bank before the base fixture goes.
    void SetUp() override {
        SoundTest::SetUp();
        Cfg_Init();
        SoundBank_Init();
    }
    void TearDown() override {
        SoundBank_Shutdown();
        SoundTest::TearDown();
    }
    // The text goes through source.cfg, which each call overwrites, while the compiled result
    // keeps its own name, so one test can hold several configurations side by side. A failed
    // ASSERT returns from this helper only, so the tests still check what the loader returns.
    void Compile(const std::string& name, const std::string& text) {
        WriteFile("source.cfg", text);
        std::string error;
        ASSERT_TRUE(Cfbc_Compile("source.cfg", name, ".", &error)) << error;
    }
    TruckData data_ = {};
};

// Text added to this must start at four spaces to become a section beside Engine and Transmission.
// The two RPM values also fix the span used in the pitch test, so changing them changes its
// expected numbers.
const char* const kEngine =
    "VHRaycastVehicle\n"
    "    Engine\n"
    "        MinimumRPM = 1000\n"
    "        OptimumRPM = 4000\n"
    "    Transmission\n"
    "        NumberOfGears = 5\n";

// A file without a Damage section still loads and gets the defaults, 1000 and 0. The effect is
// written as a percentage and kept as a fraction: 40 becomes 0.4.
TEST_F(KartConfigTest, DamageKeysAndTheirDefaults) {
    Compile("Bare.cfg", kEngine);
    Compile("Tuned.cfg", std::string(kEngine) +
                             "    Damage\n"
                             "        DamageReduceSpeed = 60\n"
                             "        DamageReduceSpeedEffect = 40\n");
    ASSERT_NE(Truck_LoadDamage(&data_, "Bare.cfg"), nullptr);
    EXPECT_FLOAT_EQ(data_.damageReduceSpeed, 1000.0f);
    EXPECT_FLOAT_EQ(data_.damageReduceSpeedEffect, 0.0f);
    ASSERT_NE(Truck_LoadDamage(&data_, "Tuned.cfg"), nullptr);
    EXPECT_FLOAT_EQ(data_.damageReduceSpeed, 60.0f);
    EXPECT_FLOAT_EQ(data_.damageReduceSpeedEffect, 0.4f);
    // A file that does not open leaves the kart as it was.
    EXPECT_EQ(Truck_LoadDamage(&data_, "Missing.cfg"), nullptr);
    EXPECT_FLOAT_EQ(data_.damageReduceSpeed, 60.0f);
}

TEST_F(KartConfigTest, EnginePitchCurvesFromTheirKeys) {
    Compile("Kart.cfg", std::string(kEngine) +
                            "    SoundFX\n"
                            "        Engine0Tweak = 1000\n"
                            "        Engine2Min = 0\n"
                            "        Engine2Max = 50\n");
    ASSERT_NE(Truck_LoadSoundFx(&data_, "Kart.cfg"), nullptr);
    // The pitch line runs from MinimumRPM to 1500 above OptimumRPM: 5500 - 1000 = 4500. engineBase
    // is its value at the low end, and engineSlope times this span leads to the high end.
    const f32 span = (4000.0f + 1500.0f) - 1000.0f;
    // The centre is 24000 plus the tweak, and Min and Max are percentages below and above it.
    // Engine 0 has 25000 x 0.8 = 20000 and 25000 x 1.2 = 30000; engine 2, with Min 0 and Max 50,
    // has 24000 and 24000 x 1.5 = 36000.
    struct Case {
        u32 n;
        f32 low, high;
    } cases[] = {
        {0, 20000.0f, 30000.0f},  // tweak 1000: 25000 at -20 and +20 per cent
        {1, 19200.0f, 28800.0f},  // all defaults: 20 per cent either side of 24000
        {2, 24000.0f, 36000.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(data_.engineBase[c.n], c.low) << c.n;
        EXPECT_NEAR(data_.engineBase[c.n] + data_.engineSlope[c.n] * span, c.high, 0.05f) << c.n;
    }
    EXPECT_EQ(data_.gearShift, 2u);
}

// Each slot owns a block of 23 ids, so slot 3 starts at 69 and a sound's id is 69 plus its
// constant. Numbered variants follow their first one, which is why HitLand2 is
// TRUCK_SOUND_HIT_LAND + 2.
TEST_F(KartConfigTest, VehicleSoundsTakeTheSlotsIds) {
    const char* const keys[] = {"Engine", "Horn", "Skid", "HitLand2"};
    const u32 k[] = {TRUCK_SOUND_ENGINE, TRUCK_SOUND_HORN, TRUCK_SOUND_SKID, TRUCK_SOUND_HIT_LAND + 2};
    std::string text = std::string(kEngine) + "    SoundFX\n";
    for (const char* key : keys) {
        // The file is written under Data, while the configuration and the bank name it relative to
        // that folder and with a backslash.
        WriteWave(std::string("Data/Sounds/") + key + ".wav", std::vector<i16>(441, 100));
        text += std::string("        ") + key + " = Sounds\\" + key + ".wav\n";
    }
    Compile("Kart.cfg", text);
    data_.slot = 3;
    ASSERT_NE(Truck_LoadSoundFx(&data_, "Kart.cfg"), nullptr);
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(SoundBank_GetId((std::string("Sounds\\") + keys[i] + ".wav").c_str()),
                  static_cast<i32>(3 * 23 + k[i]))
            << keys[i];
    // Every slot's sounds stay below the first speech id.
    EXPECT_LT(Truck_VehicleSoundId(7, TRUCK_SOUNDS_PER_SLOT - 1), TRUCK_SPEECH_BASE);
}

// The sounds a kart keeps running are loaded to loop: playing one hands
// back the playing copy for the kart to release; a one-shot sound hands
// back none.
TEST_F(KartConfigTest, TheKartsRunningSoundsLoop) {
    const struct {
        const char* key;
        u32 k;
        bool loops;
    } sounds[] = {
        {"Engine", TRUCK_SOUND_ENGINE, true},       {"Engine3", TRUCK_SOUND_ENGINE3, true},
        {"Idle", TRUCK_SOUND_IDLE, true},           {"Scrape", TRUCK_SOUND_SCRAPE, true},
        {"Brake", TRUCK_SOUND_BRAKE, true},         {"Horn", TRUCK_SOUND_HORN, true},
        {"Skid", TRUCK_SOUND_SKID, true},           {"Ignition", TRUCK_SOUND_IGNITION, false},
        {"Win", TRUCK_SOUND_WIN, false},            {"HitTruck1", TRUCK_SOUND_HIT_TRUCK + 1, false},
    };
    std::string text = std::string(kEngine) + "    SoundFX\n";
    for (const auto& s : sounds) {
        WriteWave(std::string("Data/Sounds/") + s.key + ".wav", std::vector<i16>(441, 100));
        text += std::string("        ") + s.key + " = Sounds\\" + s.key + ".wav\n";
    }
    Compile("Kart.cfg", text);
    data_.slot = 1;
    ASSERT_NE(Truck_LoadSoundFx(&data_, "Kart.cfg"), nullptr);
    for (const auto& s : sounds) {
        // Checked first so that a null from SoundBank_Play below means a one-shot sound and not
        // one that failed to load.
        ASSERT_EQ(SoundBank_Has(Truck_VehicleSoundId(1, s.k)), 1u) << s.key;
        Sound* copy = SoundBank_Play(Truck_VehicleSoundId(1, s.k), 1.0f, 0, nullptr);
        EXPECT_EQ(copy != nullptr, s.loops) << s.key;
        // A looping copy belongs to the caller and has to be released here, before TearDown shuts
        // the bank.
        if (copy != nullptr) Sound_Release(copy);
    }
}

// Without a Shadow section the load succeeds and the sizes and direction are 0. ShadowLightDir
// holds two numbers on one line, which fill the two array elements in order.
TEST_F(KartConfigTest, ShadowKeys) {
    Compile("Bare.cfg", kEngine);
    Compile("Shadow.cfg", std::string(kEngine) +
                              "    Shadow\n"
                              "        ShadowWorldWidth = 2.5\n"
                              "        ShadowWorldHeight = 3.5\n"
                              "        ShadowLightDir = 0.25, -0.5\n");
    ASSERT_NE(Truck_LoadShadow(&data_, "Bare.cfg"), nullptr);
    EXPECT_EQ(data_.shadowWorldWidth, 0.0f);
    EXPECT_EQ(data_.shadowLightDir[0], 0.0f);
    ASSERT_NE(Truck_LoadShadow(&data_, "Shadow.cfg"), nullptr);
    EXPECT_FLOAT_EQ(data_.shadowWorldWidth, 2.5f);
    EXPECT_FLOAT_EQ(data_.shadowWorldHeight, 3.5f);
    EXPECT_FLOAT_EQ(data_.shadowLightDir[0], 0.25f);
    EXPECT_FLOAT_EQ(data_.shadowLightDir[1], -0.5f);
}

TEST_F(KartConfigTest, SpeechFilesAndIds) {
    // k is the line's place in its slot's block of 16. For slot 2 the block starts at 216 + 32 =
    // 248, so Fall_1 gets 248 and Win_3 gets 263.
    struct Case {
        const char* file;
        u32 k;
    } cases[] = {{"Fall_1", 0}, {"Impact_3", 5}, {"Lose_4", 6}, {"Power_1", 7}, {"TakeOver_2", 14}, {"Win_3", 15}};
    for (const Case& c : cases)
        WriteWave(std::string("Data/SoundFX/InGameSpeech/Ann_") + c.file + ".wav", std::vector<i16>(441, 100));
    // This file exists on disk but is not among the lines the loader takes, so its name must stay
    // without an id (-1).
    WriteWave("Data/SoundFX/InGameSpeech/Ann_Lose_1.wav", std::vector<i16>(441, 100));
    Truck_LoadSpeech("Ann", 2);
    for (const Case& c : cases)
        EXPECT_EQ(SoundBank_GetId((std::string("SoundFX\\InGameSpeech\\Ann_") + c.file + ".wav").c_str()),
                  static_cast<i32>(216 + 16 * 2 + c.k))
            << c.file;
    EXPECT_EQ(SoundBank_GetId("SoundFX\\InGameSpeech\\Ann_Lose_1.wav"), -1);
    EXPECT_EQ(Truck_LoadSpeech(nullptr, 0), nullptr);
    // Only the first four slots speak: their lines end below the crowd's
    // cheers (280..282) and the level objects' ids (302 on); slot 4's
    // would have taken the cheers' ids.
    EXPECT_EQ(Truck_SpeechId(TRUCK_SPEECH_SLOTS - 1, TRUCK_SPEECH_PER_SLOT - 1), u32{CROWD_CHEER_FIRST} - 1);
    // Restarting the bank drops the ids loaded for slot 2. The wave files are still there, so the
    // -1 results below come from slot 4 being refused.
    SoundBank_Shutdown();
    SoundBank_Init();
    EXPECT_EQ(Truck_LoadSpeech("Ann", 4), nullptr);
    for (const Case& c : cases)
        EXPECT_EQ(SoundBank_GetId((std::string("SoundFX\\InGameSpeech\\Ann_") + c.file + ".wav").c_str()), -1);
}

}  // namespace

namespace {

// Every sample kart of every class: a Damage section that slows a damaged
// kart, and every one of the kart sound keys naming a sound the data makes
// (a description under data/Sounds).
TEST_F(KartConfigTest, EverySampleKartHasItsDamageAndAllItsSounds) {
    static constexpr const char* kKeys[] = {
        "Engine",     "Engine2",    "Engine3",    "Ignition", "Idle",     "IdleSwitch", "Pass",  "Win",
        "Hit",        "HitTruck0",  "HitTruck1",  "HitTruck2", "HitGround0", "HitGround1", "HitGround2", "HitLand0",
        "HitLand1",   "HitLand2",   "Scrape",     "Brake",    "Horn",     "Skid"};
    const std::filesystem::path data = std::filesystem::path(ORX_SOURCE_DIR) / "data";
    u32 karts = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data / "Vehicles/Config")) {
        if (entry.path().extension() != ".cfg") continue;
        const std::string kart = entry.path().parent_path().filename().string() + "/" + entry.path().stem().string();
        // Numbered names keep the compiled files apart even when karts of different classes share
        // a file name.
        const std::string name = "Kart" + std::to_string(karts) + ".cfg";
        std::string error;
        ASSERT_TRUE(Cfbc_Compile(entry.path().string(), name, ".", &error)) << error;
        // Cleared so that values from the kart before cannot pass for this one's.
        data_ = {};
        ASSERT_NE(Truck_LoadDamage(&data_, name.c_str()), nullptr) << kart;
        // The loader's defaults, 1000 and 0, fail these two checks, so a sample kart without a
        // Damage section is caught.
        EXPECT_LT(data_.damageReduceSpeed, 100.0f) << kart;
        EXPECT_GT(data_.damageReduceSpeedEffect, 0.0f) << kart;
        ConfigFile* cfg = Cfg_Open(name.c_str());
        ASSERT_NE(cfg, nullptr);
        Cfg_SetSection(cfg, "VhRaycastVehicle");
        Cfg_SetSubSection(cfg, "SoundFX");
        for (const char* key : kKeys) {
            char path[CFG_NAME_CAPACITY] = "";
            ASSERT_TRUE(Cfg_GetString(cfg, key, path, sizeof path)) << kart << " has no " << key;
            std::string made = path;
            // Backslashes become forward slashes so that the path also resolves on systems where a
            // backslash is an ordinary character. The last four characters are then swapped, so
            // Sounds\Horn.wav is looked up as Sounds/Horn.snd; the value must end in a
            // three-letter extension with its dot.
            std::replace(made.begin(), made.end(), '\\', '/');
            made.replace(made.size() - 4, 4, ".snd");
            EXPECT_TRUE(std::filesystem::exists(data / made)) << kart << " " << key << ": " << path;
        }
        Cfg_Close(cfg);
        ++karts;
    }
    // Without this, a folder holding no .cfg files would let the test pass with nothing checked.
    EXPECT_GT(karts, 0u);
}

}  // namespace
