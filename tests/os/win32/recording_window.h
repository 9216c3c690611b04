/*
 * Gives window tests a fixture that registers the class, creates windows of it and logs what their
 * procedure receives. The procedure is a plain callback without a fixture pointer, so the log and
 * the values that steer it are static and shared by all windows. SetUp clears the log and resets
 * both steering values, and a test calls Take between steps to see only the messages of the latest
 * step.
 */
#pragma once
// A window class whose procedure records every message it gets, for the
// window and message-queue tests.
#include <gtest/gtest.h>

#include <vector>

#include "os/win32/eventhook.h"
#include "os/win32/message.h"
#include "os/win32/window.h"

struct Recorded {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class RecordingWindowTest : public ::testing::Test {
protected:
    static inline std::vector<Recorded> s_log;
    static inline int s_quitCode = 0;
    // What the procedure answers to WM_CREATE; a test sets it to -1 to make creation fail.
    static inline LRESULT s_createResult = 0;
    static inline CREATESTRUCTA s_created{};

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        s_log.push_back(Recorded{hwnd, message, wParam, lParam});
        if (message == WM_CREATE) {
            // Copied because the structure belongs to the creation call; the strings inside are
            // copied as pointers only.
            s_created = *reinterpret_cast<const CREATESTRUCTA*>(lParam);
            return s_createResult;
        }
        if (message == WM_DESTROY) {
            // Each destroyed window thus leaves a quit request behind, which a test or TearDown
            // has to remove.
            PostQuitMessage(s_quitCode);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

    void SetUp() override {
        s_log.clear();
        s_quitCode = 0;
        s_createResult = 0;
        WNDCLASSA wc{};
        wc.style = CS_BYTEALIGNWINDOW;
        wc.lpfnWndProc = Proc;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = "RecordingClass";
        ASSERT_NE(RegisterClassA(&wc), 0);
    }

    void TearDown() override {
        // Windows go first, since a class that still has windows cannot be unregistered. The loop
        // below then empties the queue, so that no WM_QUIT reaches the next test.
        for (HWND hwnd : m_windows)
            if (IsWindow(hwnd)) DestroyWindow(hwnd);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        EXPECT_TRUE(UnregisterClassA("RecordingClass", nullptr));
    }

    HWND Create(DWORD style, int width = 200, int height = 100, DWORD exStyle = 0) {
        HWND hwnd = CreateWindowExA(exStyle, "RecordingClass", "Test", style, CW_USEDEFAULT, CW_USEDEFAULT, width,
                                    height, nullptr, nullptr, nullptr, nullptr);
        if (hwnd) m_windows.push_back(hwnd);
        return hwnd;
    }

    // The messages recorded since the last call, as (message, wParam) pairs.
    std::vector<std::pair<UINT, WPARAM>> Take() {
        std::vector<std::pair<UINT, WPARAM>> out;
        for (const Recorded& r : s_log) out.emplace_back(r.message, r.wParam);
        s_log.clear();
        return out;
    }

    // Fields not set here stay zero, the window id among them; the tests name the target window
    // when they inject the event.
    static SDL_Event WindowEvent(Uint8 kind, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = kind;
        e.window.data1 = data1;
        e.window.data2 = data2;
        return e;
    }

    std::vector<HWND> m_windows;
};
