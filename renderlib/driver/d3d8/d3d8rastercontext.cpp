/*
 * Holds the current raster context and clears rectangles in it. D3D8RasterClearRect finds the top
 * raster, cuts the rectangle to the context's area and then chooses by type: normal and texture
 * rasters are locked and written by the processor, the others are cleared by the device. Device
 * clears change the viewport and sometimes the targets, so SavedTargets puts both back afterwards.
 */
#include "renderlib/driver/d3d8/d3d8rastercontext.h"

#include "base/endian.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8errors.h"
#include "renderlib/driver/d3d8/d3d8pixel.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8rasterlock.h"
#include "renderlib/driver/d3d8/d3d8rastersurface.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/raster.h"

namespace {

Raster* context = nullptr;

// The rectangle in the top raster, cut to the context's area; false when
// nothing is left.
bool TopRect(const Raster* raster, const RasterRect* rect, RECT* out) {
    const RECT area = D3D8RasterArea(raster);
    // The rectangle moves from context to top-raster coordinates before it is cut. With an area
    // from 10 to 110, x -5 and width 20 give 5 to 25, cut to 10 to 25.
    RECT r{area.left + rect->x, area.top + rect->y, area.left + rect->x + rect->w, area.top + rect->y + rect->h};
    if (r.left < area.left) r.left = area.left;
    if (r.top < area.top) r.top = area.top;
    if (r.right > area.right) r.right = area.right;
    if (r.bottom > area.bottom) r.bottom = area.bottom;
    *out = r;
    return r.left < r.right && r.top < r.bottom;
}

i32 ClearPixels(Raster* top, const RECT& r, u32 value) {
    u8* pixels = nullptr;
    if (!D3D8RasterLock(&pixels, top, RasterLockWrite)) return 0;
    for (LONG y = r.top; y < r.bottom; ++y) {
        // The stride is read after the lock, since D3D8RasterCreate leaves it at 0.
        u8* row = pixels + static_cast<i64>(y) * top->stride;
        for (LONG x = r.left; x < r.right; ++x) {
            switch (top->depth) {
            case 32: LE_WriteU32(row + 4 * x, value); break;
            case 16: LE_WriteU16(row + 2 * x, static_cast<u16>(value)); break;
            default: row[x] = static_cast<u8>(value); break;
            }
        }
    }
    return D3D8RasterUnlock(top);
}

D3DRECT ToD3DRect(const RECT& r) { return D3DRECT{r.left, r.top, r.right, r.bottom}; }

// Clears reach the whole of the current render target.
void FullViewport(IDirect3DDevice8* device) {
    // Direct3D clips a clear to the viewport, so a smaller one left by earlier drawing would cut
    // the rectangle. If the target cannot be had, the viewport stays as it is.
    IDirect3DSurface8* target = nullptr;
    if (D3D8Failed(device->GetRenderTarget(&target))) return;
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    // GetRenderTarget adds a reference, which has to be given back on each call.
    target->Release();
    const D3DVIEWPORT8 viewport{0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
    device->SetViewport(&viewport);
}

// The device's targets and viewport, put back when the clear ends.
class SavedTargets {
public:
    explicit SavedTargets(IDirect3DDevice8* device) : m_device(device) {
        device->GetRenderTarget(&m_target);
        // A device without a depth surface fails here; the null is then passed back in the
        // destructor, which leaves it without one again.
        if (D3D8Failed(device->GetDepthStencilSurface(&m_depth))) m_depth = nullptr;
        device->GetViewport(&m_viewport);
    }
    ~SavedTargets() {
        // The targets go back before the viewport, because SetRenderTarget resets the viewport to
        // the whole target. The references taken in the constructor are dropped last, so both
        // surfaces are still alive for the call.
        m_device->SetRenderTarget(m_target, m_depth);
        m_device->SetViewport(&m_viewport);
        if (m_target) m_target->Release();
        if (m_depth) m_depth->Release();
    }
    SavedTargets(const SavedTargets&) = delete;
    SavedTargets& operator=(const SavedTargets&) = delete;
    IDirect3DSurface8* Target() const { return m_target; }
    IDirect3DSurface8* Depth() const { return m_depth; }

private:
    IDirect3DDevice8* m_device;
    IDirect3DSurface8* m_target = nullptr;
    IDirect3DSurface8* m_depth = nullptr;
    D3DVIEWPORT8 m_viewport{};
};

i32 ClearZBuffer(Raster* top, const RECT& r) {
    IDirect3DDevice8* device = d3d8Driver.device;
    auto* surface = static_cast<IDirect3DSurface8*>(D3D8RasterGetExt(top)->resource);
    if (!surface) return 0;
    SavedTargets saved(device);
    // A null render target keeps the current one, so only the depth surface changes. Nothing is
    // switched when the raster's surface is already in use.
    if (surface != saved.Depth() && D3D8Failed(device->SetRenderTarget(nullptr, surface))) return 0;
    FullViewport(device);
    const D3DRECT rect = ToD3DRect(r);
    return D3D8Failed(device->Clear(1, &rect, D3DCLEAR_ZBUFFER, 0, 1.0f, 0)) ? 0 : 1;
}

// The value as an A8R8G8B8 colour.
bool TargetColour(const Raster* top, u32 value, D3DCOLOR* colour) {
    // At 32 bits the value already has the layout Clear expects. Other depths are decoded and
    // packed again: 0xF800 in 565 becomes 0xFFF80000.
    if (top->depth == 32) {
        *colour = value;
        return true;
    }
    RGBA rgba;
    u32 pixel = 0;
    if (!D3D8PixelToRgba(&rgba, value, i32{top->format} << 8) || !D3D8RgbaToPixel(&pixel, &rgba, RasterFormat8888))
        return false;
    *colour = pixel;
    return true;
}

bool ClearTarget(IDirect3DDevice8* device, const D3DRECT& rect, D3DCOLOR colour) {
    FullViewport(device);
    return !D3D8Failed(device->Clear(1, &rect, D3DCLEAR_TARGET, colour, 1.0f, 0));
}

i32 ClearCameraTexture(Raster* top, const RECT& r, D3DCOLOR colour) {
    IDirect3DDevice8* device = d3d8Driver.device;
    IDirect3DSurface8* level = D3D8RasterSurface(top);
    if (!level) return 0;
    D3DSURFACE_DESC desc{};
    level->GetDesc(&desc);
    const D3DRECT rect = ToD3DRect(r);
    i32 cleared = 0;
    {
        // The inner block makes saved restore the device's targets before the texture's surface is
        // released below.
        SavedTargets saved(device);
        // D3D8RasterCreateCameraTexture may have had to make a plain texture in the display
        // format, which cannot be a render target and takes the copy path.
        if (desc.Usage & D3DUSAGE_RENDERTARGET) {
            cleared = !D3D8Failed(device->SetRenderTarget(level, nullptr)) && ClearTarget(device, rect, colour);
        } else {
            // Cleared in the back buffer, then copied.
            const POINT at{r.left, r.top};
            // CopyRects does not convert between formats, so this path relies on the texture
            // having the format of the current target.
            cleared = ClearTarget(device, rect, colour) && saved.Target() &&
                      !D3D8Failed(device->CopyRects(saved.Target(), &r, 1, level, &at));
        }
    }
    level->Release();
    return cleared;
}

}  // namespace

i32 D3D8RasterSetContext(Raster* raster) {
    context = raster;
    return 1;
}

Raster* D3D8RasterGetContext() { return context; }

i32 D3D8RasterClearRect(const RasterRect* rect, u32 pixelValue) {
    if (!context) return 0;
    Raster* top = D3D8RasterTop(context);
    RECT r;
    // A rectangle wholly outside the context leaves nothing to do and counts as success.
    if (!TopRect(context, rect, &r)) return 1;
    switch (top->type) {
    case RasterTypeNormal:
    case RasterTypeTexture: return ClearPixels(top, r, pixelValue);
    case RasterTypeZBuffer: return d3d8Driver.device ? ClearZBuffer(top, r) : 0;
    case RasterTypeCamera:
    case RasterTypeCameraTexture: {
        D3DCOLOR colour = 0;
        if (!d3d8Driver.device || !TargetColour(top, pixelValue, &colour)) return 0;
        if (top->type == RasterTypeCameraTexture) return ClearCameraTexture(top, r, colour);
        // No target is set here, so the clear goes to the one the device has now; saved is needed
        // for the viewport that ClearTarget widens.
        const SavedTargets saved(d3d8Driver.device);
        return ClearTarget(d3d8Driver.device, ToD3DRect(r), colour) ? 1 : 0;
    }
    default: ErrorReport(CoreModuleId, ErrInvalidRasterFormat); return 0;
    }
}

i32 D3D8RasterClear(u32 pixelValue) {
    if (!context) return 0;
    const RasterRect whole{0, 0, context->width, context->height};
    return D3D8RasterClearRect(&whole, pixelValue);
}
