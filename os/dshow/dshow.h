#pragma once
// DirectShow of our platform layer: a filter graph that plays a movie file
// (any container and codecs FFmpeg's libraries read) with its media control,
// video window and media events, and the COM calls that make it.
//
// The graph runs on the thread that drives it: frames are shown when the
// graph is asked for events and while that thread sleeps (Sleep), each at
// its time on the platform clock, none dropped, so under the virtual clock
// (ORX_FIXED_DT) a movie shows the same frames at the same times on every
// run. The video window is the program's foreground window: frames are
// scaled to the video window's size and shown in it. While the graph runs
// with a message drain, the keys pressed go to the drain window as
// WM_KEYDOWN and WM_KEYUP messages instead of to the program. The movie's
// sound plays through DirectSound when a device can be had, and is left out
// when not.
#include "base/types.h"
#include "os/win32/unicode.h"
#include "os/win32/unknown.h"

// COM.
#define CLSCTX_INPROC_SERVER 0x1u
#define CLSCTX_INPROC_HANDLER 0x2u
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define E_ABORT (static_cast<HRESULT>(0x80004004u))
#define CO_E_NOTINITIALIZED (static_cast<HRESULT>(0x800401F0u))
#define REGDB_E_CLASSNOTREG (static_cast<HRESULT>(0x80040154u))
#define CLASS_E_NOAGGREGATION (static_cast<HRESULT>(0x80040110u))

// S_OK the first time on a thread, S_FALSE when already initialised.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
HRESULT CoCreateInstance(REFGUID classId, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object);

// DirectShow's types and results.
typedef LONG_PTR OAHWND;
#define OATRUE (-1)
#define OAFALSE 0

#define EC_COMPLETE 0x01

#define VFW_E_NOT_FOUND (static_cast<HRESULT>(0x80040216u))
#define VFW_E_CANNOT_RENDER (static_cast<HRESULT>(0x80040218u))
#define VFW_E_INVALID_FILE_FORMAT (static_cast<HRESULT>(0x8004022Fu))
#define VFW_E_WRONG_STATE (static_cast<HRESULT>(0x80040227u))

inline constexpr GUID CLSID_FilterGraph = {0xE436EBB3, 0x0444, 0x4453, {'o', 'r', 'x', 'd', 's', 'h', 'o', 'w'}};
inline constexpr GUID IID_IGraphBuilder = {0x56A868A9, 0x0444, 0x4453, {'o', 'r', 'x', 'd', 's', 'h', 'o', 'w'}};
inline constexpr GUID IID_IMediaControl = {0x56A868B1, 0x0444, 0x4453, {'o', 'r', 'x', 'd', 's', 'h', 'o', 'w'}};
inline constexpr GUID IID_IVideoWindow = {0x56A868B4, 0x0444, 0x4453, {'o', 'r', 'x', 'd', 's', 'h', 'o', 'w'}};
inline constexpr GUID IID_IMediaEventEx = {0x56A868C0, 0x0444, 0x4453, {'o', 'r', 'x', 'd', 's', 'h', 'o', 'w'}};

struct IGraphBuilder : IUnknown {
    // Builds the graph that plays the file (its video and sound streams).
    // VFW_E_NOT_FOUND when there is no such file, VFW_E_INVALID_FILE_FORMAT
    // when it is no movie, VFW_E_CANNOT_RENDER when no stream of it can be
    // decoded, VFW_E_WRONG_STATE when the graph already holds a file.
    virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;

protected:
    ~IGraphBuilder() = default;
};

struct IMediaControl : IUnknown {
    virtual HRESULT Run() = 0;
    // Shows the first frame and holds.
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;

protected:
    ~IMediaControl() = default;
};

// Every call fails with E_NOINTERFACE when the graph shows no video.
struct IVideoWindow : IUnknown {
    virtual HRESULT put_MessageDrain(OAHWND drain) = 0;
    virtual HRESULT put_WindowStyle(LONG style) = 0;
    virtual HRESULT put_WindowStyleEx(LONG style) = 0;
    virtual HRESULT put_Left(LONG left) = 0;
    virtual HRESULT put_Top(LONG top) = 0;
    // The size frames are scaled to (the video's own size until set).
    virtual HRESULT put_Width(LONG width) = 0;
    virtual HRESULT put_Height(LONG height) = 0;
    virtual HRESULT SetWindowForeground(LONG focus) = 0;

protected:
    ~IVideoWindow() = default;
};

struct IMediaEventEx : IUnknown {
    // The next event; E_ABORT when none comes within the time-out (ms).
    virtual HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeout) = 0;
    virtual HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;

protected:
    ~IMediaEventEx() = default;
};

// Test hook: every frame shown, as 0x00RRGGBB pixels (rows of width pixels),
// numbered from 1 per graph, with its time in the movie.
struct DShowFrame {
    const u32* pixels;
    int width;
    int height;
    u32 number;
    i64 timeNs;
};
typedef void (*DShowFrameHook)(const DShowFrame& frame, void* context);
void DShow_SetFrameHook(DShowFrameHook hook, void* context);
