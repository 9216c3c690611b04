#include "renderlib/driver/d3d8/d3d8camera.h"

#include "os/win32/window.h"
#include "renderlib/driver/d3d8/d3d8camerawindow.h"
#include "renderlib/driver/d3d8/d3d8devicecontrol.h"
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8rastersurface.h"
#include "renderlib/driver/d3d8/d3d8rendstshadow.h"
#include "renderlib/src/camera.h"
#include "renderlib/src/raster.h"

namespace {

Raster* TopRaster(Raster* raster) { return raster->parent ? raster->parent : raster; }

// The world-to-view transform: the inverse of the camera's world matrix with
// x mirrored (the engine's frames are right-handed, the device's view space
// is left-handed).
void SetViewTransform(Camera* camera) {
    Matrix world;
    if (camera->object.frame)
        world = *FrameGetLTM(camera->object.frame);
    else
        MatrixSetIdentity(&world);
    Matrix inverse;
    if (!MatrixInvert(&inverse, &world)) MatrixSetIdentity(&inverse);
    const D3DMATRIX view = {{{-inverse.right.x, inverse.right.y, inverse.right.z, 0.0f, -inverse.up.x, inverse.up.y,
                              inverse.up.z, 0.0f, -inverse.at.x, inverse.at.y, inverse.at.z, 0.0f, -inverse.pos.x,
                              inverse.pos.y, inverse.pos.z, 1.0f}}};
    D3D8SetTransform(D3DTS_VIEW, &view);
}

void SetProjection(const Camera* camera) {
    const f32 rx = camera->recipViewWindow.x;
    const f32 ry = camera->recipViewWindow.y;
    const f32 ox = camera->viewOffset.x;
    const f32 oy = camera->viewOffset.y;
    const f32 n = camera->nearPlane;
    const f32 f = camera->farPlane;
    f32 zScale, w;
    if (camera->projectionType == CameraParallel) {
        zScale = 1.0f / (f - n);
        w = 0.0f;
    } else {
        zScale = f / (f - n);
        w = 1.0f;
    }
    const D3DMATRIX projection = {{{rx, 0.0f, 0.0f, 0.0f, 0.0f, ry, 0.0f, 0.0f, ox * rx, oy * ry, zScale, w,
                                    -ox * rx, -oy * ry, -zScale * n, 1.0f - w}}};
    D3D8SetTransform(D3DTS_PROJECTION, &projection);
}

void SetViewport(const Raster* raster) {
    const D3DVIEWPORT8 viewport = {static_cast<DWORD>(raster->offsetX), static_cast<DWORD>(raster->offsetY),
                                   static_cast<DWORD>(raster->width), static_cast<DWORD>(raster->height), 0.0f, 1.0f};
    d3d8Driver.device->SetViewport(&viewport);
}

RECT RasterRect(const Raster* raster) {
    return RECT{raster->offsetX, raster->offsetY, raster->offsetX + raster->width, raster->offsetY + raster->height};
}

bool ClientArea(RECT* client) {
    GetClientRect(d3d8Driver.window, client);
    return client->right > 0 && client->bottom > 0;
}

// The window back at the client size of the current mode.
void RestoreWindowSize() {
    const HWND window = d3d8Driver.window;
    const LONG style = GetWindowLongA(window, GWL_STYLE) & ~static_cast<LONG>(WS_MAXIMIZE);
    SetWindowLongA(window, GWL_STYLE, style);
    RECT rect = {0, 0, d3d8Driver.currentMode.width, d3d8Driver.currentMode.height};
    AdjustWindowRectEx(&rect, static_cast<DWORD>(style), GetMenu(window) != nullptr,
                       static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER);
}

// The back buffer follows the window's client size; false when the window
// shows nothing or the device cannot follow.
bool FollowWindow() {
    D3D8Driver& driver = d3d8Driver;
    RECT client;
    if (!ClientArea(&client) || IsIconic(driver.window)) return false;
    CurrentMode& mode = driver.currentMode;
    if (client.right == mode.width && client.bottom == mode.height) return true;
    const bool windowed = !(mode.flags & D3D8ModeFullScreen);
    if (windowed) {
        driver.present.BackBufferWidth = static_cast<UINT>(client.right);
        driver.present.BackBufferHeight = static_cast<UINT>(client.bottom);
    }
    if (D3D8DeviceReset(false)) {
        mode.width = client.right;
        mode.height = client.bottom;
        return true;
    }
    if (!windowed) return false;
    driver.present.BackBufferWidth = static_cast<UINT>(mode.width);
    driver.present.BackBufferHeight = static_cast<UINT>(mode.height);
    if (!D3D8DeviceReset(false)) return false;
    RestoreWindowSize();
    return true;
}

IDirect3DSurface8* DepthSurface(Raster* zBuffer) {
    if (!zBuffer) return nullptr;
    const D3D8RasterExt* ext = D3D8RasterGetExt(TopRaster(zBuffer));
    return ext && ext->resource ? static_cast<IDirect3DSurface8*>(ext->resource) : nullptr;
}

// Level 0 (of the selected face) of a camera texture, with a reference;
// null when it has none.
IDirect3DSurface8* CameraTextureSurface(Raster* top) { return D3D8RasterLevelSurface(top, 0); }

bool IsRenderTarget(IDirect3DSurface8* surface) {
    D3DSURFACE_DESC desc{};
    return !D3D8Failed(surface->GetDesc(&desc)) && (desc.Usage & D3DUSAGE_RENDERTARGET);
}

void SetRenderTarget(Camera* camera) {
    D3D8Driver& driver = d3d8Driver;
    Raster* top = TopRaster(camera->frameBuffer);
    IDirect3DSurface8* depth = DepthSurface(camera->zBuffer);
    if (top->type == RasterTypeCameraTexture) {
        IDirect3DSurface8* surface = CameraTextureSurface(top);
        if (surface && IsRenderTarget(surface)) {
            driver.device->SetRenderTarget(surface, depth);
        } else {
            driver.device->SetRenderTarget(driver.renderTarget, depth);
            driver.copyToCameraTexture = true;
        }
        if (surface) surface->Release();
        return;
    }
    const D3D8RasterExt* ext = D3D8RasterGetExt(top);
    IDirect3DSurface8* colour = ext && ext->ownSurface ? ext->ownSurface : driver.renderTarget;
    driver.device->SetRenderTarget(colour, depth);
}

// Copies the raster's area of the back buffer into the camera texture.
void CopyToCameraTexture(Raster* raster) {
    IDirect3DSurface8* surface = CameraTextureSurface(TopRaster(raster));
    if (!surface) return;
    const RECT rect = RasterRect(raster);
    const POINT point = {rect.left, rect.top};
    d3d8Driver.device->CopyRects(d3d8Driver.renderTarget, &rect, 1, surface, &point);
    surface->Release();
}

// A camera raster on the device window follows its size; one on a window
// of its own is made again when its window's size changed.
bool CameraRasterReady(Camera* camera) {
    if (TopRaster(camera->frameBuffer)->type != RasterTypeCamera) return true;
    return D3D8RasterOwnWindow(camera->frameBuffer) ? D3D8CameraWindowReady(camera) : FollowWindow();
}

bool Begin(Camera* camera) {
    D3D8Driver& driver = d3d8Driver;
    if (!CameraRasterReady(camera)) return false;
    const HRESULT level = driver.device->TestCooperativeLevel();
    if (level == D3DERR_DEVICENOTRESET && !D3D8DeviceReset(true)) return false;
    if (level == D3DERR_DEVICELOST) return false;
    // A reset drops the swap chains of other windows: this camera's is made
    // again.
    if (level == D3DERR_DEVICENOTRESET && D3D8RasterOwnWindow(camera->frameBuffer) && !D3D8CameraWindowReady(camera))
        return false;
    Raster* raster = camera->frameBuffer;
    // After any reset above: a reset forgets the transforms.
    SetViewTransform(camera);
    SetProjection(camera);
    SetRenderTarget(camera);
    SetViewport(raster);
    // Linear fog runs from this camera's fog plane to its far plane.
    D3D8WriteFogType(d3d8Shadow.fogType);
    // One scene holds every camera update of a frame (split-screen views,
    // then the main camera) until the frame is shown.
    if (driver.inScene) return true;
    if (D3D8Failed(driver.device->BeginScene())) return false;
    driver.inScene = true;
    return true;
}

D3DCOLOR Argb(const RGBA* colour) {
    return colour ? D3DCOLOR_ARGB(colour->alpha, colour->red, colour->green, colour->blue) : 0;
}

DWORD ClearFlags(i32 mode) {
    DWORD flags = 0;
    if (mode & CameraClearImage) flags |= D3DCLEAR_TARGET;
    if (mode & CameraClearZ) flags |= D3DCLEAR_ZBUFFER;
    if ((mode & (CameraClearZ | CameraClearStencil)) && d3d8Driver.hasStencil) flags |= D3DCLEAR_STENCIL;
    return flags;
}

// Through the camera's own surfaces; outside the camera's update the
// device's render target is set back afterwards.
i32 ClearOnOwnWindow(Camera* camera, const RGBA* colour, i32 mode) {
    D3D8Driver& driver = d3d8Driver;
    if (!D3D8CameraWindowReady(camera)) return 0;
    const bool updating = driver.currentCamera == camera;
    if (!updating) SetRenderTarget(camera);
    SetViewport(camera->frameBuffer);
    const HRESULT result =
        driver.device->Clear(0, nullptr, ClearFlags(mode), Argb(colour), 1.0f, driver.stencilClearValue);
    if (!updating) driver.device->SetRenderTarget(driver.renderTarget, driver.depthStencil);
    return D3D8Failed(result) ? 0 : 1;
}

}  // namespace

