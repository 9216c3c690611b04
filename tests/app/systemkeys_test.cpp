// The task-switch keys held back while the program runs.
#include <string>
#include <utility>
#include <vector>

#include "app/appframe.h"
#include "os/win32/recording_window.h"

namespace {

using SystemKeysTest = RecordingWindowTest;
using Keys = std::vector<std::pair<Uint32, SDL_Keycode>>;

// Only the type and the keycode are filled in. Modifier state stays zero, so a held Control or Alt
// shows only in the earlier events of the sequence.
SDL_Event Key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.keysym.sym = sym;
    return e;
}

TEST_F(SystemKeysTest, SwitchKeysAreSwallowedOnlyWhileDisabled) {
    constexpr Uint32 kDown = SDL_KEYDOWN, kUp = SDL_KEYUP;
    struct Case {
        const char* name;
        Keys keys;
        std::vector<WPARAM> held;  // keys reaching the window while disabled
    };
    // Left and right Alt both arrive as VK_MENU. In Alt+Escape the right Alt goes down, Escape
    // goes down and Alt comes up; with the keys disabled only the two Alt messages remain. Escape
    // or Tab without a modifier passes through.
    const Case cases[] = {
        {"Control+Escape", {{kDown, SDLK_LCTRL}, {kDown, SDLK_ESCAPE}, {kUp, SDLK_ESCAPE}, {kUp, SDLK_LCTRL}},
         {VK_CONTROL, VK_CONTROL}},
        {"Alt+Tab", {{kDown, SDLK_LALT}, {kDown, SDLK_TAB}, {kUp, SDLK_TAB}, {kUp, SDLK_LALT}}, {VK_MENU, VK_MENU}},
        {"Alt+Escape", {{kDown, SDLK_RALT}, {kDown, SDLK_ESCAPE}, {kUp, SDLK_RALT}}, {VK_MENU, VK_MENU}},
        {"Windows keys", {{kDown, SDLK_LGUI}, {kUp, SDLK_LGUI}, {kDown, SDLK_RGUI}}, {}},
        {"Escape and Tab alone", {{kDown, SDLK_ESCAPE}, {kUp, SDLK_ESCAPE}, {kDown, SDLK_TAB}},
         {VK_ESCAPE, VK_ESCAPE, VK_TAB}},
    };
    HWND hwnd = Create(WS_POPUP);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (u32 enable : {0u, 1u}) {
            App_EnableSystemKeys(enable);
            for (const auto& [type, sym] : c.keys) Os_InjectEvent(hwnd, Key(type, sym));
            MSG msg;
            std::vector<WPARAM> seen;
            // Alt combinations arrive as WM_SYSKEY messages, so the range has to reach up to
            // WM_SYSKEYUP. Draining the queue also keeps one pass from leaking into the next.
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                if (msg.message >= WM_KEYDOWN && msg.message <= WM_SYSKEYUP) seen.push_back(msg.wParam);
            if (enable) {
                EXPECT_EQ(seen.size(), c.keys.size());
            } else {
                EXPECT_EQ(seen, c.held);
            }
        }
    }
    // The switch outlives the test, so it is turned back on for later ones.
    App_EnableSystemKeys(1);
}

}  // namespace
