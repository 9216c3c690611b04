// The built program's own screens for sound, quitting and the 3D kart
// choice, run off-screen with scripted keys, in golden frames.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gamerun_fixture.h"

namespace {

using gamerun::GameRunTest;

// The memory-card check over the title (play without saving), then the
// title and the main menu.
std::string Keys(std::vector<std::pair<int, const char*>> keys, std::vector<std::pair<int, const char*>> held = {}) {
    keys.insert(keys.begin(), {{5, "BACK"}, {7, "LEFT"}, {9, "RETURN"}, {30, "RETURN"}});
    std::string script;
    for (const auto& [frame, key] : keys) script += gamerun::Press(frame, key);
    // A held key: down on the first frame, up on the second.
    for (size_t i = 0; i + 1 < held.size(); i += 2) {
        script += std::to_string(held[i].first) + " keyboard " + held[i].second + " 1\n";
        script += std::to_string(held[i + 1].first) + " keyboard " + held[i + 1].second + " 0\n";
    }
    return script;
}

// Play Game, 50cc, Normal and Down twice to Single Race: the race's
// showroom; then the given keys.
std::vector<std::pair<int, const char*>> ToTheShowroom(std::vector<std::pair<int, const char*>> then) {
    std::vector<std::pair<int, const char*>> keys = {{60, "RETURN"}, {90, "RETURN"}, {120, "RETURN"},
                                                     {140, "DOWN"},  {145, "DOWN"},  {150, "RETURN"}};
    keys.insert(keys.end(), then.begin(), then.end());
    return keys;
}

// Options, Sound; Right held for a fifth of a second on the music.
TEST_F(GameRunTest, TheSoundOptionsShowBothVolumesOnSliders) {
    EXPECT_EQ(Run(Keys({{50, "DOWN"}, {60, "RETURN"}, {90, "RETURN"}}, {{120, "RIGHT"}, {124, "RIGHT"}}), {}, 150), 0)
        << Output();
    // The music slider's knob two sixteenths past the middle, the effects
    // slider's in the middle, both with the orange fill up to the knob and
    // below seventeen notches, one for each of the volume's steps from none
    // to full in sixteenths, every fourth longer; a blue glow round the
    // music slider, the chosen one, on its plate; Music lit, Effects and
    // Speakers dimmed; Mono (the switch at 0) lit beside a dimmed Stereo;
    // the help line below.
    EXPECT_TRUE(MatchesGolden(145, "soundoptions"));
}

// Options, Controls, then Down to Accelerate.
TEST_F(GameRunTest, TheControllerOptionsPointFromEachControlToItsButton) {
    EXPECT_EQ(Run(Keys({{50, "DOWN"}, {60, "RETURN"}, {85, "DOWN"}, {90, "RETURN"}, {130, "DOWN"}, {165, "DOWN"}}), {},
                  200),
              0)
        << Output();
    // The controls listed on the left, Steer down to Minimap (Home), with
    // Accelerate lit; the controller turned a little toward its green
    // button, to which a white line runs from beside the word, fading on the
    // way; over the controller in yellow "Keyboard: Enter", the key of
    // player 1; the pad's name, Player 1, in orange.
    EXPECT_TRUE(MatchesGolden(160, "controlleroptions"));
    // Brake and reverse lit, the longest word, whole in its row at the left
    // edge; "Keyboard: Right Shift".
    EXPECT_TRUE(MatchesGolden(195, "controlleroptions-brake"));
}

// Options, Button Tour: the camera moves from button to button.
TEST_F(GameRunTest, TheButtonTourShowsTheButtonsInTurn) {
    EXPECT_EQ(Run(Keys({{50, "DOWN"}, {60, "RETURN"}, {85, "DOWN"}, {88, "DOWN"}, {95, "RETURN"}}), {}, 400), 0)
        << Output();
    // The controller from the front on the left of the screen, the camera
    // turned a little toward its yellow button, a line to it from the left
    // of Look behind in the list on the right, which names every control
    // down to "Minimap (Home)", none of them over the controller; above the
    // controller in yellow "Keyboard: Delete".
    EXPECT_TRUE(MatchesGolden(200, "controllertour"));
    // Held turbo: a line from the left of the words to the controller's left
    // shoulder button, the controller still clear of the list, and
    // "Keyboard: Backspace".
    EXPECT_TRUE(MatchesGolden(245, "controllertour-turbo"));
    // The tour round again, at Brake and reverse: a line from the left of
    // the words to the controller's red button, all on the screen, and
    // "Keyboard: Right Shift".
    EXPECT_TRUE(MatchesGolden(380, "controllertour-again"));
}

// Credits: a page of its heading and lines.
TEST_F(GameRunTest, TheCreditsShowPagesOfLines) {
    EXPECT_EQ(Run(Keys({{50, "DOWN"}, {52, "DOWN"}, {60, "RETURN"}}), {}, 230), 0) << Output();
    // "Game and engine" in yellow, then "The orx team", "Race, karts and
    // computer drivers" and "Front end, saves and menus".
    EXPECT_TRUE(MatchesGolden(100, "credits"));
    // The next page: "Rendering and physics" and its three lines.
    EXPECT_TRUE(MatchesGolden(225, "credits-second"));
}

// Esc on the main menu opens the quit screen; Down and Enter leave the game
// without opening the web page.
TEST_F(GameRunTest, TheQuitScreenOffersTheWebPageAndQuits) {
    EXPECT_EQ(Run(Keys({{50, "ESCAPE"}, {80, "DOWN"}, {90, "RETURN"}}), {}, 200), 0) << Output();
    EXPECT_LT(FramesShown(), 100u) << "the game did not end by itself";
    // The web page's plate lit, its words on the plate, the quit plate
    // dimmed, the help line below.
    EXPECT_TRUE(MatchesGolden(75, "quitgame"));
}

// Time trial from a new save: the game type's line says what a time trial
// is; the carousel turns one kart on with Left.
TEST_F(GameRunTest, TheTimeTrialChoosesItsKartOnTheCarousel) {
    EXPECT_EQ(Run(Keys({{60, "RETURN"}, {90, "RETURN"}, {120, "RETURN"}, {140, "DOWN"}, {150, "RETURN"}, {200, "LEFT"}}),
                  {}, 240),
              0)
        << Output();
    // Time Trial lit; under the five game types "One lap to qualify a kart,
    // then laps against your ghost".
    EXPECT_TRUE(MatchesGolden(145, "gametype-timetrial"));
    // Yellow Sunny spinning on its yellow-banded stand at the front of the
    // ring, three of the others on their stands on the far side of a
    // dark floor with a lighter ring and a golden rim; over it its name and
    // in red what its first run is: a qualifying lap against the clock and a
    // rival, after which it races its own ghost.
    EXPECT_TRUE(MatchesGolden(190, "carousel"));
    // Half way through the turn to the next kart: the ring has swung left,
    // no kart at the front yet, the red one coming in at the left edge, and
    // Blaze's name over the floor.
    EXPECT_TRUE(MatchesGolden(210, "carousel-turning"));
}

// Single race: the showroom; a second player joins with D (taking the next
// kart, Blaze), then player 1 steps on with Right past Blaze.
TEST_F(GameRunTest, TheSingleRaceChoosesKartsInTheShowroom) {
    EXPECT_EQ(Run(Keys(ToTheShowroom({{200, "D"}, {210, "RIGHT"}})), {}, 240), 0) << Output();
    // Player 1 alone: one large view in the middle, Sunny on its yellow
    // stand over a tiled floor, "Player 1" above it and "Sunny" below.
    EXPECT_TRUE(MatchesGolden(195, "showroom-one-player"));
    // Two views side by side, each with its player above and its kart's name
    // below: green Fern on its green stand for player 1, red Blaze on its red
    // one for player 2.
    EXPECT_TRUE(MatchesGolden(235, "showroom"));
}

// Single race: in the showroom player 1 turns Sunny's paint on twice with
// Down.
TEST_F(GameRunTest, UpAndDownChooseTheKartsPaintInTheShowroom) {
    EXPECT_EQ(Run(Keys(ToTheShowroom({{180, "DOWN"}, {185, "DOWN"}})), {}, 200), 0) << Output();
    // Sunny on its yellow stand in its third paint: sky blue with a yellow
    // roundel on its nose and side pods, where its own paint is yellow with
    // a black one; the helmet keeps Sunny's yellow and black.
    EXPECT_TRUE(MatchesGolden(195, "showroom-paint"));
}

// Single race: Up from Sunny's own paint, the first, wraps round to the
// third, the one Down twice gives; the race then loads Sunny's kart in it.
TEST_F(GameRunTest, UpFromTheFirstPaintWrapsToTheThirdWhichTheKartWearsInTheRace) {
    EXPECT_EQ(Run(Keys(ToTheShowroom({{180, "UP"}, {200, "RETURN"}, {230, "RETURN"}, {260, "RETURN"}, {330, "RETURN"}})),
                  {}, 460),
              0)
        << Output();
    // The third paint, as Down twice shows it.
    EXPECT_TRUE(MatchesGolden(195, "showroom-paint"));
    // On the grid as the lights go green, Sunny's kart from behind at the
    // foot of the screen: its side pods in the paint's sky blue, where its
    // own paint is yellow (only its helmet is yellow now).
    std::vector<u8> rgb;
    u32 width = 0, height = 0;
    ASSERT_TRUE(Read(root_ / "frames" / "frame-000450.png", &rgb, &width, &height));
    ASSERT_EQ(width, 640u);
    u32 yellow = 0, blue = 0;
    for (u32 y = 380; y < 470; ++y) {
        for (u32 x = 270; x < 370; ++x) {
            const u8* p = &rgb[3 * (y * width + x)];
            yellow += p[0] > 170 && p[1] > 140 && p[2] < 90;
            blue += p[2] > 150 && p[0] < 130 && p[1] > 120;
        }
    }
    EXPECT_GT(blue, 250u);
    EXPECT_GT(blue, yellow) << "the kart races in its own yellow: the showroom's paint was not carried into the race";
}

// Single race with four players on the keyboard: players 2, 3 and 4 join
// with D, L and the keypad's 6, each taking the next free kart; all four
// confirm and the tracks come up.
TEST_F(GameRunTest, FourPlayersEachSeeAndConfirmTheirKartInTheShowroom) {
    EXPECT_EQ(Run(Keys(ToTheShowroom({{190, "D"},
                                      {195, "L"},
                                      {200, "NUMPAD6"},
                                      {230, "RETURN"},
                                      {232, "SPACE"},
                                      {234, "RMENU"},
                                      {236, "SUBTRACT"}})),
                  {}, 270),
              0)
        << Output();
    // Four views in a grid, each with its player above in the player's
    // colour and its kart's name below: Sunny (player 1), Blaze (2), Fern
    // (3) and Comet (4), each on its stand.
    EXPECT_TRUE(MatchesGolden(225, "showroom-four-players"));
    // All four confirmed: the tracks.
    EXPECT_TRUE(MatchesGolden(265, "showroom-four-players-on"));
}

// The taxi town's games: after the karts, the games of Riverside, each with
// its line; the time game's clocks, then its race on Riverside.
TEST_F(GameRunTest, TheTaxiTownGamesAreReachedFromTheMenus) {
    EXPECT_EQ(Run(Keys({{60, "RETURN"},
                        {90, "RETURN"},
                        {120, "RETURN"},
                        {139, "DOWN"},
                        {142, "DOWN"},
                        {145, "DOWN"},
                        {153, "RETURN"},
                        {180, "RETURN"},
                        {210, "DOWN"},
                        {240, "RETURN"},
                        {270, "RETURN"},
                        {330, "RETURN"}}),
                  {}, 520),
              0)
        << Output();
    // The game types with Taxi Town lit and its line.
    EXPECT_TRUE(MatchesGolden(150, "gametype-taxitown"));
    // Taxi Town's three games, Taxi Rounds lit, and what a taxi round is.
    EXPECT_TRUE(MatchesGolden(205, "gamemodes"));
    // The time game lit and its line.
    EXPECT_TRUE(MatchesGolden(235, "gamemodes-timegame"));
    // The time game's three clocks, 1:30 lit.
    EXPECT_TRUE(MatchesGolden(265, "timegame"));
    // The loading picture is Riverside from above, whole on black.
    EXPECT_TRUE(MatchesGolden(300, "loading-riverside"));
    // The race on Riverside with the time game's clock counting down, under
    // the one-view race's bloom: a paler sky, glowing lights and kerbs.
    EXPECT_TRUE(MatchesGolden(515, "timegame-race"));
}

// -Language chooses the texts of a translation the sample ships.
TEST_F(GameRunTest, TheMenusShowTheTextsOfTheChosenLanguage) {
    // German: the main menu, then Options and Controls.
    EXPECT_EQ(Run(Keys({{58, "DOWN"}, {63, "RETURN"}, {88, "DOWN"}, {93, "RETURN"}}), {"-Language", "German"}, 170), 0)
        << Output();
    // "HAUPTMENÜ" over "Spielen" (lit), "Optionen", "Mitwirkende" and
    // "Beenden"; the help line "Auf und Ab wählen, Enter bestätigt, Esc
    // beendet das Spiel".
    EXPECT_TRUE(MatchesGolden(55, "main-german"));
    // "STEUERUNG", "Lenken" lit over "Gas geben", "Bremse, zurück" and
    // the other controls; over the controller in yellow "Tastatur: Links,
    // Rechts"; the pad's name "Spieler 1" in orange.
    EXPECT_TRUE(MatchesGolden(165, "controlleroptions-german"));
    // Spanish: "MENÚ PRINCIPAL" over "Jugar", "Opciones", "Créditos" and
    // "Salir", and "Arriba y Abajo eligen, Intro selecciona, Esc sale del
    // juego".
    EXPECT_EQ(Run(Keys({}), {"-Language", "Spanish"}, 60), 0) << Output();
    EXPECT_TRUE(MatchesGolden(55, "main-spanish"));
}

// The cup's kart page in German: the tiles of the pads nobody holds ask to
// join in the player's language.
TEST_F(GameRunTest, TheKartPageAsksToJoinInThePlayersLanguage) {
    EXPECT_EQ(Run(Keys({{60, "RETURN"}, {90, "RETURN"}, {120, "RETURN"}, {150, "RETURN"}}), {"-Language", "German"},
                  190),
              0)
        << Output();
    // "WÄHLE DEIN KART" over the eight karts; player 1's red arrow over
    // Sunny and Sunny's yellow tile in the panel of "Spieler 1"; "DABEI" on
    // the tiles of players 2, 3 and 4; the help line in German.
    EXPECT_TRUE(MatchesGolden(185, "playerselect-german"));
}

}  // namespace
