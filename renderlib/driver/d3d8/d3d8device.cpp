/*
 * Owns the driver state and answers the engine's device requests through one dispatcher. The
 * device record carries that dispatcher with the render-state and 2D drawing functions, and a
 * separate table supplies camera and raster operations. Opening finds an adapter and its modes, a
 * mode is chosen while the device is not started, and starting brings it up and installs the
 * immediate-mode pipelines; stopping and closing follow in that order. Apart from opening and
 * registering, requests return 0 while there is no Direct3D interface.
 */
#include "renderlib/driver/d3d8/d3d8device.h"

#include "base/format.h"
#include "os/win32/window.h"
#include "renderlib/driver/common/cpuext.h"
#include "renderlib/driver/d3d8/d3d82drend.h"
#include "renderlib/driver/d3d8/d3d8camera.h"
#include "renderlib/driver/d3d8/d3d8devicecontrol.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8rasterstd.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/driver/d3d8/d3d8videomode.h"
#include "renderlib/src/pipe/p2/d3d8/im3dpipe.h"

D3D8Driver d3d8Driver;

namespace {

// Stands in table slots the driver does not fill, so that calling one gives 0 instead of jumping
// through an unset pointer.
i32 NotHandled(void*, void*, i32) { return 0; }

// Declared here because deviceRecord stores its address, while the definition below copies
// deviceRecord out.
i32 Request(i32 request, void* out, void* inOut, i32 integer);

Device deviceRecord = {1.0f,
                       Request,
                       0.0f,
                       1.0f,
                       D3D8RenderStateSetEngine,
                       D3D8RenderStateGetEngine,
                       D3D8Im2DRenderLine,
                       D3D8Im2DRenderTriangle,
                       D3D8Im2DRenderPrimitive,
                       D3D8Im2DRenderIndexedPrimitive,
                       {}};

i32 Open(HWND window) {
    D3D8Driver& driver = d3d8Driver;
    // Every field starts from its default, so an earlier open must have been closed first; its
    // interface pointer would otherwise be dropped without a release.
    driver = D3D8Driver{};
    driver.window = window;
    driver.d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!driver.d3d) return 0;
    const UINT adapters = driver.d3d->GetAdapterCount();
    bool found = false;
    // The first adapter with a HAL device wins, and the loop stops there so that driver.caps keeps
    // that adapter's capabilities.
    for (UINT adapter = 0; adapter < adapters && !found; ++adapter) {
        if (D3D8Failed(driver.d3d->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &driver.caps))) continue;
        driver.adapter = adapter;
        found = true;
    }
    // A failed open sets the interface back to null, which makes Request refuse the later requests
    // that depend on it.
    if (!found || !D3D8ReadAdapterModes()) {
        driver.d3d->Release();
        driver.d3d = nullptr;
        return 0;
    }
    driver.currentModeIndex = 0;
    D3D8ComputeMaxMultiSampling();
    driver.hasMMX = CpuHasMMX();
    driver.hasSSE = CpuHasSSE();
    driver.hasSSE2 = CpuHasSSE2();
    driver.has3DNow = CpuHas3DNow();
    return 1;
}

i32 Close() {
    D3D8VideoModesFree();
    if (d3d8Driver.d3d) d3d8Driver.d3d->Release();
    d3d8Driver.d3d = nullptr;
    return 1;
}

i32 UseMode(i32 index) {
    D3D8Driver& driver = d3d8Driver;
    // The mode cannot change while the device is started. The list is built before the index is
    // compared, because numModes counts on it.
    if (driver.started || !D3D8VideoModesBuild() || index < 0 || index >= driver.numModes) return 0;
    const VideoModeEntry& entry = driver.modes[index];
    driver.currentMode =
        CurrentMode{static_cast<i32>(entry.width), static_cast<i32>(entry.height),
                        static_cast<i32>(entry.refreshRate), entry.format, D3D8FormatDepth(entry.format),
                        static_cast<i32>(entry.flags)};
    driver.currentModeIndex = index;
    D3D8ComputeMaxMultiSampling();
    return 1;
}

i32 Focus(i32 active) {
    const D3D8Driver& driver = d3d8Driver;
    if (!driver.device) return 0;
    // A windowed device reports success without touching its window. Full-screen, losing the focus
    // hides the window and regaining it restores it.
    if (driver.currentMode.flags & D3D8ModeFullScreen) ShowWindow(driver.window, active ? SW_RESTORE : SW_HIDE);
    return 1;
}

