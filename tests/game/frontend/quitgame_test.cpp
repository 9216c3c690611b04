// The quit screen: Accept ends the program from either item; only the
// first opens the web page, and only when its address is a web address.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <vector>

#include "game/frontend/gamestate.h"
#include "menuscreen_fixture.h"

namespace {

using QuitGameTest = MenuScreenTest;

TEST_F(QuitGameTest, AcceptQuitsAndOpensNothingWithoutAWebAddress) {
    std::vector<FrontEndItem> items(2);
    for (FrontEndItem& item : items) item.link = -1;
    Screen(SCREEN_QUIT).items = items.data();
    Screen(SCREEN_QUIT).itemCount = 2;
    // Item 1 by Down; then item 0 by Up, whose address is missing from the
    // (empty) text table.
    for (const char* key : {"DOWN", "UP"}) {
        Game_SetNextProcess(NEXT_PROCESS_FRONTEND);
        Open(SCREEN_QUIT);
        Keys(Press(0, key) + Press(2, "RETURN"));
        for (int i = 0; i < 4; ++i) Frame();
        EXPECT_EQ(Screen(SCREEN_QUIT).focus, std::string(key) == "UP" ? 0 : 1) << key;
        EXPECT_EQ(Game_GetNextProcess(), NEXT_PROCESS_QUIT) << key;
        EXPECT_EQ(Context().updateResult, nullptr) << key;
        int status = 0;
        EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << key;  // no opener was started
    }
    Screen(SCREEN_QUIT).items = nullptr;
}

}  // namespace
