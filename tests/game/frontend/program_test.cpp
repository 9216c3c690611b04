// The built program run in the built game folder, off-screen, with scripted
// keys: the game's flow from the title to the race and back, as a player sees it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "gamerun_fixture.h"

namespace {

using gamerun::GameRunTest;
using gamerun::Press;
namespace fs = std::filesystem;

std::string Presses(std::vector<std::pair<int, const char*>> keys) {
    std::string script;
    for (const auto& [frame, key] : keys) script += Press(frame, key);
    return script;
}

// The memory-card check over the title: Backspace asks whether to play
// without saving, Left picks Yes, Enter closes it.
const std::vector<std::pair<int, const char*>> kPastTheCardCheck = {{5, "BACK"}, {7, "LEFT"}, {9, "RETURN"}};

// Title, main menu, 50cc, normal difficulty, a cup; a second player joins
// with D, player 1 steps past the second's kart, both confirm; the first
// cup; the race (split screen) is paused and left for the main menu, where
// Esc twice leaves the game.
TEST_F(GameRunTest, TitleToACupThroughEverySelectionAndBackThenQuit) {
    std::vector<std::pair<int, const char*>> keys = kPastTheCardCheck;
    keys.insert(keys.end(), {{30, "RETURN"},  {60, "RETURN"},  {90, "RETURN"},  {120, "RETURN"}, {150, "RETURN"},
                             {180, "D"},      {190, "RIGHT"},  {210, "RETURN"}, {212, "SPACE"},  {240, "RETURN"},
                             {300, "RETURN"}, {340, "ESCAPE"}, {345, "DOWN"},   {347, "DOWN"},   {349, "DOWN"},
                             {351, "DOWN"},   {355, "RETURN"}, {360, "UP"},     {365, "RETURN"}, {400, "ESCAPE"},
                             {420, "ESCAPE"}});
    EXPECT_EQ(Run(Presses(keys), {}, 500), 0) << Output();
    EXPECT_GT(FramesShown(), 410u);
    EXPECT_LT(FramesShown(), 440u) << "the game did not end by itself";
    // The title: the game's name over a setting sun, "Press Enter" and the
    // first line of the title's slide show in yellow, the dark info bar below.
    EXPECT_TRUE(MatchesGolden(25, "title"));
    // The main menu: its title, four choices on blue plates with Play Game
    // lit and the others dimmed, the star count at the top right and the
    // help line in the info bar, as tall as the dimmed choices' small
    // letters.
    EXPECT_TRUE(MatchesGolden(55, "main"));
    // The engine classes: 50cc lit, 100cc and 150cc dimmed under the lock
    // pattern (one class open), and what opens the next class in yellow.
    EXPECT_TRUE(MatchesGolden(85, "engine"));
    // The difficulties with Normal (the game's start value) lit and its line.
    EXPECT_TRUE(MatchesGolden(115, "difficulty"));
    // The five game types (Cup, Time Trial, Single Race, Taxi Town, Party
    // Race) with Cup lit and its line.
    EXPECT_TRUE(MatchesGolden(145, "gametype"));
    // The eight karts in a row with their names, a panel and keys for each
    // player; the blue arrow of player 2 over Blaze, the red one of player 1
    // over Fern (Blaze was taken); Pip, Rook, Marlow and Tansy under the
    // lock pattern, drawn over their pictures (not yet open). In the panels,
    // through their glass, the portraits of the players' pads: Fern's green
    // tile for player 1, Blaze's red one for player 2, "JOIN" for players 3
    // and 4, who have not joined.
    EXPECT_TRUE(MatchesGolden(205, "playerselect"));
    // The cups: Meadow Cup lit with its four tracks from above (Meadow,
    // Glacier, Crossway, Canyon), the three other cups dimmed and locked.
    EXPECT_TRUE(MatchesGolden(235, "cupselect"));
    // The race's loading picture waits for Enter: Meadow, the cup's first
    // track, from above and whole on black, a line over it, and "Press Enter"
    // in the band at the bottom, orange in the first quarter of each fifth of
    // a second.
    EXPECT_TRUE(MatchesGolden(290, "loading"));
    // Back from the race on the main menu.
    EXPECT_TRUE(MatchesGolden(390, "main-after-race"));
}

// Title, main menu, 50cc, normal difficulty, a cup; a second player joins
// with D and steps with D to the first kart not yet won.
TEST_F(GameRunTest, APlayerOnAKartNotYetWonSeesItsLockAndTheStarsItNeeds) {
    std::vector<std::pair<int, const char*>> keys = kPastTheCardCheck;
    keys.insert(keys.end(), {{30, "RETURN"}, {60, "RETURN"}, {90, "RETURN"}, {120, "RETURN"}, {150, "RETURN"},
                             {180, "D"}, {185, "D"}, {190, "D"}, {195, "D"}});
    EXPECT_EQ(Run(Presses(keys), {}, 220), 0) << Output();
    // Player 1's red arrow over Sunny, player 2's blue one over Pip, which
    // like Rook, Marlow and Tansy lies under the lock pattern. On player 2's
    // panel "Player 2" and "W A S D, Space" read clearly over the big lock
    // pattern that fills its upper part; below it the dimmed star, and 20,
    // the stars Pip needs, on the panel's foot just above the info bar,
    // whose help line, in two lines, reads clear of it. In the panels,
    // through their glass, the portraits of the players' pads: Sunny's
    // yellow tile for player 1, Pip's purple one for player 2, "JOIN" for
    // players 3 and 4.
    EXPECT_TRUE(MatchesGolden(215, "playerselect-locked"));
}

// A single race: Canyon on the track list; Enter goes to the laps (night
// is still locked: its star and the 100 stars it needs), Right makes 5.
TEST_F(GameRunTest, ASingleRaceChoosesTrackAndLaps) {
    std::vector<std::pair<int, const char*>> keys = kPastTheCardCheck;
    keys.insert(keys.end(), {{30, "RETURN"}, {60, "RETURN"}, {90, "RETURN"}, {120, "RETURN"}, {140, "DOWN"},
                             {145, "DOWN"}, {150, "RETURN"}, {180, "RETURN"}, {205, "DOWN"}, {215, "RETURN"},
                             {225, "RIGHT"}, {245, "RETURN"}});
    EXPECT_EQ(Run(Presses(keys), {}, 260), 0) << Output();
    // Canyon lit beside its picture and line; under it Day and Night dimmed
    // with the star and 100 after them on the same row, and the laps with 5
    // lit, on one line with the word Laps.
    EXPECT_TRUE(MatchesGolden(235, "levelselect"));
}

// A test run on a sample track: the race starts at once with four people's
// views; Esc, four times Down to "Quit to menu", Enter, Up to Yes and Enter
// leave it, and the front end, which ran first, ends the program.
TEST_F(GameRunTest, ATestRunRacesTheLaunchedTrackAndEndsBackInTheFirstProcess) {
    const std::vector<std::pair<int, const char*>> keys = {{150, "ESCAPE"}, {155, "DOWN"}, {157, "DOWN"},
                                                           {159, "DOWN"},   {161, "DOWN"}, {165, "RETURN"},
                                                           {170, "UP"},     {175, "RETURN"}};
    const std::vector<std::string> arguments = {"-TestProcess", "-Launch", "Tracks\\Meadow\\Meadow.cfg",
                                                "-Width", "320", "-Height", "240"};
    EXPECT_EQ(Run(Presses(keys), arguments), 0) << Output();
    EXPECT_LT(FramesShown(), 200u) << "the game did not end by itself";
    // Four views of Meadow's start straight, each behind its own kart
    // (yellow, red, green, blue) with the green start lights lit, each
    // kart's place on the grid ("1st", "2nd", "3rd", "4th"), lap 1 and the
    // speedometer at 0: the countdown has just ended.
    EXPECT_TRUE(MatchesGolden(125, "testrace"));
}

TEST_F(GameRunTest, ATestRunHandsOverToTheRaceOnceAndEnds) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string keys;
    } cases[] = {
        // The race cannot load the track: it says so, and hands back on
        // Enter.
        {"with a track that is not there", {"-TestProcess", "-Launch", "Tracks\\Missing\\Missing.cfg"},
         gamerun::Press(8, "RETURN")},
        {"without a track", {"-TestProcess"}, ""},
    };
    for (const auto& c : cases) {
        fs::remove_all(root_ / "frames");
        EXPECT_EQ(Run(c.keys, c.arguments), 0) << c.name << "\n" << Output();
        EXPECT_LT(FramesShown(), 20u) << c.name;
    }
}

}  // namespace
