#include "engine/draw/app_fake.h"

#include "app/appframe.h"

u32 g_fakeScreenWidth = 640;
u32 g_fakeScreenHeight = 480;
Frame* g_fakeRootFrame = nullptr;
void* g_fakeWindow = nullptr;

HWND App_GetWindow() { return static_cast<HWND>(g_fakeWindow); }
u32 App_GetScreenWidth() { return g_fakeScreenWidth; }
u32 App_GetScreenHeight() { return g_fakeScreenHeight; }
Frame* App_GetRootFrame() { return g_fakeRootFrame; }
