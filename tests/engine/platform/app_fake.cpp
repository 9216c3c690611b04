/*
 * Installs at static initialisation, before main runs, a host with fixed window and screen values,
 * whose mouse buttons and pump count are globals shared with the tests.
 */
#include "engine/platform/app_fake.h"

#include "engine/core/host.h"

u32 g_fakeMouseButtons[2];
u32 g_fakeBlankWindowPumps = 0;

namespace {

const EngineHost kFakeHost{
    [] { return reinterpret_cast<HWND>(0x1000); },
    [] { return 640u; },
    [] { return 480u; },
    []() -> Frame* { return nullptr; },
    [](u32 button) { return button < 2 ? g_fakeMouseButtons[button] : 0u; },
    [] { ++g_fakeBlankWindowPumps; },
};

[[maybe_unused]] const bool g_hostSet = (Engine_SetHost(&kFakeHost), true);

}  // namespace
