/*
 * Plays one movie at a time through a DirectShow filter graph and blocks until it ends.
 * Movie_PlayVideo finds the file; Movie_Play creates a zero-sized key window, initialises COM,
 * collects the graph's interfaces in g_player and calls Play, which renders the file and runs the
 * event loop. Key presses on the video window are drained to the key window, whose procedure stops
 * the graph and clears g_player.playing, the flag the loop waits on. If a step fails, Movie_Play
 * still releases the interfaces before COM and then removes the window and its class.
 */
#include "engine/platform/movie.h"

#include <cstdarg>
#include <cstdio>

#include "base/format.h"
#include "engine/core/host.h"
#include "engine/core/streamsfolder.h"
#include "os/dshow/dshow.h"
#include "os/win32/gdi.h"
#include "os/win32/message.h"
#include "os/win32/msgbox.h"
#include "os/win32/timer.h"
#include "os/win32/window.h"

namespace {

constexpr const char* kKeyClass = "Cutscene Player Sample";

// One movie plays at a time.
struct Player {
    IGraphBuilder* graph = nullptr;
    IMediaControl* control = nullptr;
    IVideoWindow* window = nullptr;
    IMediaEventEx* events = nullptr;
    HWND keyWindow = nullptr;
    bool playing = false;
    bool skipped = false;  // kept for the rest of the process
};

Player g_player;

// The code as the 32-bit number the messages show.
unsigned long Code(HRESULT hr) { return static_cast<DWORD>(hr); }

// Runs inside Play's DispatchMessageA call, on the same thread, so the loop sees the cleared flag
// at its next test without locking. The keys still go on to DefWindowProcA.
LRESULT CALLBACK KeyWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) return 0;
    if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == VK_SPACE)) {
        g_player.skipped = true;
        if (g_player.control) g_player.control->Stop();
        g_player.playing = false;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Clearing the pointer makes a second call, or one for an interface that was not obtained, do
// nothing.
template <typename T>
void ReleaseInterface(T** object) {
    if (*object) (*object)->Release();
    *object = nullptr;
}

void ReleaseAll() {
    ReleaseInterface(&g_player.events);
    ReleaseInterface(&g_player.window);
    ReleaseInterface(&g_player.control);
    ReleaseInterface(&g_player.graph);
}

// The video window covers the screen; each failure is reported with the
// call that failed.
HRESULT PlaceVideoWindow() {
    IVideoWindow* w = g_player.window;
    HDC dc = GetDC(nullptr);
    const LONG width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
    ReleaseDC(nullptr, dc);
    HRESULT hr;
    // Each step runs only if the one before succeeded, so hr ends as the first failure or as the
    // last call's success code.
    if (FAILED(hr = w->put_WindowStyle(static_cast<LONG>(WS_POPUP)))) {
        Movie_Error("FAILED(hr=0x%lx) in pVW->put_WindowStyle(WS_POPUP)\n", Code(hr));
    } else if (FAILED(hr = w->put_WindowStyleEx(WS_EX_TOPMOST))) {
        Movie_Error("FAILED(hr=0x%lx) in pVW->put_WindowStyleEx(WS_EX_TOPMOST)\n", Code(hr));
    } else if (FAILED(hr = w->put_Left(0))) {
        Movie_Error("FAILED(hr=0x%lx) in pVW->put_Left(0)\n", Code(hr));
    } else if (FAILED(hr = w->put_Top(0))) {
        Movie_Error("FAILED(hr=0x%lx) in pVW->put_Top(0)\n", Code(hr));
    } else if (FAILED(hr = w->put_Width(width))) {
        Movie_Error("FAILED(hr=0x%lx) in pVW->put_Width(GetDeviceCaps(dc, HORZRES))\n", Code(hr));
    } else if (FAILED(hr = w->put_Height(height))) {
        Movie_Error("FAILED(hr=0x%lx) in pVW->put_Height(GetDeviceCaps(dc, VERTRES))\n", Code(hr));
    }
    return hr;
}

HRESULT Play(const char* path) {
    WCHAR wide[1024];
    // The length -1 converts the terminating zero too. A path that needs more than 1024 wide
    // characters with it fails here and is reported as not found.
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, 1024) == 0) {
        Movie_Error("Failed(0x%08lx) in RenderFile(%s)!\r\n", Code(VFW_E_NOT_FOUND), path);
        return VFW_E_NOT_FOUND;
    }
    HRESULT hr = g_player.graph->RenderFile(wide, nullptr);
    if (FAILED(hr)) {
        Movie_Error("Failed(0x%08lx) in RenderFile(%s)!\r\n", Code(hr), path);
        return hr;
    }
    // The video window belongs to DirectShow, so its keyboard messages reach KeyWindowProc only
    // through this drain. It needs a rendered graph, hence its place after RenderFile; a file
    // without video fails here.
    hr = g_player.window->put_MessageDrain(reinterpret_cast<OAHWND>(g_player.keyWindow));
    if (FAILED(hr)) {
        Movie_Error("Failed(0x%08lx) to set message drain for %s.\r\n\r\nThis sample is designed to play videos, but "
                    "the file selected has no video component.",
                    Code(hr), path);
        return hr;
    }
    if (FAILED(hr = PlaceVideoWindow())) return hr;
    if (FAILED(hr = g_player.control->Pause())) {
        Movie_Error("Failed(%08lx) in Pause()!\r\n", Code(hr));
        return hr;
    }
    if (FAILED(hr = g_player.control->Run())) {
        Movie_Error("Failed(%08lx) in Run()!\r\n", Code(hr));
        return hr;
    }
    g_player.playing = true;
    while (g_player.playing) {
        LONG code = 0;
        LONG_PTR param1 = 0, param2 = 0;
        // With a timeout of 0 the call does not wait: E_ABORT means that no event is queued, and
        // the loop then sleeps 100 ms.
        if (g_player.events->GetEvent(&code, &param1, &param2, 0) == E_ABORT) {
            Sleep(100);
        } else {
            // A fetched event must have its parameters freed whatever its code, or resources
            // attached to them leak.
            if (FAILED(hr = g_player.events->FreeEventParams(code, param1, param2))) {
                Movie_Error("Failed(%08lx) to free event params (%s)!\r\n", Code(hr), path);
                return hr;
            }
            if (code == EC_COMPLETE)
                g_player.playing = false;
            else
                Sleep(100);
        }
        // Only the key window's messages are taken; dispatching them is what lets a key end the
        // loop. No TranslateMessage is needed, as the procedure tests WM_KEYDOWN itself.
        MSG msg;
        while (PeekMessageA(&msg, g_player.keyWindow, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        g_player.window->SetWindowForeground(OATRUE);
        Host_PumpBlankWindow();
    }
    return S_OK;
}

}  // namespace

