#include "engine/platform/app_fake.h"

#include "app/appframe.h"

u32 g_fakeMouseButtons[2];

HWND App_GetWindow() { return reinterpret_cast<HWND>(0x1000); }
u32 App_GetScreenWidth() { return 640; }
u32 App_GetScreenHeight() { return 480; }
u32 App_GetMouseButton(u32 button) { return button < 2 ? g_fakeMouseButtons[button] : 0; }
