/*
 * Feeds SDL events and posted messages to windows and checks what the program's message loop and
 * window procedure see. Injected input is queued and read by RunLoop, while activation goes
 * straight to the window procedure. That procedure's log is s_log; Take hands its entries over as
 * pairs of message and wParam. Tests call Take or clear the log first, so that messages from
 * creating and showing windows don't mix with those under test.
 */
#include <gtest/gtest.h>

#include "os/win32/errors.h"
#include "recording_window.h"

using MessageTest = RecordingWindowTest;
using Messages = std::vector<std::pair<UINT, WPARAM>>;

namespace {

SDL_Event Button(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// The main loop of the program: the messages it reads, in order.
std::vector<MSG> RunLoop(int maxMessages = 50) {
    std::vector<MSG> seen;
    MSG msg;
    // The limit keeps a queue that is constantly refilled from hanging the test.
    while (maxMessages-- > 0 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        seen.push_back(msg);
        // WM_QUIT is kept in the result but ends the loop before it is dispatched.
        if (msg.message == WM_QUIT) break;
        // This queues the character for a key press so that it is read next, ahead of keys
        // injected earlier.
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return seen;
}

}  // namespace

TEST_F(MessageTest, FocusChangesActivateAndDeactivateInTheSystemsOrder) {
    HWND hwnd = Create(WS_POPUP | WS_CAPTION);
    Take();
    Os_InjectEvent(hwnd, WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    // The window is active already, so a second gain must add no messages.
    Os_InjectEvent(hwnd, WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    Os_InjectEvent(hwnd, WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_TRUE(RunLoop().empty());  // activation is sent, not posted
    EXPECT_EQ(Take(), (Messages{{WM_ACTIVATEAPP, TRUE},
                                {WM_ACTIVATE, WA_ACTIVE},
                                {WM_SETFOCUS, 0},
                                {WM_ACTIVATE, WA_INACTIVE},
                                {WM_ACTIVATEAPP, FALSE},
                                {WM_KILLFOCUS, 0}}));
}

TEST_F(MessageTest, AnotherWindowTakingTheFocusKeepsTheProgramActive) {
    HWND first = Create(WS_POPUP);
    HWND second = Create(WS_POPUP);
    ShowWindow(first, SW_SHOW);
    s_log.clear();
    ShowWindow(second, SW_SHOW);
    // There is no WM_ACTIVATEAPP among the five, as the focus stays within the program. The old
    // window is deactivated before the new one is activated.
    ASSERT_EQ(s_log.size(), 5u);
    EXPECT_EQ(s_log[0].message, static_cast<UINT>(WM_SHOWWINDOW));
    EXPECT_EQ(s_log[1].hwnd, first);
    EXPECT_EQ(s_log[1].message, static_cast<UINT>(WM_ACTIVATE));
    EXPECT_EQ(s_log[1].wParam, static_cast<WPARAM>(WA_INACTIVE));
    EXPECT_EQ(s_log[2].message, static_cast<UINT>(WM_KILLFOCUS));
    EXPECT_EQ(s_log[3].hwnd, second);
    EXPECT_EQ(s_log[3].message, static_cast<UINT>(WM_ACTIVATE));
    // The lParam names the window that gave up the activation.
    EXPECT_EQ(s_log[3].lParam, reinterpret_cast<LPARAM>(first));
    EXPECT_EQ(s_log[4].message, static_cast<UINT>(WM_SETFOCUS));
}

// The wParam holds the buttons down after the event. Pressing left and then right gives both
// flags, and releasing left leaves just the right one, so the state must carry over from event to
// event.
TEST_F(MessageTest, MouseButtonsArePostedWithPositionAndButtonState) {
    HWND hwnd = Create(WS_POPUP);
    Os_InjectEvent(hwnd, Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20));
    Os_InjectEvent(hwnd, Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 11, 21));
    Os_InjectEvent(hwnd, Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 12, 22));
    Os_InjectEvent(hwnd, Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 13, 23));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 5;
    motion.motion.y = 6;
    Os_InjectEvent(hwnd, motion);
    // Drops what creating the window logged, so that the last count covers the dispatched messages
    // alone.
    Take();
    const std::vector<MSG> seen = RunLoop();
    struct {
        UINT message;
        WPARAM keys;
        int x, y;
    } expected[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON, 10, 20},
        {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 11, 21},
        {WM_LBUTTONUP, MK_RBUTTON, 12, 22},
        {WM_RBUTTONUP, 0, 13, 23},
        {WM_MOUSEMOVE, 0, 5, 6},
    };
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].hwnd, hwnd);
        EXPECT_EQ(seen[i].message, expected[i].message) << i;
        EXPECT_EQ(seen[i].wParam, expected[i].keys) << i;
        EXPECT_EQ(LOWORD(seen[i].lParam), expected[i].x) << i;
        EXPECT_EQ(HIWORD(seen[i].lParam), expected[i].y) << i;
    }
    // Dispatching handed each one to the window procedure.
    EXPECT_EQ(Take().size(), std::size(expected));
}