void Movie_Error(const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    MessageBoxA(nullptr, text, "PlayCutscene Error", MB_OK);
}

i32 Movie_PlayVideo(const char* name) {
    if (!name) return 0;
    char movie[1024];
    // Refuses a name once the printed count reaches 1023, so that a cut-off path is not searched
    // for.
    if (Fmt_Print(movie, sizeof movie, "VIDEO\\%s", name) + 1 >= sizeof movie) return 0;
    char path[1024];
    if (!Streams_FindFile(path, sizeof path, movie, "mpg", 0) && !Streams_FindFile(path, sizeof path, movie, "mpg", 1))
        return 0;
    // Our platform has no module handles: the instance is only passed along.
    return Movie_Play(path, nullptr);
}

i32 Movie_Play(const char* path, HINSTANCE instance) {
    if (!path) return E_POINTER;
    WNDCLASSA wc{};
    wc.lpfnWndProc = KeyWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kKeyClass;
    RegisterClassA(&wc);
    char title[1024];
    Fmt_Print(title, sizeof title, "%s: %s", kKeyClass, path);
    g_player.keyWindow = CreateWindowA(kKeyClass, title, 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!g_player.keyWindow) {
        UnregisterClassA(kKeyClass, instance);
        return E_FAIL;
    }
    // S_FALSE, for COM already initialised on this thread, counts as success and also needs the
    // matching CoUninitialize.
    HRESULT hr = CoInitialize(nullptr);
    if (SUCCEEDED(hr)) {
        void* object = nullptr;
        if (FAILED(hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC, IID_IGraphBuilder, &object))) {
            Movie_Error("FAILED(hr=0x%lx) in CoCreateInstance(CLSID_FilterGraph, NULL, CLSCTX_INPROC, "
                        "IID_IGraphBuilder, (void **)&pGB)\n",
                        Code(hr));
        } else {
            g_player.graph = static_cast<IGraphBuilder*>(object);
            // Each pointer is stored as soon as its query succeeds, so ReleaseAll below drops
            // exactly those obtained when a later query fails.
            if (FAILED(hr = g_player.graph->QueryInterface(IID_IMediaControl, &object))) {
                Movie_Error("FAILED(hr=0x%lx) in pGB->QueryInterface(IID_IMediaControl, (void **)&pMC)\n",
                            Code(hr));
            } else if (g_player.control = static_cast<IMediaControl*>(object);
                       FAILED(hr = g_player.graph->QueryInterface(IID_IVideoWindow, &object))) {
                Movie_Error("FAILED(hr=0x%lx) in pGB->QueryInterface(IID_IVideoWindow, (void **)&pVW)\n",
                            Code(hr));
            } else if (g_player.window = static_cast<IVideoWindow*>(object);
                       FAILED(hr = g_player.graph->QueryInterface(IID_IMediaEventEx, &object))) {
                Movie_Error("FAILED(hr=0x%lx) in pGB->QueryInterface(IID_IMediaEventEx, (void **)&pME)\n",
                            Code(hr));
            } else {
                g_player.events = static_cast<IMediaEventEx*>(object);
                hr = Play(path);
                if (hr == S_OK && g_player.skipped) hr = 1;
            }
        }
        // The interfaces have to go before CoUninitialize, which may unload the code behind them.
        ReleaseAll();
        CoUninitialize();
    }
    // Play can leave its loop early, after a failed FreeEventParams, with the flag still set.
    g_player.playing = false;
    DestroyWindow(g_player.keyWindow);
    g_player.keyWindow = nullptr;
    UnregisterClassA(kKeyClass, instance);
    return hr;
}
