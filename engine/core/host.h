#pragma once
// What the engine needs of the application frame that runs it: the main
// window, the screen size, the root frame, the mouse buttons and the blank
// window's messages. The
// application fills the host in at start-up; until then (a tool, a test or a
// benchmark that runs the engine without the program) every answer is the
// neutral one: no window, a 0 x 0 screen, no root frame, no button down, no
// blank window.
#include "base/types.h"
#include "os/win32/windef.h"

struct Frame;

struct EngineHost {
    HWND (*window)();
    u32 (*screenWidth)();
    u32 (*screenHeight)();
    // The root frame: cameras, lights and mesh instances hang under it.
    Frame* (*rootFrame)();
    // 1 while the button (0 left, 1 right) is down in the main window.
    u32 (*mouseButton)(u32 button);
    // Dispatches the messages waiting for the blank window that covers the
    // desktop behind a full-screen picture (a loop that blocks the frame,
    // such as a movie's, keeps it painted); may be null.
    void (*pumpBlankWindow)();
};

// host must live as long as the engine runs; nullptr goes back to the
// neutral answers.
void Engine_SetHost(const EngineHost* host);

HWND Host_Window();
u32 Host_ScreenWidth();
u32 Host_ScreenHeight();
Frame* Host_RootFrame();
u32 Host_MouseButton(u32 button);
void Host_PumpBlankWindow();
