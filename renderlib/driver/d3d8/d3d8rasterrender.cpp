/*
 * Puts one raster onto the current context raster, either by a surface copy or by drawing a
 * textured quad. D3D8RasterRender chooses between the two from the types of both top rasters, the
 * scaling, the blending and the formats. The quad path sets its states through the render-state
 * cache, and two scoped objects keep the previous states, render target and viewport and put them
 * back when the drawing ends. A combination that neither path can serve reports a device error and
 * returns 0.
 */
#include <cstdint>

#include "renderlib/driver/d3d8/d3d82drend.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8errors.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8rastercontext.h"
#include "renderlib/driver/d3d8/d3d8rastersurface.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/src/pipe/p2/immediate.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/raster.h"

namespace {

// Engine values of the states the drawing sets.
enum : std::uintptr_t {
    FilterNearest = 1,
    FilterLinear = 2,
    AddressClamp = 3,
    BlendSrcAlpha = 5,
    BlendInvSrcAlpha = 6,
    CullNone = 1,
};

// Has to list every engine state that DrawTextured sets; one left out would keep the quad's value
// for whatever is drawn next.
constexpr i32 StateCodes[] = {RenderStateSrcBlend,        RenderStateDestBlend,     RenderStateVertexAlphaEnable,
                              RenderStateFogEnable,       RenderStateTextureFilter, RenderStateTextureAddressU,
                              RenderStateTextureAddressV, RenderStateTextureRaster, RenderStateZTestEnable,
                              RenderStateCullMode};
constexpr i32 StateCount = static_cast<i32>(sizeof(StateCodes) / sizeof(StateCodes[0]));

// Returns the failure value itself, so a caller can report and leave in one statement.
i32 Unsupported() {
    ErrorReport(CoreModuleId, ErrDevice, "SRC, DST Raster render combination not supported");
    return 0;
}

// Copies the whole source area; of the rect only x and y count, as the place of its top-left
// corner. Positions are moved into the top raster's surface: a destination at offset 16,8 and a
// rect at 4,4 give the point 20,12.
i32 Copy(Raster* source, Raster* destination, const RasterRect* rect, bool scaled) {
    // CopyRects neither stretches nor converts between formats, so both cases are refused before
    // any surface is fetched.
    if (scaled || source->format != destination->format) return Unsupported();
    IDirect3DSurface8* from = D3D8RasterSurface(source);
    IDirect3DSurface8* to = D3D8RasterSurface(destination);
    const RECT area = D3D8RasterArea(source);
    const POINT at{destination->offsetX + rect->x, destination->offsetY + rect->y};
    const bool copied = from && to && !D3D8Failed(d3d8Driver.device->CopyRects(from, &area, 1, to, &at));
    // D3D8RasterSurface hands out a reference, so each surface that was found is released, even
    // when the other was missing or the copy failed.
    if (from) from->Release();
    if (to) to->Release();
    return copied ? 1 : Unsupported();
}

// The engine's states the drawing changes, and the device's alpha switches
// that follow the texture's alpha, put back when the drawing ends.
class SavedStates {
public:
    SavedStates() {
        for (i32 i = 0; i < StateCount; ++i) D3D8RenderStateGetEngine(StateCodes[i], &m_values[i]);
        D3D8GetRenderState(D3DRS_ALPHABLENDENABLE, &m_alphaBlend);
        D3D8GetRenderState(D3DRS_ALPHATESTENABLE, &m_alphaTest);
    }
    ~SavedStates() {
        for (i32 i = 0; i < StateCount; ++i) D3D8RenderStateSetEngine(StateCodes[i], m_values[i]);
        // Last, because setting the raster and vertex alpha above can change these two switches
        // again.
        D3D8SetRenderState(D3DRS_ALPHABLENDENABLE, m_alphaBlend);
        D3D8SetRenderState(D3DRS_ALPHATESTENABLE, m_alphaTest);
    }
    SavedStates(const SavedStates&) = delete;
    SavedStates& operator=(const SavedStates&) = delete;

private:
    std::uintptr_t m_values[StateCount] = {};
    u32 m_alphaBlend = 0;
    u32 m_alphaTest = 0;
};

// A camera texture's level 0 as the render target while it is drawn into,
// when it was made as one.
class CameraTextureTarget {
public:
    explicit CameraTextureTarget(Raster* destination) {
        IDirect3DDevice8* device = d3d8Driver.device;
        // Read before the target changes, since SetRenderTarget resets the viewport to the whole
        // new surface.
        device->GetViewport(&m_viewport);
        Raster* top = D3D8RasterTop(destination);
        // For any other destination m_level stays null, and the destructor then only restores the
        // viewport.
        if (top->type != RasterTypeCameraTexture) return;
        m_level = D3D8RasterSurface(top);
        D3DSURFACE_DESC desc{};
        if (!m_level || D3D8Failed(m_level->GetDesc(&desc)) || !(desc.Usage & D3DUSAGE_RENDERTARGET)) return;
        if (D3D8Failed(device->GetRenderTarget(&m_target))) return;
        // The device may have no depth surface; null is then what goes back with the old target.
        if (D3D8Failed(device->GetDepthStencilSurface(&m_depth))) m_depth = nullptr;
        m_isTarget = !D3D8Failed(device->SetRenderTarget(m_level, nullptr));
    }
    // Drawn into the back buffer instead: the area is copied.
    ~CameraTextureTarget() {
        IDirect3DDevice8* device = d3d8Driver.device;
        if (m_isTarget) {
            device->SetRenderTarget(m_target, m_depth);
        } else if (m_level && d3d8Driver.renderTarget) {
            const RECT drawn{static_cast<LONG>(m_drawn.X), static_cast<LONG>(m_drawn.Y),
                             static_cast<LONG>(m_drawn.X + m_drawn.Width), static_cast<LONG>(m_drawn.Y + m_drawn.Height)};
            const POINT at{drawn.left, drawn.top};
            device->CopyRects(d3d8Driver.renderTarget, &drawn, 1, m_level, &at);
        }
        // Only after the old target is back, because setting a target overwrites the viewport.
        device->SetViewport(&m_viewport);
        if (m_target) m_target->Release();
        if (m_depth) m_depth->Release();
        if (m_level) m_level->Release();
    }
    CameraTextureTarget(const CameraTextureTarget&) = delete;
    CameraTextureTarget& operator=(const CameraTextureTarget&) = delete;

