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

#include "engine/core/hash.h"
#include "game/frontend/saverecord.h"
#include "gamerun_fixture.h"

namespace {

namespace fs = std::filesystem;
using gamerun::Press;

class MemCardRunTest : public gamerun::GameRunTest {
protected:
    // The golden record saved in card A's first slot on a fixed day.
    void SaveInFirstSlot() {
        std::ifstream file(ORX_SOURCE_DIR "/tests/fixtures/game/save-golden.bin", std::ios::binary);
        std::vector<u8> record{std::istreambuf_iterator<char>(file), {}};
        ASSERT_EQ(record.size(), SAVE_RECORD_BYTES);
        const char stamp[] = "Fri Jun  5 09:30:00 2026\n";
        std::memcpy(record.data(), stamp, sizeof stamp);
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

}  // namespace