i32 D3D8CameraBeginUpdate(void* /*out*/, void* inOut, i32 /*integer*/) {
    auto* camera = static_cast<Camera*>(inOut);
    D3D8Driver& driver = d3d8Driver;
    if (!driver.device || !camera || !camera->frameBuffer) return 0;
    driver.currentCamera = camera;
    if (Begin(camera)) return 1;
    driver.currentCamera = nullptr;
    return 0;
}

i32 D3D8CameraEndUpdate(void* /*out*/, void* inOut, i32 /*integer*/) {
    auto* camera = static_cast<Camera*>(inOut);
    D3D8Driver& driver = d3d8Driver;
    if (!driver.device) return 0;
    if (driver.copyToCameraTexture && camera && camera->frameBuffer) CopyToCameraTexture(camera->frameBuffer);
    driver.copyToCameraTexture = false;
    driver.device->SetRenderTarget(driver.renderTarget, driver.depthStencil);
    driver.currentCamera = nullptr;
    return 1;
}

i32 D3D8CameraClear(void* out, void* inOut, i32 integer) {
    auto* camera = static_cast<Camera*>(out);
    const auto* colour = static_cast<const RGBA*>(inOut);
    D3D8Driver& driver = d3d8Driver;
    RECT client;
    if (!driver.device || !camera || !camera->frameBuffer) return 0;
    if (D3D8RasterOwnWindow(camera->frameBuffer)) return ClearOnOwnWindow(camera, colour, integer);
    if (!ClientArea(&client)) return 0;
    DWORD flags = ClearFlags(integer);
    const D3DCOLOR argb = Argb(colour);
    Raster* raster = camera->frameBuffer;
    if (TopRaster(raster)->type != RasterTypeCameraTexture) {
        SetViewport(raster);
        return D3D8Failed(driver.device->Clear(0, nullptr, flags, argb, 1.0f, driver.stencilClearValue)) ? 0 : 1;
    }
    // A camera texture made as a render target is cleared where it is drawn,
    // as begin-update draws into it. Going through the back buffer would
    // copy the back buffer's old picture over the texture wherever the
    // back buffer cannot take the camera's depth surface, and would leave
    // out the part of a texture larger than the back buffer. Only a texture
    // the device cannot draw into is cleared in the back buffer and copied.
    if (!camera->zBuffer) flags &= D3DCLEAR_TARGET;
    IDirect3DSurface8* savedTarget = nullptr;
    IDirect3DSurface8* savedDepth = nullptr;
    driver.device->GetRenderTarget(&savedTarget);
    driver.device->GetDepthStencilSurface(&savedDepth);
    // Setting a render target resets the viewport: a clear within a camera's
    // update must leave that camera's viewport in place.
    D3DVIEWPORT8 savedViewport{};
    const bool viewportSaved = !D3D8Failed(driver.device->GetViewport(&savedViewport));
    IDirect3DSurface8* texture = CameraTextureSurface(TopRaster(raster));
    const bool direct = texture && IsRenderTarget(texture);
    HRESULT result =
        driver.device->SetRenderTarget(direct ? texture : driver.renderTarget, DepthSurface(camera->zBuffer));
    if (texture) texture->Release();
    if (!D3D8Failed(result)) {
        SetViewport(raster);
        result = driver.device->Clear(0, nullptr, flags, argb, 1.0f, driver.stencilClearValue);
        if (!direct) CopyToCameraTexture(raster);
    }
    driver.device->SetRenderTarget(savedTarget, savedDepth);
    if (viewportSaved) driver.device->SetViewport(&savedViewport);
    if (savedTarget) savedTarget->Release();
    if (savedDepth) savedDepth->Release();
    return D3D8Failed(result) ? 0 : 1;
}

