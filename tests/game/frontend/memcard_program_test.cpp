// The memory-card screens in the built program, over the title at start-up,
// as a player sees them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/endian.h"
#include "engine/core/hash.h"
#include "game/frontend/saverecord.h"
#include "gamerun_fixture.h"

namespace {

namespace fs = std::filesystem;
using gamerun::Press;

class MemCardRunTest : public gamerun::GameRunTest {
protected:
    // The golden record saved in card A's first slot on a fixed day, with
    // its star count when one is given.
    void SaveInFirstSlot(u32 stars = 0) {
        std::ifstream file(ORX_SOURCE_DIR "/tests/fixtures/game/save-golden.bin", std::ios::binary);
        std::vector<u8> record{std::istreambuf_iterator<char>(file), {}};
        ASSERT_EQ(record.size(), SAVE_RECORD_BYTES);
        const char stamp[] = "Fri Jun  5 09:30:00 2026\n";
        std::memcpy(record.data(), stamp, sizeof stamp);
        if (stars) {
            LE_WriteU32(&record[80], stars);                    // the header's
            LE_WriteU32(&record[SAVE_PROGRESS_OFFSET], stars);  // the progress block's
        }
        SaveRecord_SetHeaderChecksum(record.data());
        SaveRecord_SetChecksum(record.data());
        char folder[32];
        std::snprintf(folder, sizeof folder, "%.8X-ASAVE1", Hash_String("ASave1", 0, 1));
        const fs::path path = fs::path(gameFolder_) / "SaveGame" / folder;
        fs::create_directories(path);
        std::ofstream(path / "ASave1", std::ios::binary)
            .write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    }
};

// With a save on the disk the boot check asks for the card at once. Enter
// checks card A and shows its slots; Backspace twice asks whether to play
// without saving; Left and Enter say yes and the title takes over.
TEST_F(MemCardRunTest, TheBootCheckShowsTheCardsTheCheckTheSlotsAndTheQuestion) {
    UseOwnGameFolder();
    SaveInFirstSlot();
    const std::string keys =
        Press(22, "RETURN") + Press(55, "BACK") + Press(60, "BACK") + Press(70, "LEFT") + Press(72, "RETURN");
    ASSERT_EQ(Run(keys, {}, 80), 0) << Output();
    // Over the dimmed title, the blue panel titled "Autosave": eight cards
    // in two rows, the first (red) enlarged under the cursor, the card's
    // name "Hard Disk" below, and the help line at the bottom.
    EXPECT_TRUE(MatchesGolden(20, "memcard-cards"));
    // "Checking": the progress bar most of the way across.
    EXPECT_TRUE(MatchesGolden(30, "memcard-checking"));
    // The eight slots in their box: the first lit gold (it holds the save)
    // and enlarged, the others dimmed; under them in yellow "Cups: 6" and
    // the save's date "FRI JUN  5 09:30:00 2026".
    EXPECT_TRUE(MatchesGolden(50, "memcard-slots"));
    // "Play without saving?" with Yes small and No chosen, larger.
    EXPECT_TRUE(MatchesGolden(65, "memcard-question"));
}

// A save of 9999 stars loaded at the start: the widest titles stand clear
// of the four-digit star count.
TEST_F(MemCardRunTest, TitlesStandClearOfAFourDigitStarCount) {
    UseOwnGameFolder();
    SaveInFirstSlot(9999);
    const std::string keys = Press(22, "RETURN") + Press(55, "RETURN") + Press(85, "RETURN") + Press(110, "RETURN") +
                             Press(140, "RETURN") + Press(170, "RETURN") + Press(200, "RETURN") +
                             Press(230, "RETURN");
    ASSERT_EQ(Run(keys, {}, 270), 0) << Output();
    // "CHOOSE YOUR KART" and, clear of it on the right, 9999 beside the star.
    EXPECT_TRUE(MatchesGolden(265, "title-clear-of-stars"));
}

// After playing without saving at the start, Options, Load and Save: Save
// Game writes a save in the first slot of card A; Load Game then finds it
// there and loads it.
TEST_F(MemCardRunTest, TheMenusSaveAndLoadAfterPlayingWithoutSaving) {
    UseOwnGameFolder();
    const int load = 260;
    const std::string keys = Press(5, "BACK") + Press(7, "LEFT") + Press(9, "RETURN") + Press(30, "RETURN") +
                             Press(50, "DOWN") + Press(60, "RETURN") + Press(85, "DOWN") + Press(88, "DOWN") +
                             Press(91, "DOWN") + Press(100, "RETURN") + Press(125, "DOWN") + Press(130, "RETURN") +
                             Press(150, "RETURN") + Press(195, "RETURN") + Press(245, "RETURN") +
                             Press(load, "UP") + Press(load + 5, "RETURN") + Press(load + 20, "RETURN") +
                             Press(load + 55, "RIGHT") + Press(load + 62, "LEFT") + Press(load + 65, "RETURN") +
                             Press(load + 70, "LEFT") + Press(load + 75, "RETURN");
    ASSERT_EQ(Run(keys, {}, load + 130), 0) << Output();
    // Load and Save under the options: Load Game lit, Save Game dimmed, and
    // what they do in yellow.
    EXPECT_TRUE(MatchesGolden(120, "loadsave"));
    // The save's eight slots, all empty, the first under the cursor.
    EXPECT_TRUE(MatchesGolden(190, "memcard-save-slots"));
    // "The game was saved."
    EXPECT_TRUE(MatchesGolden(240, "memcard-saved"));
    // Load Game: the first slot lit gold (it holds the save), the cursor on
    // the second, empty and dimmed.
    EXPECT_TRUE(MatchesGolden(load + 60, "memcard-load-slots"));
    // "The game was loaded."
    EXPECT_TRUE(MatchesGolden(load + 125, "memcard-loaded"));
    bool saved = false;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(gameFolder_) / "SaveGame")) {
        saved = saved || (entry.path().filename() == "ASave1" && fs::file_size(entry.path()) == SAVE_RECORD_BYTES);
    }
    EXPECT_TRUE(saved);
}

// A save cut short shows as damaged in the save screen's slots; Enter on it
// asks before anything is written over it.
TEST_F(MemCardRunTest, ADamagedSaveShowsAsDamagedAndIsOnlyOverwrittenWhenAsked) {
    UseOwnGameFolder();
    SaveInFirstSlot();
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(gameFolder_) / "SaveGame")) {
        if (entry.path().filename() == "ASave1") fs::resize_file(entry.path(), 100);
    }
    const std::string keys = Press(22, "BACK") + Press(27, "LEFT") + Press(29, "RETURN") + Press(50, "RETURN") +
                             Press(70, "DOWN") + Press(80, "RETURN") + Press(105, "DOWN") + Press(108, "DOWN") +
                             Press(111, "DOWN") + Press(120, "RETURN") + Press(145, "DOWN") + Press(150, "RETURN") +
                             Press(170, "RETURN") + Press(215, "RETURN");
    ASSERT_EQ(Run(keys, {}, 240), 0) << Output();
    // The first slot's icon in red, the others dimmed, and under them in red
    // "The save could not be loaded: it is damaged.".
    EXPECT_TRUE(MatchesGolden(210, "memcard-damaged"));
    // "Overwrite this save?" with No chosen.
    EXPECT_TRUE(MatchesGolden(235, "memcard-damaged-question"));
}

}  // namespace
