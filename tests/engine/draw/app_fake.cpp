#include "engine/draw/app_fake.h"

#include "app/appframe.h"
#include "app/engineflags.h"

u32 g_fakeScreenWidth = 640;
u32 g_fakeScreenHeight = 480;
Frame* g_fakeRootFrame = nullptr;
u32 g_fakeEngineFlags = 0;
void* g_fakeWindow = nullptr;

HWND App_GetWindow() { return static_cast<HWND>(g_fakeWindow); }
u32 App_GetScreenWidth() { return g_fakeScreenWidth; }
u32 App_GetScreenHeight() { return g_fakeScreenHeight; }
Frame* App_GetRootFrame() { return g_fakeRootFrame; }
u32 EngineFlags_Test(u32 bits) { return (g_fakeEngineFlags & bits) ? 1 : 0; }
