// The built program run in the built game folder, off-screen, with scripted
// keys: the game's flow from the title to the race and back, as a player sees it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gamerun_fixture.h"

namespace {

using gamerun::GameRunTest;
using gamerun::Press;
namespace fs = std::filesystem;

// The memory-card check over the title: Backspace asks whether to play
// without saving, Left picks Yes, Enter closes it. Title: Enter; main: Enter
// on Play Game; the launch screen fades the loading picture in and hands over
// to the race; back on the main menu, Esc opens the quit screen and Esc
// again leaves the game.
TEST_F(GameRunTest, TitleMainLaunchRaceAndBackThenQuit) {
    const std::string keys = Press(5, "BACK") + Press(7, "LEFT") + Press(9, "RETURN") + Press(30, "RETURN") +
                             Press(60, "RETURN") + Press(150, "ESCAPE") + Press(180, "ESCAPE");
    EXPECT_EQ(Run(keys, {}), 0) << Output();
    EXPECT_GT(FramesShown(), 160u);
    EXPECT_LT(FramesShown(), 210u) << "the game did not end by itself";
    // The title: the game's name over a setting sun, "Press Enter" and the
    // first line of the title's slide show in yellow, the dark info bar below.
    EXPECT_TRUE(MatchesGolden(25, "title"));
    // The main menu: its title, four choices on blue plates with Play Game
    // lit and the others dimmed, the star count at the top right and the
    // help line in the info bar.
    EXPECT_TRUE(MatchesGolden(55, "main"));
}

TEST_F(GameRunTest, ATestRunHandsOverToTheRaceOnceAndEnds) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
    } cases[] = {
        // The race cannot load the track and hands back at once.
        {"with a track that is not there", {"-TestProcess", "-Launch", "Tracks\\Missing\\Missing.cfg"}},
        {"without a track", {"-TestProcess"}},
    };
    for (const auto& c : cases) {
        fs::remove_all(root_ / "frames");
        EXPECT_EQ(Run("", c.arguments), 0) << c.name << "\n" << Output();
        EXPECT_LT(FramesShown(), 20u) << c.name;
    }
}

}  // namespace
