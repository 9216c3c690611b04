/*
 * Forwards each question to the registered host, or gives a neutral answer without one; the
 * pointer is borrowed, not copied.
 */
#include "engine/core/host.h"

namespace {

constinit const EngineHost* g_host = nullptr;

}  // namespace

void Engine_SetHost(const EngineHost* host) { g_host = host; }

HWND Host_Window() { return g_host ? g_host->window() : nullptr; }
u32 Host_ScreenWidth() { return g_host ? g_host->screenWidth() : 0; }
u32 Host_ScreenHeight() { return g_host ? g_host->screenHeight() : 0; }
Frame* Host_RootFrame() { return g_host ? g_host->rootFrame() : nullptr; }
u32 Host_MouseButton(u32 button) { return g_host ? g_host->mouseButton(button) : 0; }
void Host_PumpBlankWindow() {
    // Only this entry may be null; the others are called untested.
    if (g_host && g_host->pumpBlankWindow) g_host->pumpBlankWindow();
}
