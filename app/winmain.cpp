/*
 * Carries the program from the single-copy check to its exit code. WinMain resets the shared
 * globals, reads the command line, creates the window, starts the rendering core and then the
 * modules, and shuts them down in the opposite order. Its loop runs a frame only when no message
 * is waiting and the window is active. The window procedure steers that loop through the globals
 * and through the quit message it posts when the window is destroyed.
 */
#include "app/winmain.h"

#include <cstdio>

#include "app/appstate.h"
#include "app/blankwindow.h"
#include "app/enginestart.h"
#include "app/framestep.h"
#include "app/modules.h"
#include "base/format.h"
#include "engine/core/cmdline.h"
#include "engine/core/language.h"
#include "engine/core/strparse.h"
#include "engine/platform/dinputdev.h"
#include "os/win32/errors.h"
#include "os/win32/handle.h"
#include "os/win32/message.h"
#include "os/win32/mutex.h"
#include "os/win32/window.h"
#include "renderlib/tool/2d/font2d.h"

namespace {

constexpr const char* kClassName = "ORXAppClass";
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION;

struct LanguageName {
    const char* name;
    u32 language;
};

// English has no entry, being what ReadOptions falls back to.
constexpr LanguageName kLanguages[] = {
    {"German", APP_LANGUAGE_GERMAN},
    {"French", APP_LANGUAGE_FRENCH},
    {"Spanish", APP_LANGUAGE_SPANISH},
    {"Italian", APP_LANGUAGE_ITALIAN},
};

void ReadOptions(AppGlobals& app) {
    u32 count = 0;
    char** tokens = CmdLine_GetTokens(&count);
    CmdLine_GetFlags(count, tokens, 1, "PAL", &app.pal, nullptr);
    char* language = nullptr;
    CmdLine_GetStrings(count, tokens, 1, "Language", &language, nullptr);
    // Stays English when the option is absent or names no listed language.
    u32 word = APP_LANGUAGE_ENGLISH;
    for (const LanguageName& l : kLanguages)
        if (language && Str_EqualNoCase(language, l.name)) word = l.language;
    App_SetLanguage(word);
    char* launch = nullptr;
    CmdLine_GetStrings(count, tokens, 1, "Launch", &launch, nullptr);
    // Printed through "%s" so that a percent sign in the option is not taken as a format.
    if (launch) Fmt_Print(app.record.launch, sizeof(app.record.launch), "%s", launch);
}

HWND CreateMainWindow(AppGlobals& app, HINSTANCE instance) {
    u32 count = 0;
    char** tokens = CmdLine_GetTokens(&count);
    // WinMain has set 640 x 480 before this, the size used when the command line names none.
    i32 width = static_cast<i32>(app.screenWidth), height = static_cast<i32>(app.screenHeight);
    CmdLine_GetInts(count, tokens, 0, "Width", &width, "Height", &height, nullptr);
    app.screenWidth = static_cast<u32>(width);
    app.screenHeight = static_cast<u32>(height);
    // The chosen size is that of the client area, and AdjustWindowRect grows the rectangle on each
    // side. Should left become -3 and right 643, the window is 646 wide, which is why the width is
    // right minus left.
    RECT outer{0, 0, width, height};
    AdjustWindowRect(&outer, kWindowStyle, FALSE);
    return CreateWindowA(kClassName, app.name, kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left,
                         outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
}

// Everything this run made is gone when the program ends; a run inside a
// longer-lived process gives it back here, messages left for the closed
// window included.
void Release(HWND window, HINSTANCE instance, HANDLE mutex) {
    // The window may be gone already if the user closed it. Destroying it here runs WM_DESTROY,
    // which posts a quit message; the loop below takes that out, or it would end the next message
    // loop on this thread.
    if (window && IsWindow(window)) DestroyWindow(window);
    MSG left;
    while (PeekMessageA(&left, nullptr, 0, 0, PM_REMOVE)) {
    }
    // Comes after the window's end, since a class cannot be unregistered while a window of it
    // exists.
    UnregisterClassA(kClassName, instance);
    if (mutex) CloseHandle(mutex);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    char mutexName[32];
    Fmt_Print(mutexName, sizeof(mutexName), "%s", "ORX Mutex");
    HANDLE mutex = CreateMutexA(nullptr, TRUE, mutexName);
    // Must be read straight after CreateMutexA, before another call changes it. When the name
    // exists the call still returns a handle, so the null test alone would not show a second copy.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // The documented rule ends a second copy at once and quietly; here it
        // says why and fails, so that a person or a script that started it
        // is not left with a program that did nothing.
        if (mutex) CloseHandle(mutex);
        std::fprintf(stderr, "orx: the game is already running for this user; only one copy can run at a time\n");
        return 1;
    }

    AppGlobals& app = App_Globals();
    // Wipes what an earlier run in the same process left, the quit flag included. It must precede
    // ReadOptions, which writes into these globals.
    app = AppGlobals{};
    app.name = "VeZUVO Application";
    app.active = 1;
    app.screenWidth = 640;
    app.screenHeight = 480;

    CmdLine_Set(commandLine ? commandLine : "");
    ReadOptions(app);

    WNDCLASSA windowClass{};
    windowClass.style = CS_BYTEALIGNWINDOW;
    windowClass.lpfnWndProc = App_WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassA(&windowClass)) {
        Release(nullptr, instance, mutex);
        return 0;
    }

