/*
 * Checks window geometry, classes, handles and the messages that creation, showing, minimising and
 * resizing send. Most tests do one step, then compare what the recording procedure logged with an
 * exact list, so the order of messages counts as much as their content. Take empties the log, and
 * a call whose result is ignored discards messages from the preparation. Sizes passed to creation
 * are outer sizes, from which the style's frame is taken to get the client area.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "os/win32/errors.h"
#include "os/win32/window.h"
#include "os/win32/window_internal.h"
#include "recording_window.h"

using WindowTest = RecordingWindowTest;
using Messages = std::vector<std::pair<UINT, WPARAM>>;

TEST(AdjustWindowRect, AddsTheFrameOfEachStyle) {
    // A caption style has a frame of 3 on each side and a title bar of 19, so the top is -22; a
    // menu adds 19 more, giving -41. The overlapped style has a frame of 4, hence -23. A plain
    // border takes 1, and the client edge adds 2 to it.
    struct Case {
        DWORD style;
        DWORD exStyle;
        BOOL menu;
        RECT expected;
    } cases[] = {
        {WS_POPUP, 0, FALSE, {0, 0, 640, 480}},
        {WS_POPUP | WS_CAPTION, 0, FALSE, {-3, -22, 643, 483}},
        {WS_POPUP | WS_CAPTION, 0, TRUE, {-3, -41, 643, 483}},
        {WS_OVERLAPPEDWINDOW, 0, FALSE, {-4, -23, 644, 484}},
        {WS_POPUP | WS_BORDER, 0, FALSE, {-1, -1, 641, 481}},
        {WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, FALSE, {-3, -3, 643, 483}},
    };
    for (const Case& c : cases) {
        RECT r{0, 0, 640, 480};
        ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, c.menu, c.exStyle));
        EXPECT_EQ(r.left, c.expected.left) << std::hex << c.style;
        EXPECT_EQ(r.top, c.expected.top) << std::hex << c.style;
        EXPECT_EQ(r.right, c.expected.right) << std::hex << c.style;
        EXPECT_EQ(r.bottom, c.expected.bottom) << std::hex << c.style;
    }
}

TEST_F(WindowTest, AnAdjustedOuterSizeGivesTheWantedClientArea) {
    RECT r{0, 0, 1024, 768};
    AdjustWindowRect(&r, WS_POPUP | WS_CAPTION, FALSE);
    // The adjusted rectangle is {-3, -22, 1027, 771}, so the window is created 1030 wide and 793
    // high.
    HWND hwnd = Create(WS_POPUP | WS_CAPTION, r.right - r.left, r.bottom - r.top);
    ASSERT_NE(hwnd, nullptr);
    RECT client{}, outer{};
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    ASSERT_TRUE(GetWindowRect(hwnd, &outer));
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 768);
    EXPECT_EQ(outer.right - outer.left, r.right - r.left);
    EXPECT_EQ(outer.bottom - outer.top, r.bottom - r.top);
    EXPECT_EQ(GetMenu(hwnd), nullptr);
}

TEST_F(WindowTest, ClassesAreUniqueWithoutRegardToCaseAndOutliveNoWindow) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    // Differs from the fixture's class name in case only, and must count as the same name.
    wc.lpszClassName = "recordingCLASS";
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    HWND hwnd = Create(WS_POPUP);
    ASSERT_NE(hwnd, nullptr);
    // Refused while the window above exists; TearDown destroys it and unregisters the class
    // afterwards.
    EXPECT_FALSE(UnregisterClassA("RecordingClass", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));

    EXPECT_EQ(CreateWindowA("NoSuchClass", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
}

TEST_F(WindowTest, CreationSendsCreateAndMinusOneCancelsIt) {
    HWND hwnd = Create(WS_POPUP | WS_CAPTION, 300, 200);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_EQ(s_log.size(), 1u);
    EXPECT_EQ(s_log[0].message, static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(s_created.cx, 300);
    EXPECT_EQ(s_created.cy, 200);
    EXPECT_EQ(s_created.style, static_cast<LONG>(WS_POPUP | WS_CAPTION));
    s_log.clear();

    // A failed creation still sends WM_DESTROY, and the procedure answers that by posting a quit.
    // That is why WM_QUIT waits in the queue although no handle came back.
    s_createResult = -1;
    EXPECT_EQ(Create(WS_POPUP), nullptr);
    EXPECT_EQ(Take(), (Messages{{WM_CREATE, 0}, {WM_DESTROY, 0}}));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

TEST_F(WindowTest, ShowingActivatesTheWindowAndTheProgram) {
    HWND hwnd = Create(WS_POPUP | WS_CAPTION);
    Take();
    // ShowWindow returns whether the window was visible before the call, not whether it succeeded:
    // FALSE here, TRUE for the two calls below.
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWNORMAL));
    EXPECT_EQ(Take(), (Messages{{WM_SHOWWINDOW, TRUE}, {WM_ACTIVATEAPP, TRUE}, {WM_ACTIVATE, WA_ACTIVE},
                                {WM_SETFOCUS, 0}}));
    EXPECT_TRUE(GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(GetForegroundWindow(), hwnd);
    EXPECT_TRUE(UpdateWindow(hwnd));

    EXPECT_TRUE(ShowWindow(hwnd, SW_SHOW));  // already visible and active
    EXPECT_TRUE(Take().empty());

    EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
    // Activation told the program first and the window second; hiding reverses that order.
    EXPECT_EQ(Take(), (Messages{{WM_SHOWWINDOW, FALSE}, {WM_ACTIVATE, WA_INACTIVE}, {WM_ACTIVATEAPP, FALSE},
                                {WM_KILLFOCUS, 0}}));
    EXPECT_FALSE(GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE);
}

TEST_F(WindowTest, AVisibleStyleShowsTheWindowAtCreation) {
    HWND hwnd = Create(WS_POPUP | WS_VISIBLE, 50, 50, WS_EX_TOPMOST);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(Take(), (Messages{{WM_CREATE, 0}, {WM_SHOWWINDOW, TRUE}, {WM_ACTIVATEAPP, TRUE},
                                {WM_ACTIVATE, WA_ACTIVE}, {WM_SETFOCUS, 0}}));
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_EXSTYLE), WS_EX_TOPMOST);
}

TEST_F(WindowTest, AMinimisedWindowHasNoClientAreaAndSaysSoWhenDeactivated) {
    // Less the frame of 3 on each side and the title bar of 19, this leaves a client area of 200
    // by 100, which the restore below must bring back.
    HWND hwnd = Create(WS_POPUP | WS_CAPTION, 206, 125);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    Take();
    Os_InjectEvent(hwnd, WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    Os_InjectEvent(hwnd, WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    MSG msg;
    // FALSE because nothing is left in the queue for the caller: the messages expected below went
    // straight to the procedure.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // The high word of WM_ACTIVATE's wParam is nonzero for a minimised window, hence the 1 shifted
    // by 16.
    EXPECT_EQ(Take(), (Messages{{WM_SIZE, SIZE_MINIMIZED},
                                {WM_ACTIVATE, WA_INACTIVE | (1u << 16)},
                                {WM_ACTIVATEAPP, FALSE},
                                {WM_KILLFOCUS, 0}}));
    EXPECT_TRUE(IsIconic(hwnd));
    EXPECT_TRUE(GetWindowLongA(hwnd, GWL_STYLE) & WS_MINIMIZE);
    // Starts with ones, so that the zeros below must have been written by the call.
    RECT client{1, 1, 1, 1};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 0);
    EXPECT_EQ(client.bottom, 0);

    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_FALSE(IsIconic(hwnd));
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);
    const auto log = Take();
    ASSERT_FALSE(log.empty());
    // Only the first message is fixed here; any that follow it are left open.
    EXPECT_EQ(log[0], (std::pair<UINT, WPARAM>{WM_SIZE, SIZE_RESTORED}));
}

TEST_F(WindowTest, StyleChangesAndMovesReshapeTheClientArea) {
    HWND hwnd = Create(WS_POPUP | WS_CAPTION | WS_MAXIMIZE, 206, 125);
    // SetWindowLongA returns the previous value, so the result still holds WS_MAXIMIZE and only
    // the next read shows it gone.
    EXPECT_EQ(SetWindowLongA(hwnd, GWL_STYLE, GetWindowLongA(hwnd, GWL_STYLE) & ~WS_MAXIMIZE),
              static_cast<LONG>(WS_POPUP | WS_CAPTION | WS_MAXIMIZE));
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE), static_cast<LONG>(WS_POPUP | WS_CAPTION));

    // Full screen: the frame goes, the outer rectangle stays.
    SetWindowLongA(hwnd, GWL_STYLE, WS_POPUP);
    Take();
    // The flags make the call ignore the zero position and size. Only the frame is worked out
    // anew, and without one the client area fills the outer 206 by 125.
    ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED));
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 206);
    EXPECT_EQ(client.bottom, 125);

    ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, 320, 240, SWP_NOMOVE | SWP_NOZORDER));
    // The log was last emptied before the frame change, so both calls together may record just
    // this one WM_SIZE.
    EXPECT_EQ(Take(), (Messages{{WM_SIZE, SIZE_RESTORED}}));
    // A move alone records nothing. The right and bottom edges follow from the kept size: 40 + 320
    // = 360 and 30 + 240 = 270.
    ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    EXPECT_TRUE(Take().empty());
    RECT outer{};
    GetWindowRect(hwnd, &outer);
    EXPECT_EQ(outer.left, 40);
    EXPECT_EQ(outer.top, 30);
    EXPECT_EQ(outer.right, 360);
    EXPECT_EQ(outer.bottom, 270);

    EXPECT_EQ(GetWindowLongA(hwnd, 12345), 0);
    // Zero could also be a stored value, so the error code is what tells a bad index.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
}

TEST_F(WindowTest, ADestroyedHandleIsRefusedAndNeverReused) {
    HWND first = Create(WS_POPUP);
    ASSERT_TRUE(DestroyWindow(first));
    // Created only after the first is gone, when its handle value could be handed out again; a
    // stale handle would then reach the wrong window.
    HWND second = Create(WS_POPUP);
    EXPECT_NE(first, second);
    RECT r;
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(GetClientRect(first, &r));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(ShowWindow(first, SW_SHOW));
    EXPECT_FALSE(DestroyWindow(first));
    EXPECT_FALSE(PostMessageA(first, WM_USER, 0, 0));
}

TEST_F(WindowTest, MaxFramesClosesTheWindowAfterItsNthFrame) {
    HWND hwnd = Create(WS_POPUP);
    const unsigned pixels[4] = {};
    setenv("ORX_MAX_FRAMES", "3", 1);
    MSG msg;
    for (int frame = 1; frame <= 4; ++frame) {
        // Two pixels of four bytes make a row of 8 bytes.
        ASSERT_TRUE(Os_WindowPresent(hwnd, pixels, 8, 2, 2, OS_PIXELS_XRGB8888));
        const bool closed = PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
        // The fourth frame shows that the close request comes once, at the limit, and not again
        // for later frames.
        EXPECT_EQ(closed, frame == 3) << "frame " << frame;
        if (closed) {
            EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE));
        }
    }
    // The environment belongs to the whole process, so the limit is removed for the tests that
    // follow.
    unsetenv("ORX_MAX_FRAMES");
}
