/*
 * Gives a camera a swap chain of its own on a window other than the device's, and keeps it at that
 * window's client size. Attaching lays a colour raster over the chain's back buffer, adds a
 * matching z raster, and records window and chain in the colour raster's extension. The ready
 * check finds the window through that extension and rebuilds the set when the chain is gone or a
 * size differs. Both share one builder, which changes the camera only once every piece exists.
 */
#include "renderlib/driver/d3d8/d3d8camerawindow.h"

#include "os/win32/window.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8videomode.h"
#include "renderlib/src/camera.h"
#include "renderlib/src/raster.h"

namespace {

Raster* TopRaster(Raster* raster) { return raster->parent ? raster->parent : raster; }

// The window's client size; false when it shows nothing.
bool ClientSize(HWND window, i32* width, i32* height) {
    RECT client{};
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0 || IsIconic(window)) return false;
    *width = client.right;
    *height = client.bottom;
    return true;
}

// A swap chain of the window with the device's presentation, at the
// window's client size.
IDirect3DSwapChain8* MakeSwapChain(HWND window) {
    D3DPRESENT_PARAMETERS params = d3d8Driver.present;
    // Zero width and height make Direct3D take the client size of hDeviceWindow; the copied
    // parameters would otherwise carry the size of the device's own back buffer.
    params.BackBufferWidth = 0;
    params.BackBufferHeight = 0;
    params.hDeviceWindow = window;
    IDirect3DSwapChain8* chain = nullptr;
    return D3D8Failed(d3d8Driver.device->CreateAdditionalSwapChain(&params, &chain)) ? nullptr : chain;
}

// The camera's rasters on the window, replacing (not destroying) its
// current ones.
bool MakeRasters(Camera* camera, HWND window) {
    i32 width = 0, height = 0;
    if (!d3d8Driver.device || !d3d8Driver.present.Windowed || !ClientSize(window, &width, &height)) return false;
    IDirect3DSwapChain8* chain = MakeSwapChain(window);
    IDirect3DSurface8* backBuffer = nullptr;
    if (!chain || D3D8Failed(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
        if (chain) chain->Release();
        return false;
    }
    // The colour raster is created without a surface, since the back buffer becomes its surface
    // below.
    Raster* colour = RasterCreate(width, height, 0, RasterTypeCamera | RasterDontAllocate);
    Raster* depth = colour ? RasterCreate(width, height, 0, RasterTypeZBuffer) : nullptr;
    if (!depth) {
        if (colour) RasterDestroy(colour);
        backBuffer->Release();
        chain->Release();
        return false;
    }
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    colour->depth = D3D8FormatDepth(desc.Format);
    D3D8RasterExt* ext = D3D8RasterGetExt(colour);
    // From here the extension holds the chain and back buffer references, so this path does not
    // release them.
    ext->window = window;
    ext->swapChain = chain;
    ext->ownSurface = backBuffer;
    camera->frameBuffer = colour;
    camera->zBuffer = depth;
    return true;
}

bool Fits(const Raster* raster, i32 width, i32 height) {
    return raster && raster->width == width && raster->height == height;
}

}  // namespace

i32 D3D8CameraAttachWindow(Camera* camera, HWND window) {
    if (!camera || !window || window == d3d8Driver.window || !IsWindow(window)) return 0;
    return MakeRasters(camera, window) ? 1 : 0;
}

HWND D3D8RasterOwnWindow(Raster* raster) {
    const D3D8RasterExt* ext = raster ? D3D8RasterGetExt(TopRaster(raster)) : nullptr;
    return ext ? ext->window : nullptr;
}

bool D3D8CameraWindowReady(Camera* camera) {
    Raster* colour = TopRaster(camera->frameBuffer);
    const HWND window = D3D8RasterGetExt(colour)->window;
    i32 width = 0, height = 0;
    if (!d3d8Driver.present.Windowed || !ClientSize(window, &width, &height)) return false;
    if (D3D8RasterGetExt(colour)->swapChain && Fits(colour, width, height) && Fits(camera->zBuffer, width, height))
        return true;
    Raster* oldDepth = camera->zBuffer;
    // The new set is built before the old one is destroyed, so a failure leaves the camera with
    // its old rasters, which still name the window for the next try.
    if (!MakeRasters(camera, window)) return false;
    RasterDestroy(colour);
    if (oldDepth) RasterDestroy(oldDepth);
    return true;
}