    // Limits drawing to the destination's area of its top raster. The area is also remembered, so
    // that the destructor can copy just that part when the back buffer was drawn into.
    void SetViewport(const Raster* destination) {
        m_drawn = D3DVIEWPORT8{static_cast<DWORD>(destination->offsetX), static_cast<DWORD>(destination->offsetY),
                               static_cast<DWORD>(destination->width), static_cast<DWORD>(destination->height), 0.0f,
                               1.0f};
        d3d8Driver.device->SetViewport(&m_drawn);
    }

private:
    IDirect3DSurface8* m_level = nullptr;
    IDirect3DSurface8* m_target = nullptr;
    IDirect3DSurface8* m_depth = nullptr;
    D3DVIEWPORT8 m_viewport{};
    D3DVIEWPORT8 m_drawn{};
    bool m_isTarget = false;
};

// Draws the source's area of its top raster as a quad of two triangles. The rect's size is used
// only when scaling; otherwise the quad takes the source's own size.
i32 DrawTextured(Raster* source, Raster* destination, const RasterRect* rect, bool scaled, bool blended) {
    Raster* top = D3D8RasterTop(source);
    const f32 x0 = static_cast<f32>(rect->x);
    const f32 y0 = static_cast<f32>(rect->y);
    const f32 x1 = x0 + static_cast<f32>(scaled ? rect->w : source->width);
    const f32 y1 = y0 + static_cast<f32>(scaled ? rect->h : source->height);
    // An empty top raster counts as 1 wide and high, to keep the divisions below from dividing by
    // zero.
    const f32 topWidth = static_cast<f32>(top->width > 0 ? top->width : 1);
    const f32 topHeight = static_cast<f32>(top->height > 0 ? top->height : 1);
    // Texture coordinates are fractions of the top raster, as that is the texture being set. A
    // source 64 wide at offset 32 in a top raster 128 wide runs from 0.25 to 0.75.
    const f32 u0 = static_cast<f32>(source->offsetX) / topWidth;
    const f32 v0 = static_cast<f32>(source->offsetY) / topHeight;
    const f32 u1 = static_cast<f32>(source->offsetX + source->width) / topWidth;
    const f32 v1 = static_cast<f32>(source->offsetY + source->height) / topHeight;
    // Strip order: top left, top right, bottom left, bottom right.
    Im2DVertex quad[4] = {{x0, y0, 0.0f, 1.0f, 0xFFFFFFFFu, u0, v0},
                          {x1, y0, 0.0f, 1.0f, 0xFFFFFFFFu, u1, v0},
                          {x0, y1, 0.0f, 1.0f, 0xFFFFFFFFu, u0, v1},
                          {x1, y1, 0.0f, 1.0f, 0xFFFFFFFFu, u1, v1}};

    // Built before the saved states and so destroyed after them: the states are put back first,
    // then the target and viewport.
    CameraTextureTarget target(destination);
    target.SetViewport(destination);
    const SavedStates saved;
    const bool blend = blended && D3D8RasterGetExt(top)->hasAlpha;
    D3D8RenderStateSetEngine(RenderStateTextureRaster, reinterpret_cast<std::uintptr_t>(top));
    D3D8RenderStateSetEngine(RenderStateVertexAlphaEnable, blend ? 1 : 0);
    if (blend) {
        D3D8RenderStateSetEngine(RenderStateSrcBlend, BlendSrcAlpha);
        D3D8RenderStateSetEngine(RenderStateDestBlend, BlendInvSrcAlpha);
    } else {
        // Written directly and after the raster is set, since the texture's alpha could have
        // turned them on; an unblended picture must overwrite every pixel.
        D3D8SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        D3D8SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    }
    D3D8RenderStateSetEngine(RenderStateFogEnable, 0);
    // At its own size each texel meets one pixel and needs no filtering; a stretched picture is
    // smoothed.
    D3D8RenderStateSetEngine(RenderStateTextureFilter, scaled ? FilterLinear : FilterNearest);
    // Clamped, so that filtering at the border doesn't pull in texels from the opposite edge.
    D3D8RenderStateSetEngine(RenderStateTextureAddressU, AddressClamp);
    D3D8RenderStateSetEngine(RenderStateTextureAddressV, AddressClamp);
    D3D8RenderStateSetEngine(RenderStateZTestEnable, 0);
    D3D8RenderStateSetEngine(RenderStateCullMode, CullNone);
    return D3D8Im2DRenderPrimitive(PrimTypeTriStrip, quad, 4);
}

// True for an unscaled picture, and for a scaled one whose rect happens to have the source's size,
// such as 64 by 64 into 64 by 64.
bool LandsTexelForPixel(const Raster* source, const RasterRect* rect, bool scaled) {
    return !scaled || (rect->w == source->width && rect->h == source->height);
}

}  // namespace

