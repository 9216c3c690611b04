#include <gtest/gtest.h>

#include "base/endian.h"
#include "memcard_fixture.h"

namespace {

class MemCardScreens : public MemCardTest {
protected:
    // The texts of another language, whose slots are named with the word.
    void SlotTexts(const std::string& word) {
        std::string texts;
        for (int n = 1; n <= 8; ++n) texts += "LS_MEMCARD_FILENAME" + std::to_string(n) + "=" + word + std::to_string(n) + "\n";
        Text_Shutdown();
        RawFile("language/english.txt", texts);
        Text_Init();
        ASSERT_EQ(Text_Load("language", 1), 1u);
    }
    // A new script counts its frames from the start again.
    void Restart() {
        Input_Shutdown();
        script_.reset();
        frame_ = 0;
    }
};

// The survey reads a slot each 1/16 s and the result shows after a second:
// at 20 frames a second a check or a save is done within 25 frames.
constexpr int kWork = 25;
// Without a key pressed the dialogue answers once it has faded in.
constexpr int kFadeIn = 16;

TEST_F(MemCardScreens, BootWithoutASaveBackThenYesPlaysWithoutAutosave) {
    Keys({{2, "BACK"}, {4, "LEFT"}, {6, "RETURN"}});
    Start(1);
    EXPECT_EQ(Ui().state, 62u);  // no save yet, room for one
    EXPECT_EQ(Ui().info, 7);
    RunTo(2);
    EXPECT_EQ(Ui().state, 94u);  // play without saving?
    EXPECT_EQ(Ui().cursor, 1u);  // No is chosen at first
    RunTo(4);
    EXPECT_EQ(Ui().cursor, 0u);
    RunTo(6);
    EXPECT_EQ(process_, nullptr);  // Enter on Yes closes the dialogue
    EXPECT_EQ(MemCardUI_GetMode(), 0);
    EXPECT_EQ(MemCardUI_IsRunning(), 0u);
    EXPECT_EQ(Context().onlyPad, -1);
    // Nothing armed the autosave: the race's request does nothing.
    MemCardUI_SetMode(4);
    EXPECT_EQ(MemCardUI_GetMode(), 0);
    EXPECT_EQ(MemCardUI_Run(), nullptr);
    EXPECT_FALSE(std::filesystem::exists("SaveGame"));
}

TEST_F(MemCardScreens, AnEmptySlotWithoutSpaceIsRefusedAndAnOverwriteNeedsNone) {
    Progress_SetStars(5);
    ASSERT_EQ(MemCard_Save('A', "Save1", 0), 1u);
    MemCard_SetFreeSpaceSource(SmallDisk);
    Progress_SetStars(77);
    const int select = 2 + kWork;
    Keys({{2, "RETURN"},                                                        // card A
          {select + 2, "RIGHT"}, {select + 4, "RETURN"},                         // empty slot 2
          {select + 6, "RETURN"}, {select + 8, "RETURN"},                        // back to the card, check again
          {select + 10 + kWork, "RETURN"}, {select + 12 + kWork, "LEFT"}, {select + 14 + kWork, "RETURN"},
          {select + 16 + 2 * kWork, "RETURN"}});
    Start(3);
    EXPECT_EQ(Ui().state, 85u);
    RunTo(select);
    EXPECT_EQ(Ui().state, 86u);
    EXPECT_EQ(Ui().slotHasFile[0], 1u);
    RunTo(select + 4);
    EXPECT_EQ(Ui().state, 90u);  // no room for a new save
    EXPECT_EQ(SlotFile(2), std::filesystem::path());
    RunTo(select + 6);
    EXPECT_EQ(Ui().state, 85u);
    RunTo(select + 10 + kWork);
    EXPECT_EQ(Ui().state, 84u);  // overwrite?
    RunTo(select + 14 + kWork);
    EXPECT_EQ(Ui().state, 100u);
    RunTo(select + 15 + 2 * kWork);
    EXPECT_EQ(Ui().state, 99u);
    EXPECT_EQ(LE_ReadU32(&ReadSlot(1)[144]), 77u);
    RunTo(select + 16 + 2 * kWork);
    EXPECT_EQ(process_, nullptr);
    EXPECT_EQ(Ui().autosaveArmed, 1u);
}

// A save cut short or with a wrong header shows as damaged, not empty: it
// cannot be loaded, and saving there asks first; No leaves it as it was,
// Yes writes a good save over it.
TEST_F(MemCardScreens, ADamagedSaveIsShownAsSuchAndOverwrittenOnlyWhenAsked) {
    const struct {
        const char* name;
        bool cut;  // cut short, else a wrong header
    } cases[] = {{"cut short", true}, {"wrong header", false}};
    for (const auto& c : cases) {
        ASSERT_EQ(MemCard_Save('A', "Save1", 0), 1u);
        std::vector<u8> bytes = ReadSlot(1);
        if (c.cut) bytes.resize(100);
        else bytes[80] ^= 1;  // the header's star count
        WriteSlot(1, bytes);
        // Save: card A, slot 1 (No is chosen at first), slot 1 again, Yes.
        Restart();
        Keys({{2, "RETURN"}, {4 + kWork, "RETURN"}, {6 + kWork, "RETURN"}, {8 + kWork, "RETURN"},
              {10 + kWork, "LEFT"}, {12 + kWork, "RETURN"}, {14 + 2 * kWork, "RETURN"}});
        Start(3);
        RunTo(2 + kWork);
        EXPECT_EQ(Ui().state, 86u) << c.name;
        EXPECT_EQ(Ui().slotHasFile[0], 0u) << c.name;
        EXPECT_EQ(Ui().slotDamaged[0], 1u) << c.name;
        RunTo(4 + kWork);
        EXPECT_EQ(Ui().state, 84u) << c.name << ": overwrite?";
        RunTo(6 + kWork);
        EXPECT_EQ(Ui().state, 86u) << c.name;
        EXPECT_EQ(ReadSlot(1), bytes) << c.name << ": No leaves the file alone";
        RunTo(12 + kWork);
        EXPECT_EQ(Ui().state, 100u) << c.name;
        RunTo(13 + 2 * kWork);
        EXPECT_EQ(Ui().state, 99u) << c.name;
        u8 header[SAVE_HEADER_BYTES];
        EXPECT_EQ(MemCard_ReadHeader('A', "Save1", header), 1u) << c.name;
        EXPECT_EQ(Ui().slotDamaged[0], 0u) << c.name;
        RunTo(14 + 2 * kWork);
        EXPECT_EQ(process_, nullptr) << c.name;
    }
    // Load: Enter on the damaged slot says it cannot be loaded.
    std::vector<u8> bytes = ReadSlot(1);
    bytes.resize(100);
    WriteSlot(1, bytes);
    Restart();
    Keys({{2, "RETURN"}, {4 + kWork, "RETURN"}});
    Start(2);
    RunTo(5 + kWork);
    EXPECT_EQ(Ui().state, 79u);
}

// Load: Enter on an empty slot is refused; the list stays up and nothing
// is written there, however long the player waits.
TEST_F(MemCardScreens, LoadRefusesAnEmptySlotAndWritesNothing) {
    ASSERT_EQ(MemCard_Save('A', "Save1", 0), 1u);
    Keys({{2, "RETURN"}, {4 + kWork, "RIGHT"}, {6 + kWork, "RETURN"}});
    Start(2);
    RunTo(3 + kWork);
    EXPECT_EQ(Ui().state, 77u);  // choose a save to load
    RunTo(8 + 3 * kWork);
    EXPECT_EQ(Ui().state, 77u);
    EXPECT_EQ(Ui().cursor, 1u);
    EXPECT_EQ(SlotFile(2), std::filesystem::path());
    EXPECT_NE(process_, nullptr);
}

TEST_F(MemCardScreens, AfterALoadTheRaceAutosavesToTheSameSlotWithoutQuestions) {
    Progress_SetStars(500);
    ASSERT_EQ(MemCard_Save('A', "Save3", 0), 1u);
    Progress_SetStars(3);
    const int files = 2 + kWork;
    Keys({{2, "RETURN"},
          {files + 2, "RIGHT"}, {files + 4, "RIGHT"}, {files + 6, "RETURN"},  // slot 3
          {files + 8, "LEFT"}, {files + 10, "RETURN"},                       // load: Yes
          {files + 12 + kWork, "RETURN"},                                     // loaded
          {files + 14 + 2 * kWork + kFadeIn, "RETURN"}});                     // autosaved
    Start(2);
    EXPECT_EQ(Ui().state, 76u);
    RunTo(files);
    EXPECT_EQ(Ui().state, 77u);
    EXPECT_EQ(Ui().slotHasFile[2], 1u);
    RunTo(files + 6);
    EXPECT_EQ(Ui().state, 75u);
    RunTo(files + 11 + kWork);
    EXPECT_EQ(Ui().state, 74u);
    EXPECT_EQ(Progress_GetStars(), 500u);
    RunTo(files + 12 + kWork);
    EXPECT_EQ(process_, nullptr);

    Progress_SetStars(600);
    Start(4);
    EXPECT_EQ(Ui().state, 87u);  // straight to the save
    EXPECT_EQ(Ui().group, GROUP_AUTOSAVE);
    RunTo(files + 13 + 2 * kWork + kFadeIn);
    EXPECT_EQ(Ui().state, 92u);
    EXPECT_EQ(LE_ReadU32(&ReadSlot(3)[144]), 600u);
    RunTo(files + 14 + 2 * kWork + kFadeIn);
    EXPECT_EQ(process_, nullptr);
}

// Saves keep their names whatever the language. After a change from
// English to a language whose texts call the slots "Partida1".."Partida8",
// the boot check still finds the English save and Load loads it; a save an
// earlier version wrote under the translated name is found too, and saving
// into its slot moves it to the name every language finds.
TEST_F(MemCardScreens, ASaveSurvivesAChangeOfLanguage) {
    Progress_SetStars(100);
    ASSERT_EQ(MemCard_Save('A', "Save1", 0), 1u);
    SlotTexts("Partida");
    Progress_SetStars(200);
    ASSERT_EQ(MemCard_Save('A', "Partida2", 0), 1u);
    Progress_SetStars(0);

    Keys({});
    Start(1);
    EXPECT_EQ(Ui().state, 67u);  // a save is there: choose its card
    Ui().mode = MEMCARD_MODE_NONE;
    Frame();

    const int files = 2 + kWork;
    Restart();
    Keys({{2, "RETURN"}, {files + 2, "RETURN"}, {files + 4, "LEFT"}, {files + 6, "RETURN"}});
    Start(2);
    RunTo(files);
    EXPECT_EQ(Ui().state, 77u);
    EXPECT_EQ(Ui().slotHasFile[0], 1u);
    EXPECT_EQ(Ui().slotHasFile[1], 1u);
    RunTo(files + 7 + kWork);
    EXPECT_EQ(Ui().state, 74u);
    EXPECT_EQ(Progress_GetStars(), 100u);
    Ui().mode = MEMCARD_MODE_NONE;
    Frame();

    // Save over slot 2 (the translated one): right, Enter, Yes.
    Progress_SetStars(300);
    Restart();
    Keys({{2, "RETURN"}, {files + 2, "RIGHT"}, {files + 4, "RETURN"}, {files + 6, "LEFT"}, {files + 8, "RETURN"}});
    Start(3);
    RunTo(files + 4);
    EXPECT_EQ(Ui().state, 84u);  // overwrite?
    RunTo(files + 9 + kWork);
    EXPECT_EQ(Ui().state, 99u);
    EXPECT_EQ(LE_ReadU32(&ReadSlot(2)[144]), 300u);
    for (const auto& entry : std::filesystem::recursive_directory_iterator("SaveGame")) {
        EXPECT_NE(entry.path().filename(), "APartida2") << "the old copy stays behind";
    }
    SlotTexts("Save");
    u8 header[SAVE_HEADER_BYTES];
    EXPECT_EQ(MemCard_ReadHeader('A', "Save2", header), 1u);
}

TEST_F(MemCardScreens, TheCursorMovesOverTwoRowsOfFour) {
    const struct {
        u32 from;
        const char* key;
        u32 to;
    } cases[] = {
        {4, "LEFT", 4},  {0, "LEFT", 0},  {5, "LEFT", 4},  {3, "RIGHT", 3}, {7, "RIGHT", 7},
        {6, "RIGHT", 7}, {2, "UP", 2},    {6, "UP", 2},    {2, "DOWN", 6},  {6, "DOWN", 6},
    };
    std::vector<std::pair<int, const char*>> presses;
    for (size_t i = 0; i < std::size(cases); ++i) presses.push_back({static_cast<int>(2 * i + 1), cases[i].key});
    Keys(presses);
    Ui().kind = PROMPT_FILE;
    for (const auto& c : cases) {
        Ui().cursor = c.from;
        Input_UpdateDevices(kDt);
        MemCardUI_UpdatePrompt(kDt);
        EXPECT_EQ(Ui().cursor, c.to) << c.from << " " << c.key;
        Input_UpdateDevices(kDt);  // released
        MemCardUI_UpdatePrompt(kDt);
    }
}

TEST_F(MemCardScreens, ModesAreNamedForTheFrontEndsLinks) {
    EXPECT_EQ(MemCardUI_FindMode("MemCardUIMode_Load"), 2);
    EXPECT_EQ(MemCardUI_FindMode("MemCardUIMode_InGame"), 4);
    EXPECT_EQ(MemCardUI_FindMode("memcarduimode_load"), 0);
    EXPECT_EQ(MemCardUI_FindMode(""), 0);
    EXPECT_EQ(MemCardUI_FindMode(nullptr), 0);
}

}  // namespace
