/*
 * Keeps the application's globals and the game's hooks in two static objects and hands them out
 * through small functions. The engine gets a table of some of these functions during static
 * initialisation and calls back through it for the window, screen size, root frame and mouse
 * buttons. The millisecond clock and the immediate exit also live here.
 */
#include "app/appframe.h"

#include <cstdio>
#include <cstdlib>

#include "adclient/admanager.h"
#include "app/appstate.h"
#include "app/blankwindow.h"
#include "engine/core/engineflags.h"
#include "engine/core/host.h"
#include "os/win32/timer.h"

namespace {

AppGlobals g_app{};
AppGame g_game{};

}  // namespace

AppGlobals& App_Globals() { return g_app; }

void App_SetGame(const AppGame& game) { g_game = game; }
const AppGame& App_Game() { return g_game; }

AppRecord* App_GetRecord() { return &g_app.record; }
HWND App_GetWindow() { return g_app.record.window; }
u32 App_GetScreenWidth() { return g_app.screenWidth; }
u32 App_GetScreenHeight() { return g_app.screenHeight; }

void App_SetScreenSize(u32 width, u32 height) {
    g_app.screenWidth = width;
    g_app.screenHeight = height;
}

Frame* App_GetRootFrame() { return g_app.rootFrame; }
u32 App_IsPal() { return g_app.pal; }

u32 App_GetMouseButton(u32 button) {
    if (button == 0) return g_app.leftButton;
    if (button == 1) return g_app.rightButton;
    return 0;
}

namespace {

// The entries are matched by position, so their order must follow the members of EngineHost.
const EngineHost kEngineHost{App_GetWindow,      App_GetScreenWidth, App_GetScreenHeight, App_GetRootFrame,
                             App_GetMouseButton, BlankWindow_Pump};

// The engine asks the frame through its host from the program's start on,
// also in the programs that drive the engine without WinMain.
[[maybe_unused]] const bool g_hostSet = (Engine_SetHost(&kEngineHost), true);

}  // namespace

u32 Time_GetMilliseconds() {
    TIMECAPS caps{};
    timeGetDevCaps(&caps, sizeof(caps));
    // Each timeBeginPeriod needs a timeEndPeriod with the same value, or the raised timer
    // resolution stays in force.
    timeBeginPeriod(caps.wPeriodMin);
    const u32 now = timeGetTime();
    timeEndPeriod(caps.wPeriodMin);
    return now;
}

void App_ResetFrameTimer() { g_app.lastStamp = 0; }

void App_Quit() {
    if (EngineFlags_Test(ENGINEFLAG_DYNAMICCONTENT)) Ads_Shutdown();
    // _Exit runs no destructors or exit handlers and need not flush streams, so buffered output is
    // written first.
    std::fflush(nullptr);
    std::_Exit(0);
}

