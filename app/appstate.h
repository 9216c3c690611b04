#pragma once
// The application frame's globals, shared by its modules.
#include "app/appframe.h"
#include "app/game.h"

constexpr u32 APP_FRAME_RING = 16;

struct AppGlobals {
    const char* name;
    AppRecord record;
    u32 screenWidth;
    u32 screenHeight;
    u32 quit;  // set when the process manager has no process left
    u32 active;  // the main window is active
    u32 leftButton;
    u32 rightButton;
    u32 pal;
    Frame* rootFrame;
    u32 lastStamp;  // ms; 0 means not measured yet
    f32 frameTime;
    f32 averageFrameTime;  // the time step handed to every per-frame update
    f32 ring[APP_FRAME_RING];
    u32 ringIndex;
    u32 logoSkip;  // a logo was left with Escape: later skippable logos are skipped
};

AppGlobals& App_Globals();
// The game's hooks; WinMain's fresh globals leave them as they were handed over.
const AppGame& App_Game();
