/*
 * Compiles short sound lists, loads them into the sound bank and checks the ids, groups and copies
 * it gives out. Ids count up from 10000 over the sounds that load, whichever list they come from;
 * group numbers count up from 2, one for each list loaded with a group pointer. Both counts go on
 * from test step to test step until SoundBank_Reset, so the order of the loads decides the numbers
 * expected. Playing is checked through the count Sound_Update returns, since a one-shot hands back
 * null.
 */
#include "engine/platform/soundbank.h"

#include <gtest/gtest.h>

#include "engine/core/config.h"
#include "sound_fixture.h"
#include "tools/cfbc/compile.h"

namespace {

// Sound lists compiled into the temporary game folder, with three sounds on
// disk.
class SoundBankTest : public SoundTest {
protected:
    // The base comes first: it makes the temporary folder the waves are written to and starts the
    // sound module the bank loads through.
    void SetUp() override {
        SoundTest::SetUp();
        for (const char* name : {"A", "B", "C"}) WriteWave(std::string("Data/Sounds/") + name + ".wav", std::vector<i16>(441, 100));
        Cfg_Init();
        SoundBank_Init();
    }
    // Takes things down in the reverse order, with the configurations closed while their folder
    // still exists.
    void TearDown() override {
        for (ConfigFile* cfg : open_) Cfg_Close(cfg);
        SoundBank_Shutdown();
        SoundTest::TearDown();
    }
    // Writes the text as source.cfg, compiles it to name in the current folder and opens the
    // result. The file stays open until TearDown; null comes back if it could not be opened, so
    // callers check before use.
    ConfigFile* Compile(const std::string& name, const std::string& text) {
        WriteFile("source.cfg", text);
        std::string error;
        EXPECT_TRUE(Cfbc_Compile("source.cfg", name, ".", &error)) << error;
        ConfigFile* cfg = Cfg_Open(name.c_str());
        if (cfg) open_.push_back(cfg);
        return cfg;
    }
    // Configurations that TearDown closes; a test that opens one itself adds it here.
    std::vector<ConfigFile*> open_;
};

TEST_F(SoundBankTest, ListsGiveIdsOnlyToLoadedSounds) {
    ConfigFile* cfg = Compile("Lists.cfg",
                              "Race\n"
                              "    SoundList\n"
                              "        Horn = Sounds\\A.wav\n"
                              "        Empty =\n"
                              "        Missing = Sounds\\Nowhere.wav\n"
                              "        Engine = Sounds\\B.wav\n"
                              "    SoundSettings\n"
                              "        Engine\n"
                              "            Looping = TRUE\n"
                              "Menu\n"
                              "    SoundList\n"
                              "        Click = Sounds\\C.wav\n"
                              "        Click = Sounds\\A.wav\n"
                              "Nothing\n"
                              "    SoundList\n"
                              "        Gone = Sounds\\Nowhere.wav\n");
    ASSERT_NE(cfg, nullptr);
    // Started at 99, a number no list gets here, so a group that was never written would show.
    u32 race = 99, menu = 99, nothing = 99;
    SoundBank_LoadList(cfg, "Race", &race);
    SoundBank_LoadList(cfg, "Nothing", &nothing);
    // Loaded last although it stands second in the file, so it gets group 4 after Race's 2 and
    // Nothing's 3, and its sounds get 10002 and 10003.
    SoundBank_LoadList(cfg, "Menu", &menu);
    EXPECT_EQ(race, 2u);
    EXPECT_EQ(nothing, 0u);  // its group number is used up all the same
    EXPECT_EQ(menu, 4u);
    // A.wav is loaded again by the Menu list as 10003, but a lookup by path gives the first id.
    EXPECT_EQ(SoundBank_GetId("Sounds\\A.wav"), 10000);
    EXPECT_EQ(SoundBank_GetId("sounds\\b.WAV"), 10001);
    EXPECT_EQ(SoundBank_GetId("Sounds\\C.wav"), 10002);
    EXPECT_EQ(SoundBank_GetId("Sounds\\Nowhere.wav"), -1);
    // Ids with a loaded sound, and one that none was loaded for.
    EXPECT_EQ(SoundBank_Has(10000), 1u);
    EXPECT_EQ(SoundBank_Has(10003), 1u);  // the Menu list's second Click
    EXPECT_EQ(SoundBank_Has(10004), 0u);

    // A looping entry hands out its copy; a one-shot plays and gives null.
    Sound* engine = SoundBank_Play(10001, 0.5f, 30000, nullptr);
    ASSERT_NE(engine, nullptr);
    DWORD frequency = 0;
    engine->buffer->GetFrequency(&frequency);
    EXPECT_EQ(frequency, 30000u);
    Sound_Release(engine);
    EXPECT_EQ(SoundBank_Play(10000, 1.0f, 0, nullptr), nullptr);
    // Only the one-shot counts, as the looping copy has just been released. No time has passed, so
    // it is still playing.
    EXPECT_EQ(Sound_Update(nullptr), 1u);

    // Two keys of one name are told apart by their index.
    EXPECT_EQ(SoundBank_PlayByName("click", 4, 1, 1.0f, 0, nullptr), nullptr);
    EXPECT_EQ(Sound_Update(nullptr), 2u);
    SoundBank_PlayByName("Click", 4, 2, 1.0f, 0, nullptr);  // no such index: nothing plays
    EXPECT_EQ(Sound_Update(nullptr), 2u);

    SoundBank_ReleaseGroup(4);
    EXPECT_EQ(SoundBank_GetId("Sounds\\C.wav"), -1);
    EXPECT_EQ(SoundBank_Has(10003), 0u);
    // Reset also starts the numbering again: Menu, loaded afresh, gets group 2 and its first sound
    // 10000.
    SoundBank_Reset();
    EXPECT_EQ(SoundBank_GetId("Sounds\\A.wav"), -1);
    SoundBank_LoadList(cfg, "Menu", &menu);
    EXPECT_EQ(menu, 2u);
    EXPECT_EQ(SoundBank_GetId("Sounds\\C.wav"), 10000);
}

TEST_F(SoundBankTest, AListWithoutAGroupGoesToGroupOne) {
    ConfigFile* cfg = Compile("One.cfg", "Front\n    SoundList\n        Click = Sounds\\C.wav\n");
    ASSERT_NE(cfg, nullptr);
    // With a null group pointer no new number is taken, and the sounds are reached through group
    // 1.
    SoundBank_LoadList(cfg, "Front", nullptr);
    EXPECT_EQ(Sound_Update(nullptr), 0u);
    EXPECT_EQ(SoundBank_PlayByName("Click", 1, 0, 1.0f, 0, nullptr), nullptr);
    EXPECT_EQ(Sound_Update(nullptr), 1u);
    SoundBank_ReleaseGroup(0);  // ignored
    EXPECT_EQ(SoundBank_GetId("Sounds\\C.wav"), 10000);
}

// The game's own sound list, as the build makes it, loads every sound.
TEST_F(SoundBankTest, TheGamesCommonSoundListLoads) {
    // Leaves the temporary folder for the built game, since the configuration and its sounds are
    // found from the current folder.
    std::filesystem::current_path(ORX_BINARY_DIR "/game");
    ConfigFile* cfg = Cfg_Open("Sounds\\SoundList.cfg");
    ASSERT_NE(cfg, nullptr);
    open_.push_back(cfg);
    u32 group = 0;
    SoundBank_LoadList(cfg, "Common", &group);
    EXPECT_EQ(group, 2u);
    for (const char* name : {"Click", "Engine", "Horn", "Crash", "Pickup", "Countdown", "Go"}) {
        // A sound that failed to load would have the id -1.
        EXPECT_GE(SoundBank_GetId((std::string("Sounds\\") + name + ".wav").c_str()), 10000) << name;
    }
    Sound* engine = SoundBank_PlayByName("Engine", group, 0, 1.0f, 0, nullptr);
    // Not null means the list marks Engine as looping, so the copy belongs to the caller and is
    // released here.
    EXPECT_NE(engine, nullptr);
    Sound_Release(engine);
}

}  // namespace
