#pragma once
// The application frame: the application record, the main window, the screen
// size, the options read from the command line, the mouse buttons seen by
// the window procedure, the main loop's frame timing and the logo screen.
#include "base/types.h"
#include "os/win32/windef.h"

struct Frame;

constexpr u32 APP_LAUNCH_CHARS = 256;

struct AppRecord {
    HWND window;
    HINSTANCE instance;
    i32 showCommand;
    u32 fullScreen;  // the chosen video mode is a full-screen mode
    char launch[APP_LAUNCH_CHARS];  // the "-Launch" option
};

enum : u32 {
    APP_LANGUAGE_ENGLISH = 0,
    APP_LANGUAGE_GERMAN = 2,
    APP_LANGUAGE_FRENCH = 3,
    APP_LANGUAGE_SPANISH = 4,
    APP_LANGUAGE_ITALIAN = 5,
};

AppRecord* App_GetRecord();
HWND App_GetWindow();
u32 App_GetScreenWidth();
u32 App_GetScreenHeight();
void App_SetScreenSize(u32 width, u32 height);
// The engine's root frame: cameras, lights and mesh instances hang under it.
Frame* App_GetRootFrame();
u32 App_IsPal();
// The language word: App_GetLanguage (engine/core/language.h).
// 1 while the button (0 left, 1 right) is down in the main window.
u32 App_GetMouseButton(u32 button);

// Milliseconds of the multimedia timer at its finest period.
u32 Time_GetMilliseconds();
// Makes the next frame measure its time from its own end.
void App_ResetFrameTimer();

// Ends the program at once with exit code 0 (the advertising client is
// stopped first when it runs); no shutdown list runs.
[[noreturn]] void App_Quit();

// Disables (0) or enables the keys that switch away from the program:
// Control+Escape, Alt+Tab, Alt+Escape and the Windows keys.
void App_EnableSystemKeys(u32 enable);

// A full-screen logo for at least 0.25 s, faded in (and out with fadeOut);
// Enter or a pad's face button skips it when skippable, Escape skips it and
// every later skippable logo.
void App_ShowLogo(const char* name, f32 seconds, u32 fadeOut, u32 skippable);