// In the lParam, the low bits are a repeat count of 1, bit 29 says Alt is held, bit 30 that the
// key was down before, and bit 31 that it is released. So 3 << 30 marks a key up. While Alt is
// down, Tab comes as a system key with a system character. Alt's own release no longer has bit 29,
// and Escape after it is an ordinary key again.
TEST_F(MessageTest, KeysBecomeVirtualKeyMessagesAndCharacters) {
    HWND hwnd = Create(WS_POPUP);
    Os_InjectEvent(hwnd, Key(SDL_KEYDOWN, SDLK_a));
    Os_InjectEvent(hwnd, Key(SDL_KEYDOWN, SDLK_a, true));
    Os_InjectEvent(hwnd, Key(SDL_KEYUP, SDLK_a));
    Os_InjectEvent(hwnd, Key(SDL_KEYDOWN, SDLK_LALT));
    Os_InjectEvent(hwnd, Key(SDL_KEYDOWN, SDLK_TAB));
    Os_InjectEvent(hwnd, Key(SDL_KEYUP, SDLK_TAB));
    Os_InjectEvent(hwnd, Key(SDL_KEYUP, SDLK_LALT));
    Os_InjectEvent(hwnd, Key(SDL_KEYDOWN, SDLK_ESCAPE));
    Os_InjectEvent(hwnd, Key(SDL_KEYUP, SDLK_ESCAPE));
    const std::vector<MSG> seen = RunLoop();
    struct {
        UINT message;
        WPARAM key;
        LPARAM lParam;
    } expected[] = {
        {WM_KEYDOWN, 'A', 1},
        {WM_CHAR, 'a', 1},
        {WM_KEYDOWN, 'A', 1 | (1L << 30)},
        {WM_CHAR, 'a', 1 | (1L << 30)},
        {WM_KEYUP, 'A', 1 | (3L << 30)},
        {WM_SYSKEYDOWN, VK_MENU, 1 | (1L << 29)},
        {WM_SYSKEYDOWN, VK_TAB, 1 | (1L << 29)},
        {WM_SYSCHAR, VK_TAB, 1 | (1L << 29)},
        {WM_SYSKEYUP, VK_TAB, 1 | (1L << 29) | (3L << 30)},
        {WM_SYSKEYUP, VK_MENU, 1 | (3L << 30)},
        {WM_KEYDOWN, VK_ESCAPE, 1},
        {WM_CHAR, VK_ESCAPE, 1},
        {WM_KEYUP, VK_ESCAPE, 1 | (3L << 30)},
    };
    // Must stop the test on a mismatch, since the loop indexes expected by the size of seen.
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].message, expected[i].message) << i;
        EXPECT_EQ(seen[i].wParam, expected[i].key) << i;
        EXPECT_EQ(seen[i].lParam, expected[i].lParam) << i;
    }
}

TEST_F(MessageTest, ClosingDestroysTheWindowAndThenQuits) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Closing the window and SDL's request to quit must lead to the same messages.
    for (const SDL_Event& close : {WindowEvent(SDL_WINDOWEVENT_CLOSE), quit}) {
        HWND hwnd = Create(WS_POPUP | WS_CAPTION);
        // Shown and thus active, so closing has to deactivate it before WM_DESTROY.
        ShowWindow(hwnd, SW_SHOWNORMAL);
        // The code the window procedure should pass on to WM_QUIT, checked below as its wParam.
        s_quitCode = 7;
        Take();
        Os_InjectEvent(hwnd, close);
        const std::vector<MSG> seen = RunLoop();
        ASSERT_EQ(seen.size(), 2u) << close.type;
        EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_CLOSE));
        EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_QUIT));
        EXPECT_EQ(seen[1].wParam, 7u);
        EXPECT_EQ(Take(), (Messages{{WM_CLOSE, 0},
                                    {WM_ACTIVATE, WA_INACTIVE},
                                    {WM_ACTIVATEAPP, FALSE},
                                    {WM_KILLFOCUS, 0},
                                    {WM_DESTROY, 0}}));
        EXPECT_FALSE(IsWindow(hwnd));
        MSG msg;
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // WM_QUIT comes once
    }
}

TEST_F(MessageTest, FiltersSelectByWindowAndRange) {
    HWND a = Create(WS_POPUP);
    HWND b = Create(WS_POPUP);
    ASSERT_TRUE(PostMessageA(a, WM_USER + 1, 1, 0));
    ASSERT_TRUE(PostMessageA(b, WM_USER + 2, 2, 0));
    ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 3, 3, 0));
    PostQuitMessage(4);
    MSG msg;
    // Peeking without removing leaves the message first in line.
    ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_NOREMOVE));
    // Still there for the next call, which removes it; a third finds nothing for b.
    EXPECT_EQ(msg.wParam, 2u);
    ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_FALSE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));  // neither thread messages nor WM_QUIT
    // A window value of -1 selects messages posted to no window, so the earlier one for a is
    // passed over.
    ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, a);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));  // WM_QUIT passes any range
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 4u);
    // The queue is empty by now, so the call must return without waiting for a message.
    EXPECT_TRUE(WaitMessage());
}

TEST_F(MessageTest, MessagesOfADestroyedWindowAreDropped) {
    HWND a = Create(WS_POPUP);
    HWND b = Create(WS_POPUP);
    PostMessageA(a, WM_USER, 1, 0);
    PostMessageA(b, WM_USER, 2, 0);
    s_log.clear();
    // No quit here: the class procedure posts one on WM_DESTROY.
    DestroyWindow(a);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // The message for a was posted first, so it would come out here had it stayed in the queue.
    EXPECT_EQ(msg.hwnd, b);
    // Sending to the destroyed window returns 0 and sets an error, so the old handle reaches no
    // window procedure.
    EXPECT_EQ(SendMessageA(a, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}
