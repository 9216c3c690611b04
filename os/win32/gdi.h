#pragma once
// The screen's device context, for the one thing asked of it: its size.
#include "os/win32/windef.h"

#define HORZRES 8
#define VERTRES 10

// The screen's context for GetDC(NULL); windows share it.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
// HORZRES and VERTRES: the desktop's size in pixels; 0 for other indices.
int GetDeviceCaps(HDC dc, int index);