i32 D3D8RasterShowRaster(void* out, void* /*inOut*/, i32 integer) {
    D3D8Driver& driver = d3d8Driver;
    if (!driver.device) return 0;
    if (driver.inScene) {
        driver.device->EndScene();
        driver.inScene = false;
    }
    const bool waitForBlank = (integer & 1) != 0;
    D3DPRESENT_PARAMETERS& present = driver.present;
    bool changed = false;
    if (!present.Windowed) {
        const UINT interval = waitForBlank ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
        changed = present.FullScreen_PresentationInterval != interval;
        present.FullScreen_PresentationInterval = interval;
    } else if (present.SwapEffect == D3DSWAPEFFECT_COPY || present.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC) {
        const D3DSWAPEFFECT effect = waitForBlank ? D3DSWAPEFFECT_COPY_VSYNC : D3DSWAPEFFECT_COPY;
        changed = present.SwapEffect != effect;
        present.SwapEffect = effect;
    }
    if (changed && !D3D8DeviceReset(false)) return 0;
    // A camera raster on a window of its own presents its swap chain.
    Raster* raster = static_cast<Raster*>(out);
    IDirect3DSwapChain8* chain = raster ? D3D8RasterGetExt(TopRaster(raster))->swapChain : nullptr;
    const HRESULT result =
        chain ? chain->Present(nullptr, nullptr, nullptr, nullptr) : driver.device->Present(nullptr, nullptr, nullptr, nullptr);
    if (result == D3DERR_DEVICELOST && driver.device->TestCooperativeLevel() == D3DERR_DEVICENOTRESET)
        D3D8DeviceReset(true);
    return D3D8Failed(result) ? 0 : 1;
}
