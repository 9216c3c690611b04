// The memory-card screens in the built program, over the title at start-up,
// as a player sees them.
#include <gtest/gtest.h>

#include <algorithm>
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
    // Over the dimmed title, the blue panel titled "Autosave", still fading
    // in (the game's name shows faintly through it): eight cards in two
    // rows, the first (red) enlarged under the cursor, the card's name "Hard
    // Disk" below, and the panel's help line at its bottom.
    EXPECT_TRUE(MatchesGolden(20, "memcard-cards"));
    // "Checking": the progress bar most of the way across.
    EXPECT_TRUE(MatchesGolden(30, "memcard-checking"));
    // The eight slots in their box: the first lit gold (it holds the save)
    // and enlarged, the others dimmed; under them in yellow the save's stars
    // "Stars: 1234", "Cups: 6" and its date "FRI JUN  5 09:30:00 2026".
    EXPECT_TRUE(MatchesGolden(50, "memcard-slots"));
    // "Play without saving?" with Yes small and No chosen, larger.
    EXPECT_TRUE(MatchesGolden(65, "memcard-question"));
    // In German the slots' prompt takes two lines, "Wähle einen Spielstand
    // zum Laden oder einen leeren Platz.", both between the line under the
    // title and the slots' box, clear of the enlarged first slot.
    ASSERT_EQ(Run(Press(22, "RETURN"), {"-Language", "German"}, 55), 0) << Output();
    EXPECT_TRUE(MatchesGolden(50, "memcard-slots-german"));
}

// The columns of a captured frame's title band (rows 10 to 75) that hold
// white text: the titles and the star count, not the yellow star.
std::vector<bool> WhiteColumns(const std::vector<u8>& rgb, u32 width) {
    std::vector<bool> white(width, false);
    for (u32 y = 10; y <= 75; ++y) {
        for (u32 x = 0; x < width; ++x) {
            const u8* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            if (std::min({p[0], p[1], p[2]}) >= 200) white[x] = true;
        }
    }
    return white;
}

// A save of 9999 stars loaded at the start, in each language the game
// ships: on the screens from the main menu to the cups the title stands
// clear of the four-digit star count at the top right, however long its
// translation.
TEST_F(MemCardRunTest, TitlesStandClearOfAFourDigitStarCount) {
    const char* const languages[] = {"English", "German", "French", "Spanish", "Italian"};
    // Main menu, engine class, difficulty, game type, karts, cups.
    const int screens[] = {135, 165, 195, 225, 265, 295};
    for (const char* language : languages) {
        UseOwnGameFolder();
        SaveInFirstSlot(9999);
        const std::string keys = Press(22, "RETURN") + Press(55, "RETURN") + Press(85, "RETURN") +
                                 Press(110, "RETURN") + Press(140, "RETURN") + Press(170, "RETURN") +
                                 Press(200, "RETURN") + Press(230, "RETURN") + Press(270, "RETURN");
        ASSERT_EQ(Run(keys, {"-Language", language}, 300), 0) << Output();
        for (int frame : screens) {
            char file[32];
            std::snprintf(file, sizeof file, "frame-%06d.png", frame);
            std::vector<u8> rgb;
            u32 width = 0, height = 0;
            ASSERT_TRUE(Read(root_ / "frames" / file, &rgb, &width, &height)) << language << " " << frame;
            const std::vector<bool> white = WhiteColumns(rgb, width);
            // The count: the rightmost white columns, its digits less than
            // six columns apart; before it at least twelve clear columns.
            i32 right = static_cast<i32>(width) - 1;
            while (right > 0 && !white[right]) --right;
            i32 left = right;
            for (i32 x = right; x >= std::max(0, left - 6); --x) {
                if (white[x]) left = x;
            }
            EXPECT_LT(right - left, 80) << language << ", frame " << frame << ": the title runs into the count";
            EXPECT_EQ(std::find(white.begin() + std::max(0, left - 12), white.begin() + left, true), white.begin() + left)
                << language << ", frame " << frame << ": the title comes within twelve columns of the count";
        }
        // "CHOOSE YOUR KART" and, clear of it on the right, 9999 beside the
        // star.
        if (std::strcmp(language, "English") == 0) {
            EXPECT_TRUE(MatchesGolden(265, "title-clear-of-stars"));
        }
        fs::remove_all(gameFolder_);
        fs::remove_all(root_ / "frames");
    }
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
    // The save's eight slots, all empty, the first under the cursor. The
    // panel hides the screen under it: above it only the top of "LOAD AND
    // SAVE" shows, dimmed, and the one help line is the panel's own.
    EXPECT_TRUE(MatchesGolden(190, "memcard-save-slots"));
    // "The game was saved.", "Press Enter" below, nothing of the screen
    // under it showing through the panel.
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