// Needs a context raster set beforehand and an open device. The types tested are those of the top
// rasters, as a sub-raster shares its parent's surface.
i32 D3D8RasterRender(Raster* raster, const RasterRect* rect, bool scaled, bool blended) {
    Raster* destination = D3D8RasterGetContext();
    if (!destination || !d3d8Driver.device) return Unsupported();
    const u8 sourceType = D3D8RasterTop(raster)->type;
    if (sourceType == RasterTypeZBuffer) return Unsupported();
    switch (D3D8RasterTop(destination)->type) {
    case RasterTypeNormal:
    // A plain or texture destination is only ever copied into, so scaling or a different format
    // fails here.
    case RasterTypeTexture: return Copy(raster, destination, rect, scaled);
    case RasterTypeCamera:
    case RasterTypeCameraTexture:
        // A camera raster is a bare surface and not a texture, so it can't be drawn as a quad.
        if (sourceType == RasterTypeCamera) return Copy(raster, destination, rect, scaled);
        // A picture drawn at its own size with nothing to blend lands texel
        // for pixel: copied, as a drawing would give it, at a fraction of the
        // cost (the viewport effects' picture shown on the screen each frame).
        if (LandsTexelForPixel(raster, rect, scaled) && !(blended && D3D8RasterGetExt(D3D8RasterTop(raster))->hasAlpha) &&
            raster->format == destination->format)
            return Copy(raster, destination, rect, false);
        return DrawTextured(raster, destination, rect, scaled, blended);
    default: return Unsupported();
    }
}
