// Scripted activation and mouse buttons reach the foreground window as the
// system's messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "os/dinput/dinput.h"
#include "os/dinput/script_fixture.h"
#include "os/win32/message.h"
#include "os/win32/window.h"
#include "support/offscreen_video.h"

namespace {

// Filled by Record as messages are dispatched, and emptied by the test after each frame.
std::vector<std::pair<UINT, WPARAM>> g_seen;

LRESULT CALLBACK Record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Button messages carry key and button flags in wParam, so 0 is stored for them; for
    // WM_ACTIVATEAPP the value is kept because it tells gaining from losing activation.
    if (message == WM_ACTIVATEAPP || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
        message == WM_RBUTTONDOWN)
        g_seen.emplace_back(message, message == WM_ACTIVATEAPP ? wParam : 0);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Runs until the queue is empty, so the posted messages of a frame reach Record before the frame
// is compared.
void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

TEST(ScriptedWindow, ActivationAndButtonsBecomeMessages) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Record;
    wc.lpszClassName = "ScriptedInputWindow";
    ASSERT_NE(0, RegisterClassA(&wc));
    HWND hwnd = CreateWindowA("ScriptedInputWindow", "Test", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(nullptr, hwnd);
    ASSERT_EQ(hwnd, GetForegroundWindow());
    // Drops the messages caused by creating the window, which would otherwise be counted in the
    // first frame.
    Pump();
    g_seen.clear();
    {
        ScriptedInput script("1 mouse left 1\n1 mouse right 1\n2 mouse left 0\n3 window active 0\n4 window active 1\n");
        LPDIRECTINPUT7 di = nullptr;
        ASSERT_EQ(DI_OK, DirectInputCreateEx(nullptr, 0x0700, IID_IDirectInput7, reinterpret_cast<LPVOID*>(&di),
                                             nullptr));
        std::vector<std::vector<std::pair<UINT, WPARAM>>> perFrame;
        // The script has no lines for frame 0, so each pass advances first and perFrame[0] holds
        // frame 1.
        for (int frame = 1; frame <= 4; ++frame) {
            DInput_ScriptAdvanceFrame();
            Pump();
            perFrame.push_back(g_seen);
            g_seen.clear();
        }
        using V = std::vector<std::pair<UINT, WPARAM>>;
        EXPECT_EQ((V{{WM_LBUTTONDOWN, 0}, {WM_RBUTTONDOWN, 0}}), perFrame[0]);
        EXPECT_EQ((V{{WM_LBUTTONUP, 0}}), perFrame[1]);
        EXPECT_EQ((V{{WM_ACTIVATEAPP, FALSE}}), perFrame[2]);
        EXPECT_EQ((V{{WM_ACTIVATEAPP, TRUE}}), perFrame[3]);
        EXPECT_EQ(hwnd, GetForegroundWindow());
        di->Release();
    }
    // The window has to be gone before its class can be unregistered.
    DestroyWindow(hwnd);
    Pump();
    UnregisterClassA("ScriptedInputWindow", nullptr);
}

}  // namespace
