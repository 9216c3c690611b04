/*
 * Starts and stops the Direct3D 8 device around the shared d3d8Driver record. A start reads the
 * desktop mode, fills the present parameters, reads the caps, creates the device and then opens
 * the modules that track resources on it. If one of them fails to open, the stop path undoes the
 * start. A stop closes the modules while the device still exists and releases the device after
 * them. Unbinding resources and fetching the targets are separate functions because the reset
 * needs them too.
 */
#include "os/win32/window.h"
#include "renderlib/driver/d3d8/d3d82drend.h"
#include "renderlib/driver/d3d8/d3d8devicecontrol.h"
#include "renderlib/driver/d3d8/d3d8devlifecycle.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8rasterlock.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/driver/d3d8/d3d8videomode.h"

namespace {

struct DepthFormat {
    D3DFORMAT format;
    bool stencil;
};

// Tried in order, so stencil formats win: a device that takes D24X4S4 but not D24S8 gets D24X4S4,
// even if it also takes D32.
constexpr DepthFormat depthFormats32[] = {
    {D3DFMT_D24S8, true}, {D3DFMT_D24X4S4, true}, {D3DFMT_D32, false}, {D3DFMT_D24X8, false}};

// Both must hold: the adapter can use the format for depth surfaces at all, and it can pair it
// with this back buffer format.
bool DepthFormatFits(D3DFORMAT desktop, D3DFORMAT backBuffer, D3DFORMAT depth) {
    const D3D8Driver& driver = d3d8Driver;
    return !D3D8Failed(driver.d3d->CheckDeviceFormat(driver.adapter, D3DDEVTYPE_HAL, desktop, D3DUSAGE_DEPTHSTENCIL,
                                                     D3DRTYPE_SURFACE, depth)) &&
           !D3D8Failed(driver.d3d->CheckDepthStencilMatch(driver.adapter, D3DDEVTYPE_HAL, desktop, backBuffer, depth));
}

// The depth-stencil format for the back buffer's depth: 24-bit formats for a
// 32-bit buffer when the device has one, else 15 bits with stencil, else 16.
void ChooseDepthFormat(D3DPRESENT_PARAMETERS* pp, D3DFORMAT desktop) {
    D3D8Driver& driver = d3d8Driver;
    const D3DFORMAT modeFormat = driver.currentMode.format;
    // Cleared first because the D16 fallback below does not set it.
    driver.hasStencil = false;
    if (driver.currentMode.depth == 0) return;
    if (driver.currentMode.depth == 32) {
        for (const DepthFormat& candidate : depthFormats32) {
            if (!DepthFormatFits(desktop, modeFormat, candidate.format)) continue;
            pp->AutoDepthStencilFormat = candidate.format;
            driver.hasStencil = candidate.stencil;
            return;
        }
    }
    // Reached by 16-bit modes, and by 32-bit modes when no candidate above fitted.
    if (DepthFormatFits(desktop, modeFormat, D3DFMT_D15S1)) {
        pp->AutoDepthStencilFormat = D3DFMT_D15S1;
        driver.hasStencil = true;
    } else {
        pp->AutoDepthStencilFormat = D3DFMT_D16;
    }
}

void BuildPresentParameters(const D3DDISPLAYMODE& desktop) {
    D3D8Driver& driver = d3d8Driver;
    D3DPRESENT_PARAMETERS pp{};
    const CurrentMode& mode = driver.currentMode;
    // One is the only count that D3DSWAPEFFECT_COPY, used for a window, allows.
    pp.BackBufferCount = 1;
    if (!(mode.flags & D3D8ModeFullScreen)) {
        pp.Windowed = TRUE;
        pp.BackBufferFormat = desktop.Format;
        RECT rect{};
        GetWindowRect(driver.window, &rect);
        // 0 takes the client size; an empty window still gets a buffer.
        pp.BackBufferWidth = rect.right <= rect.left ? 1 : 0;
        pp.BackBufferHeight = rect.bottom <= rect.top ? 1 : 0;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
    } else {
        pp.Windowed = FALSE;
        pp.BackBufferFormat = mode.format;
        pp.BackBufferWidth = static_cast<UINT>(mode.width);
        pp.BackBufferHeight = static_cast<UINT>(mode.height);
        pp.FullScreen_RefreshRateInHz = static_cast<UINT>(mode.refreshRate);
        pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        pp.SwapEffect = D3DSWAPEFFECT_FLIP;
    }
    pp.EnableAutoDepthStencil = TRUE;
    ChooseDepthFormat(&pp, desktop.Format);
    pp.hDeviceWindow = driver.window;
    // Direct3D 8 multisamples only with the discard effect, so this replaces COPY or FLIP, and the
    // back buffer's contents are undefined after a present. The level is the enum's own number: 4
    // is D3DMULTISAMPLE_4_SAMPLES, while 0 and 1 leave multisampling off.
    if (driver.multiSamplingLevels >= 2) {
        pp.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(driver.multiSamplingLevels);
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    }
    driver.present = pp;
}

// A pure device is valid only together with hardware vertex processing, hence the order of the
// tests.
DWORD BehaviourFlags() {
    const DWORD devCaps = d3d8Driver.caps.DevCaps;
    if (!(devCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)) return D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    if (devCaps & D3DDEVCAPS_PUREDEVICE) return D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
    return D3DCREATE_HARDWARE_VERTEXPROCESSING;
}

}  // namespace

