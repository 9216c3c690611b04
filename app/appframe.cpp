#include "app/appframe.h"

// PLACEHOLDER
void App_ResetFrameTimer() {}

// PLACEHOLDER: no window yet.
HWND App_GetWindow() { return nullptr; }

// PLACEHOLDER: the default screen size.
u32 App_GetScreenWidth() { return 640; }
u32 App_GetScreenHeight() { return 480; }

// PLACEHOLDER: no button seen.
u32 App_GetMouseButton(u32) { return 0; }
