#pragma once
// The program's entry point and the main window's procedure.
#include "os/win32/windef.h"

// Runs the program: one copy only, the window, the rendering core and the
// chosen device, the start-up list, the message loop with one frame per
// idle pass, the shutdown list. Returns the exit code.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

LRESULT CALLBACK App_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
