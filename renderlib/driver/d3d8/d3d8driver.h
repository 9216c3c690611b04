#pragma once
// The Direct3D 8 driver's process-wide state: the Direct3D 8 object and the
// device, the adapter and its video modes, the present parameters and the
// frame in progress. The driver's modules share it.
#include "base/types.h"
#include "os/d3d8/d3d8.h"

struct Camera;

enum : i32 {
    D3D8ModeFullScreen = 0x1,  // mode flags bit 0; clear: the windowed mode
};

// The mode the device runs (or will run) in.
struct CurrentMode {
    i32 width;
    i32 height;
    i32 refreshRate;
    D3DFORMAT format;
    i32 depth;  // 32, 16 or 0
    i32 flags;
};

// One numbered video mode.
struct VideoModeEntry {
    u32 width;
    u32 height;
    u32 refreshRate;
    D3DFORMAT format;
    u32 flags;
};

struct D3D8Driver {
    IDirect3D8* d3d;
    IDirect3DDevice8* device;
    HWND window;
    UINT adapter;
    D3DCAPS8 caps;

    CurrentMode currentMode;
    i32 currentModeIndex;
    VideoModeEntry* modes;  // null until built
    i32 numModes;
    UINT numAdapterModes;

    D3DPRESENT_PARAMETERS present;
    // The device's own targets, kept without a reference.
    IDirect3DSurface8* renderTarget;
    IDirect3DSurface8* depthStencil;

    bool hasStencil;
    bool started;
    bool inScene;
    bool copyToCameraTexture;
    Camera* currentCamera;
    DWORD stencilClearValue;

    i32 maxMultiSamplingLevels;
    i32 multiSamplingLevels;

    i32 hasMMX;
    i32 hasSSE;
    i32 hasSSE2;
    i32 has3DNow;

    // The scene's ambient light (red, green, blue), set by the lights.
    f32 ambientColour[3];

    // The system-memory copy the last camera lock went through, kept for
    // the next lock of its size and format: a view locked every frame then
    // takes no new surface, cleared and freed, each time.
    IDirect3DSurface8* lockCopy;

    // Device resets so far: dynamic buffers made again after one hold
    // nothing until their owners fill them anew.
    u32 resetCount;
};

extern D3D8Driver d3d8Driver;

// Hardware transform and lighting: default-pool dynamic buffers, four shared
// vertex buffers.
inline bool D3D8HasHardwareTnL() { return (d3d8Driver.caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0; }

// A call has failed when its result is negative.
inline bool D3D8Failed(HRESULT result) { return result < 0; }