// Calls the device directly, so the cached stream and index values do not learn of it; the reset
// and the start call D3D8DeviceHandlesForget for that. The device holds a reference on what is
// bound, which would keep a resource alive after its owner released it.
void D3D8UnsetBindings() {
    IDirect3DDevice8* device = d3d8Driver.device;
    for (DWORD stage = 0; stage < D3D8StageCount; ++stage) device->SetTexture(stage, nullptr);
    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
}

void D3D8FetchTargets() {
    D3D8Driver& driver = d3d8Driver;
    driver.renderTarget = nullptr;
    driver.depthStencil = nullptr;
    // The getter adds a reference, which is given back at once: one kept here would make a later
    // reset fail. The pointer is good only while the device keeps the surface, so a reset must
    // fetch it again.
    if (!D3D8Failed(driver.device->GetRenderTarget(&driver.renderTarget))) driver.renderTarget->Release();
    if (!D3D8Failed(driver.device->GetDepthStencilSurface(&driver.depthStencil))) driver.depthStencil->Release();
}

i32 D3D8DeviceStart() {
    D3D8Driver& driver = d3d8Driver;
    // A running device is refused, not restarted; D3D8DeviceStop has to come first.
    if (driver.device) return 0;
    D3DDISPLAYMODE desktop{};
    if (D3D8Failed(driver.d3d->GetAdapterDisplayMode(driver.adapter, &desktop))) return 0;
    BuildPresentParameters(desktop);
    // Needed before CreateDevice: BehaviourFlags reads these caps, and later D3D8HasHardwareTnL
    // does to choose the vertex buffers' pool.
    if (D3D8Failed(driver.d3d->GetDeviceCaps(driver.adapter, D3DDEVTYPE_HAL, &driver.caps))) return 0;
    if (D3D8Failed(driver.d3d->CreateDevice(driver.adapter, D3DDEVTYPE_HAL, driver.window, BehaviourFlags(),
                                            &driver.present, &driver.device))) {
        driver.device = nullptr;
        return 0;
    }
    RECT client{};
    GetClientRect(driver.window, &client);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    driver.currentMode.width = client.right;
    driver.currentMode.height = client.bottom;
    D3D8FetchTargets();
    // The caches may still describe an earlier device, whose values mean nothing to the new one.
    D3D8DeviceHandlesForget();
    D3D8LightsDrop();
    D3D8MaterialForget();
    // Whatever fails leaves no half-started device.
    if (!D3D8TransformCacheOpen() || !D3D8RasterListOpen() || !D3D8Im2DOpen()) {
        D3D8DeviceStop();
        return 0;
    }
    D3D8RenderStateOpen();
    if (!D3D8DynamicVertexBuffersOpen() || !D3D8PixelShadersOpen() || !D3D8SharedVertexBuffersCreate()) {
        D3D8DeviceStop();
        return 0;
    }
    driver.started = true;
    return 1;
}

// Also runs after a start that failed half way, so the closes below must cope with a module that
// was not opened. With no device it only clears the flag and frees the mode list.
void D3D8DeviceStop() {
    D3D8Driver& driver = d3d8Driver;
    driver.started = false;
    D3D8VideoModesFree();
    if (!driver.device) return;
    D3D8TransformCacheClose();
    D3D8LightsDrop();
    D3D8UnsetBindings();
    D3D8RasterListClose();
    D3D8RasterDropLockCopy();
    D3D8SharedVertexBuffersForget();
    D3D8Im2DClose();
    D3D8PixelShadersClose();
    D3D8DynamicVertexBuffersClose();
    driver.device->Release();
    driver.device = nullptr;
    // Held without a reference, so they are cleared and not released.
    driver.renderTarget = nullptr;
    driver.depthStencil = nullptr;
    driver.inScene = false;
    driver.currentCamera = nullptr;
}
