// PLACEHOLDER: the least of the Direct3D 8 driver that opens and starts the
// engine on the reference device, numbers its video modes, clears the back
// buffer and presents it. No cameras, rasters or textures.
#include "renderlib/driver/d3d8/d3d8device.h"

#include <vector>

#include "base/format.h"
#include "os/d3d8/d3d8.h"

namespace {

struct ModeEntry {
    D3DDISPLAYMODE mode;
    i32 flags;
};

struct Driver {
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    HWND window = nullptr;
    UINT adapter = 0;
    i32 mode = 0;
    std::vector<ModeEntry> modes;
};

Driver g_driver;

i32 Depth(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: return 32;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5: return 16;
        default: return 0;
    }
}

// The windowed desktop mode first, then one full-screen mode per size and
// format with its highest refresh rate.
void BuildModes() {
    Driver& d = g_driver;
    if (!d.modes.empty() || !d.d3d) return;
    D3DDISPLAYMODE desktop{};
    if (SUCCEEDED(d.d3d->GetAdapterDisplayMode(d.adapter, &desktop)) && Depth(desktop.Format) != 0)
        d.modes.push_back(ModeEntry{desktop, 0});
    const UINT count = d.d3d->GetAdapterModeCount(d.adapter);
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE mode{};
        if (FAILED(d.d3d->EnumAdapterModes(d.adapter, i, &mode))) continue;
        bool merged = false;
        for (size_t k = 1; k < d.modes.size(); ++k) {
            D3DDISPLAYMODE& kept = d.modes[k].mode;
            if (kept.Width == mode.Width && kept.Height == mode.Height && kept.Format == mode.Format) {
                if (mode.RefreshRate > kept.RefreshRate) kept.RefreshRate = mode.RefreshRate;
                merged = true;
            }
        }
        if (!merged) d.modes.push_back(ModeEntry{mode, VideoModeExclusive});
    }
}

i32 NotHandled(void*, void*, i32) { return 0; }

i32 ShowRaster(void*, void*, i32) {
    return g_driver.device && SUCCEEDED(g_driver.device->Present(nullptr, nullptr, nullptr, nullptr)) ? 1 : 0;
}

// (camera, colour as red, green, blue, alpha bytes, flags: 1 colour, 2 depth).
i32 CameraClear(void*, void* colour, i32 flags) {
    if (!g_driver.device || !colour) return 0;
    const u8* rgba = static_cast<const u8*>(colour);
    DWORD what = 0;
    if (flags & 1) what |= D3DCLEAR_TARGET;
    if (flags & 2) what |= D3DCLEAR_ZBUFFER;
    return SUCCEEDED(g_driver.device->Clear(0, nullptr, what, D3DCOLOR_ARGB(rgba[3], rgba[0], rgba[1], rgba[2]), 1.0f, 0))
               ? 1
               : 0;
}

i32 StartDevice() {
    Driver& d = g_driver;
    BuildModes();
    if (d.mode < 0 || d.mode >= static_cast<i32>(d.modes.size())) return 0;
    const ModeEntry& entry = d.modes[static_cast<size_t>(d.mode)];
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferCount = 1;
    params.hDeviceWindow = d.window;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    if (entry.flags & VideoModeExclusive) {
        params.BackBufferWidth = entry.mode.Width;
        params.BackBufferHeight = entry.mode.Height;
        params.BackBufferFormat = entry.mode.Format;
        params.FullScreen_RefreshRateInHz = entry.mode.RefreshRate;
        params.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        params.SwapEffect = D3DSWAPEFFECT_FLIP;
    } else {
        params.Windowed = TRUE;
        params.BackBufferFormat = entry.mode.Format;
        params.SwapEffect = D3DSWAPEFFECT_COPY;
    }
    return SUCCEEDED(d.d3d->CreateDevice(d.adapter, D3DDEVTYPE_HAL, d.window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                         &params, &d.device))
               ? 1
               : 0;
}

i32 Request(i32 request, void* out, void* inOut, i32 integer);

