/*
 * Registers, while static objects are initialised, a host whose callbacks read these globals at
 * every call, so a test changes the screen by assigning them.
 */
#include "engine/draw/app_fake.h"

#include "engine/core/host.h"

u32 g_fakeScreenWidth = 640;
u32 g_fakeScreenHeight = 480;
Frame* g_fakeRootFrame = nullptr;
void* g_fakeWindow = nullptr;

namespace {

const EngineHost kFakeHost{
    [] { return static_cast<HWND>(g_fakeWindow); },
    [] { return g_fakeScreenWidth; },
    [] { return g_fakeScreenHeight; },
    [] { return g_fakeRootFrame; },
    [](u32) { return 0u; },
    nullptr,
};

[[maybe_unused]] const bool g_hostSet = (Engine_SetHost(&kFakeHost), true);

}  // namespace