    HWND window = CreateMainWindow(app, instance);
    // Filled in before Engine_Start and App_EnableSystemKeys; the latter takes the instance from
    // this record for its hook.
    app.record.window = window;
    app.record.showCommand = showCommand;
    app.record.instance = instance;
    if (!window) {
        Release(nullptr, instance, mutex);
        return 0;
    }

    Font2dSetFreeListCreateParams(8, 8);
    if (!Engine_Start(window)) {
        BlankWindow_Destroy();
        Release(window, instance, mutex);
        return 0;
    }
    BlankWindow_Destroy();
    // Held back from here until WM_DESTROY gives the keys back.
    App_EnableSystemKeys(0);
    if (app.record.fullScreen) {
        // Full screen drops the caption. A changed style shows only after SWP_FRAMECHANGED; the
        // other flags keep position, size and order.
        SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP));
        SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
    ShowWindow(window, showCommand);
    UpdateWindow(window);

    App_StartupModules();

    MSG msg{};
    bool quitMessage = false;
    while (!app.quit) {
        // Takes one message a pass, so waiting messages are handled before the next frame runs.
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quitMessage = true;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else if (app.active) {
            App_Frame();
        } else {
            // Sleeps until a message arrives instead of spinning while inactive; the activation
            // message wakes it.
            WaitMessage();
        }
    }

    App_ShutdownModules();
    Engine_Stop();
    Release(window, instance, mutex);
    // Leaving through the process manager is a normal end.
    return quitMessage ? static_cast<int>(msg.wParam) : 0;
}

LRESULT CALLBACK App_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    AppGlobals& app = App_Globals();
    switch (message) {
        case WM_DESTROY:
            // Frees the cursor from any rectangle it was confined to.
            ClipCursor(nullptr);
            PostQuitMessage(0);
            App_EnableSystemKeys(1);
            return 0;
        case WM_SIZE:
        case WM_KEYDOWN:
        case WM_KEYUP:
        // Kept from DefWindowProcA, which would open the window menu on Alt or F10 and close the
        // window on Alt+F4.
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_MOUSEMOVE:
        case WM_HOTKEY: return 0;
        case WM_ACTIVATE:
            app.active = wParam != 0 ? 1 : 0;
            return 0;
        case WM_ACTIVATEAPP:
            DInput_SetActive(wParam != 0 ? 1 : 0);
            // Passed on as well, so the default handling still takes place.
            return DefWindowProcA(window, message, wParam, lParam);
        case WM_LBUTTONDOWN: app.leftButton = 1; return 0;
        case WM_LBUTTONUP: app.leftButton = 0; return 0;
        case WM_RBUTTONDOWN: app.rightButton = 1; return 0;
        case WM_RBUTTONUP: app.rightButton = 0; return 0;
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}