Device g_record = {1.0f, Request, 0.0f, 1.0f, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}};

i32 Request(i32 request, void* out, void* inOut, i32 integer) {
    Driver& d = g_driver;
    if (request == DeviceRequestRegister) {
        *static_cast<Device*>(out) = g_record;
        return 1;
    }
    if (request == DeviceRequestOpen) {
        d = Driver{};
        d.window = *static_cast<HWND*>(inOut);
        d.d3d = Direct3DCreate8(D3D_SDK_VERSION);
        return d.d3d ? 1 : 0;
    }
    if (!d.d3d) return 0;
    switch (request) {
        case DeviceRequestClose:
            d.modes.clear();
            d.d3d->Release();
            d.d3d = nullptr;
            return 1;
        case DeviceRequestStart: return StartDevice();
        case DeviceRequestStop:
            if (d.device) d.device->Release();
            d.device = nullptr;
            return 1;
        case DeviceRequestGetNumModes:
            BuildModes();
            *static_cast<i32*>(out) = static_cast<i32>(d.modes.size());
            return 1;
        case DeviceRequestGetModeInfo: {
            BuildModes();
            if (integer < 0 || integer >= static_cast<i32>(d.modes.size())) return 0;
            const ModeEntry& e = d.modes[static_cast<size_t>(integer)];
            *static_cast<VideoMode*>(out) = VideoMode{static_cast<i32>(e.mode.Width), static_cast<i32>(e.mode.Height),
                                                      Depth(e.mode.Format), e.flags,
                                                      static_cast<i32>(e.mode.RefreshRate), 0};
            return 1;
        }
        case DeviceRequestUseMode:
            BuildModes();
            if (d.device || integer < 0 || integer >= static_cast<i32>(d.modes.size())) return 0;
            d.mode = integer;
            return 1;
        case DeviceRequestGetMode: *static_cast<i32*>(out) = d.mode; return 1;
        case DeviceRequestStandardFunctions: {
            auto* table = static_cast<DeviceStandardFunctions*>(out);
            for (i32 i = 0; i < integer && i < DeviceNumStandardFunctions; ++i) table->function[i] = NotHandled;
            if (integer > StdFuncCameraClear) {
                table->function[StdFuncRasterShowRaster] = ShowRaster;
                table->function[StdFuncCameraClear] = CameraClear;
            }
            return 1;
        }
        case DeviceRequestGetNumSubSystems:
            *static_cast<i32*>(out) = static_cast<i32>(d.d3d->GetAdapterCount());
            return 1;
        case DeviceRequestGetSubSystemInfo: {
            D3DADAPTER_IDENTIFIER8 id{};
            if (integer < 0 || FAILED(d.d3d->GetAdapterIdentifier(static_cast<UINT>(integer), 0, &id))) return 0;
            Fmt_Copy(static_cast<SubSystemInfo*>(out)->name, id.Description);
            return 1;
        }
        case DeviceRequestGetCurrentSubSystem: *static_cast<i32*>(out) = static_cast<i32>(d.adapter); return 1;
        case DeviceRequestSetSubSystem:
            if (integer < 0 || static_cast<UINT>(integer) >= d.d3d->GetAdapterCount()) return 0;
            d.adapter = static_cast<UINT>(integer);
            d.modes.clear();
            return 1;
        case DeviceRequestFinishStart: return 1;
        case DeviceRequestGetMaxTextureSize: {
            D3DCAPS8 caps{};
            if (FAILED(d.d3d->GetDeviceCaps(d.adapter, D3DDEVTYPE_HAL, &caps))) return 0;
            *static_cast<i32*>(out) = static_cast<i32>(caps.MaxTextureWidth > caps.MaxTextureHeight
                                                           ? caps.MaxTextureWidth
                                                           : caps.MaxTextureHeight);
            return 1;
        }
        default: return 0;
    }
}

}  // namespace

Device* D3D8GetDevice() { return &g_record; }

i32 D3D8GetMaxMultiSamplingLevels() { return 1; }

void D3D8SetMultiSamplingLevels(i32) {}