void FillStandardFunctions(DeviceStandardFunctions* table, i32 size) {
    // The caller's size bounds the writes: a smaller table gets only its own slots, a larger one
    // is filled up to DeviceNumStandardFunctions, and a negative size writes nothing. The slots
    // get the default first, so those the later checks leave alone can still be called.
    const i32 slots = size < DeviceNumStandardFunctions ? size : DeviceNumStandardFunctions;
    for (i32 i = 0; i < slots; ++i) table->function[i] = NotHandled;
    if (slots <= 1) return;
    table->function[StdFuncCameraBeginUpdate] = D3D8CameraBeginUpdate;
    if (slots > StdFuncCameraEndUpdate) table->function[StdFuncCameraEndUpdate] = D3D8CameraEndUpdate;
    if (slots > StdFuncRasterShowRaster) table->function[StdFuncRasterShowRaster] = D3D8RasterShowRaster;
    if (slots > StdFuncCameraClear) table->function[StdFuncCameraClear] = D3D8CameraClear;
    D3D8RasterFillStandardFunctions(table, slots);
}

i32 GetSubSystemInfo(i32 index, SubSystemInfo* info) {
    D3DADAPTER_IDENTIFIER8 identifier{};
    if (index < 0 || D3D8Failed(d3d8Driver.d3d->GetAdapterIdentifier(static_cast<UINT>(index), D3DENUM_NO_WHQL_LEVEL,
                                                                    &identifier)))
        return 0;
    Fmt_Copy(info->name, identifier.Description);
    return 1;
}

// An index outside the adapters is refused: the driver keeps its adapter.
i32 SetSubSystem(i32 index) {
    D3D8Driver& driver = d3d8Driver;
    if (index < 0 || static_cast<UINT>(index) >= driver.d3d->GetAdapterCount()) return 0;
    const UINT previous = driver.adapter;
    // The mode reader takes no argument and works on the driver's adapter, so the new index goes
    // in before the read and the previous one returns if it fails.
    driver.adapter = static_cast<UINT>(index);
    if (!D3D8ReadAdapterModes()) {
        driver.adapter = previous;
        return 0;
    }
    D3D8VideoModesFree();
    if (!D3D8VideoModesBuild()) return 0;
    D3D8ComputeMaxMultiSampling();
    return 1;
}

i32 Request(i32 request, void* out, void* inOut, i32 integer) {
    D3D8Driver& driver = d3d8Driver;
    switch (request) {
    case DeviceRequestOpen: return inOut ? Open(*static_cast<HWND*>(inOut)) : 0;
    case DeviceRequestRegister:
        *static_cast<Device*>(out) = deviceRecord;
        return 1;
    default: break;
    }
    if (!driver.d3d) return 0;
    switch (request) {
    case DeviceRequestClose: return Close();
    case DeviceRequestStart:
        if (!D3D8DeviceStart()) return 0;
        // The pipelines go in only after a successful start and are taken out on stop, so a failed
        // start leaves the installed ones unchanged.
        Im3DSetDriverPipelines(&D3D8Im3DPipelines);
        return 1;
    case DeviceRequestStop:
        D3D8DeviceStop();
        Im3DSetDriverPipelines(nullptr);
        return 1;
    case DeviceRequestGetNumModes:
        // The mode list is built on demand, so a caller may ask for the count or a mode's details
        // without preparing it first.
        if (!D3D8VideoModesBuild()) return 0;
        *static_cast<i32*>(out) = driver.numModes;
        return 1;
    case DeviceRequestGetModeInfo:
        return D3D8VideoModesBuild() ? D3D8VideoModeInfo(integer, static_cast<VideoMode*>(out)) : 0;
    case DeviceRequestUseMode: return UseMode(integer);
    case DeviceRequestFocus: return Focus(integer);
    case DeviceRequestGetMode:
        *static_cast<i32*>(out) = driver.currentModeIndex;
        return 1;
    case DeviceRequestStandardFunctions:
        FillStandardFunctions(static_cast<DeviceStandardFunctions*>(out), integer);
        return 1;
    case DeviceRequestGetNumSubSystems:
        *static_cast<i32*>(out) = static_cast<i32>(driver.d3d->GetAdapterCount());
        return 1;
    case DeviceRequestGetSubSystemInfo: return GetSubSystemInfo(integer, static_cast<SubSystemInfo*>(out));
    case DeviceRequestGetCurrentSubSystem:
        *static_cast<i32*>(out) = static_cast<i32>(driver.adapter);
        return 1;
    case DeviceRequestSetSubSystem: return SetSubSystem(integer);
    case DeviceRequestFinishStart:
        // The floating-point maths runs on SSE here: the x87 precision has no
        // effect, and flushing denormals to zero would change every other
        // module's results too.
        return 1;
    // The larger side is reported: limits of 2048 by 1024 give 2048.
    case DeviceRequestGetMaxTextureSize:
        *static_cast<i32*>(out) = static_cast<i32>(driver.caps.MaxTextureWidth > driver.caps.MaxTextureHeight
                                                       ? driver.caps.MaxTextureWidth
                                                       : driver.caps.MaxTextureHeight);
        return 1;
    default: return 0;
    }
}

}  // namespace

// This is the driver's own record, while the register request hands out a copy; a change made to
// one does not show in the other.
Device* D3D8GetDevice() { return &deviceRecord; }
