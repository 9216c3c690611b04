#pragma once
// The Direct3D 8 side of rasters: the extension every raster carries, and
// the live rasters whose device resources are released before a device
// reset and made again after it.
#include "base/types.h"
#include "os/d3d8/d3d8.h"
#include "os/win32/windef.h"

struct Raster;

constexpr i32 D3D8RasterPluginId = 0x40C;

// A palettised texture's palette and the device's number for it.
struct D3D8Palette {
    PALETTEENTRY entries[256];
    i32 number;
};

struct D3D8RasterExt {
    // The texture, cube texture, render-target texture or depth-stencil
    // surface.
    IUnknown* resource;
    D3D8Palette* palette;
    u8 hasAlpha;
    u8 cubeMap;
    u8 face;  // cube face selected for locking
    u8 sharesDeviceDepth;  // a depth buffer on the device's own surface
    IDirect3DSurface8* lockSurface;
    D3DLOCKED_RECT lockedRect;
    i32 lockedMipLevel;  // 255: none
    u32 compression;     // "DXT1" .. "DXT5", or 0
    // A camera raster's own surface, when it has one.
    IDirect3DSurface8* ownSurface;
    // A camera raster on a window other than the device's: that window and
    // the swap chain whose back buffer is the raster's own surface.
    HWND window;
    IDirect3DSwapChain8* swapChain;
};

// Registers the extension with the rasters (run by EngineInit).
i32 D3D8RasterPluginAttach();
// The raster's extension; null before the extension is registered.
D3D8RasterExt* D3D8RasterGetExt(Raster* raster);
// Releases a camera raster's own surface and swap chain (its window stays).
void D3D8RasterReleaseOwnSurface(D3D8RasterExt* ext);

// Device start and stop.
i32 D3D8RasterListOpen();
void D3D8RasterListClose();
// Around a device reset.
void D3D8RasterReleaseVideoMemory();
i32 D3D8RasterRestoreVideoMemory();
