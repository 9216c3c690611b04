// The podium after a cup: the intro plays until it ends or a player
// accepts, then the first three stand on their places until Accept goes to
// the main menu; without podium data the screen still leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/frontend/screens.h"
#include "menuscreen_fixture.h"

namespace {

// A scene of null items (name and x position each) and, when asked, a
// camera; its last frame is at 1 second.
std::string Scene(const std::vector<std::pair<std::string, int>>& nulls, bool camera) {
    std::string text = "LWSC\r\n1\r\n\r\nPreviewFirstFrame 0\r\nPreviewLastFrame 30\r\nFramesPerSecond 30\r\n\r\n";
    for (const auto& [name, x] : nulls) {
        text += "AddNullObject " + name + "\r\nShowObject 6 3\r\nObjectMotion (unnamed)\r\n  9\r\n  1\r\n  " +
                std::to_string(x) + " 0 0 0 0 0 1 1 1\r\n  0 0 0 0 0\r\nEndBehavior 1\r\n\r\n";
    }
    if (camera) {
        text += "ShowCamera 1 2\r\nCameraMotion (unnamed)\r\n  9\r\n  1\r\n  0 2 -8 0 10 0 1 1 1\r\n  0 0 0 0 0\r\n"
                "EndBehavior 1\r\nZoomFactor 3.2\r\n\r\n";
    }
    return text;
}

class PodiumTest : public MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        Config("GameData.cfg", "GameData\n    Misc\n        UsePodium = TRUE\n");
        GameData_Load();
        RawFile("Podium/Master.lws", Scene({{"1st_NULL", 0}, {"2nd_NULL", -2}, {"3rd_NULL", 2}}, true));
        RawFile("Podium/Intro.lws", Scene({{"Sweep", 0}}, true));
        RawFile("Podium/Kart.lws", Scene({{"Kart", 0}}, false));
        RaceSetup_SetShowPodium(1);
        for (u32 place = 0; place < 3; ++place) RaceSetup_SetPodiumSlot(place, place + 4);
    }
    void TearDown() override {
        Podium_Free(nullptr);
        MenuScreenTest::TearDown();
    }
    // The podium file with its master scene and, when asked, the intro.
    void PodiumConfig(bool intro) {
        std::string text = "Podium\n    MasterScene = Podium\\Master.lws\n";
        if (intro) text += "    PodiumIntroScene = Podium\\Intro.lws\n";
        for (const char* place : {"1st", "2nd", "3rd"})
            for (int n = 1; n <= 8; ++n) text += std::string("    Character") + place + std::to_string(n) + " = Podium\\Kart.lws\n";
        Config("Configs/Podium.cfg", text);
    }
    void Load() {
        Podium_Load(nullptr);
        Open(SCREEN_PODIUM);
    }
    // The front end's scene root holds one set: the intro's or the podium's.
    u32 SetsShown() {
        u32 n = 0;
        for (FrameNode* child = Context().cameraFrame->firstChild; child; child = child->nextSibling) n += child != Context().cameraChild;
        return n;
    }
};

TEST_F(PodiumTest, AcceptSkipsTheIntroThenASecondAcceptGoesToTheMainMenu) {
    PodiumConfig(true);
    Load();
    Keys(Press(2, "RETURN") + Press(6, "RETURN"));
    EXPECT_EQ(RaceSetup_GetShowPodium(), 0u);
    EXPECT_EQ(SetsShown(), 1u);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(Context().nextScreen, SCREEN_PODIUM);  // the first Accept only ended the intro
    EXPECT_EQ(SetsShown(), 1u);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(Context().currentScreen, SCREEN_MAIN);
    EXPECT_EQ(SetsShown(), 0u);
}

TEST_F(PodiumTest, TheIntroEndsByItselfAndWithoutOneThePodiumShowsAtOnce) {
    for (bool intro : {true, false}) {
        PodiumConfig(intro);
        Load();
        // One second of intro, then the podium: Accept now goes to Main.
        Keys(Press(intro ? 21 : 1, "RETURN"));
        for (int i = 0; i < (intro ? 24 : 4); ++i) Frame();
        EXPECT_EQ(Context().currentScreen, SCREEN_MAIN) << intro;
        Podium_Free(nullptr);
    }
}

TEST_F(PodiumTest, WithoutPodiumDataAcceptStillGoesToTheMainMenu) {
    const struct {
        const char* name;
        bool usePodium, showPodium, config;
    } cases[] = {
        {"podium off", false, true, true},
        {"after a single race", true, false, true},
        {"no podium file", true, true, false},
    };
    for (const auto& c : cases) {
        Config("GameData.cfg", std::string("GameData\n    Misc\n        UsePodium = ") + (c.usePodium ? "TRUE" : "FALSE") + "\n");
        GameData_Load();
        RaceSetup_SetShowPodium(c.showPodium ? 1 : 0);
        if (c.config) PodiumConfig(true);
        else std::filesystem::remove_all("Data/Cache");
        Load();
        EXPECT_EQ(SetsShown(), 0u) << c.name;
        Keys(Press(1, "RETURN"));
        for (int i = 0; i < 4; ++i) Frame();
        EXPECT_EQ(Context().currentScreen, SCREEN_MAIN) << c.name;
        Podium_Free(nullptr);
    }
}

}  // namespace
