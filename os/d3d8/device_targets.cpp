/*
 * Manages what the device draws into: the render target, the depth surface, the viewport over
 * them, the scene flag and clears. Both surfaces are held by reference, and changing either one
 * first finishes the queued draws. Setting targets also resets the viewport, so a caller that
 * wants a smaller one must set it afterwards. Clears are not carried out at once but join the same
 * queue as the draws, with their areas and encoded values worked out in advance.
 */
#include <algorithm>

#include "os/d3d8/device.h"
#include "os/d3d8/format.h"
#include "os/d3d8/surface.h"

namespace d3dref {

namespace {

// Rectangles that do not overlap give a result with left past right or top past bottom, which is
// why IsEmpty compares with >= instead of testing for equality.
RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

RECT Bounds(const Surface& s) { return RECT{0, 0, static_cast<LONG>(s.Width()), static_cast<LONG>(s.Height())}; }

}  // namespace

HRESULT Device::SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil) {
    // A null target keeps the current one; a null depth surface means none.
    Surface* target = renderTarget ? AsSurface(renderTarget) : m_renderTarget;
    Surface* depth = AsSurface(depthStencil);
    if (!target) return D3DERR_INVALIDCALL;
    // A kept target passed these checks when it was set, so only a newly given one is tested.
    if (renderTarget && (!Owns(target) || !(target->Usage() & D3DUSAGE_RENDERTARGET))) return D3DERR_INVALIDCALL;
    if (depth) {
        if (!Owns(depth) || !(depth->Usage() & D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
        // The depth surface may be larger than the target but not smaller, so every target pixel
        // has a depth value.
        if (depth->Width() < target->Width() || depth->Height() < target->Height()) return D3DERR_INVALIDCALL;
    }
    // A draw after the switch may read what queued draws write.
    if (target != m_renderTarget || depth != m_depthStencil) FinishDraws();
    // References are taken before the old ones are dropped, as either surface may be the current
    // one. When the target is kept, its count goes up and down by one and ends unchanged.
    target->AddRef();
    if (depth) depth->AddRef();
    if (m_renderTarget) m_renderTarget->Release();
    if (m_depthStencil) m_depthStencil->Release();
    m_renderTarget = target;
    m_depthStencil = depth;
    // This happens even when the same target is set again: the viewport returns to the full target
    // with depth range 0 to 1.
    m_state.viewport = D3DVIEWPORT8{0, 0, target->Width(), target->Height(), 0.0f, 1.0f};
    return D3D_OK;
}

HRESULT Device::GetRenderTarget(IDirect3DSurface8** renderTarget) {
    if (!renderTarget || !m_renderTarget) return D3DERR_INVALIDCALL;
    m_renderTarget->AddRef();
    *renderTarget = m_renderTarget;
    return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface8** depthStencil) {
    // The output is written before the missing surface is reported, so a caller that gets
    // D3DERR_NOTFOUND also has a null pointer.
    if (!depthStencil) return D3DERR_INVALIDCALL;
    *depthStencil = m_depthStencil;
    if (!m_depthStencil) return D3DERR_NOTFOUND;
    m_depthStencil->AddRef();
    return D3D_OK;
}

// Scenes do not nest: a second BeginScene fails until EndScene clears the flag.
HRESULT Device::BeginScene() {
    if (m_inScene) return D3DERR_INVALIDCALL;
    m_inScene = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    if (!m_inScene) return D3DERR_INVALIDCALL;
    m_inScene = false;
    return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    if (count != 0 && !rects) return D3DERR_INVALIDCALL;
    if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_depthStencil) return D3DERR_INVALIDCALL;
    // Reading the format is valid here because the line above has already refused a stencil clear
    // without a depth surface.
    if ((flags & D3DCLEAR_STENCIL) && StencilBits(m_depthStencil->Format()) == 0) return D3DERR_INVALIDCALL;
    if (!m_renderTarget) return D3DERR_INVALIDCALL;
    // Placed after the argument checks, so bad arguments are still reported while the device is
    // lost.
    if (m_cooperation != Cooperation::Ready) return D3D_OK;  // a lost device draws nothing

    // The rectangles are in target coordinates, cut to the viewport.
    const D3DVIEWPORT8& v = m_state.viewport;
    // Turns origin and size into edges, then cuts them to the target. A viewport at (10, 10) of
    // 100 x 40 gives 10, 10, 110, 50; on a 64 x 64 target the right edge becomes 64.
    const RECT viewport = Intersect(
        RECT{static_cast<LONG>(v.X), static_cast<LONG>(v.Y), static_cast<LONG>(v.X + v.Width),
             static_cast<LONG>(v.Y + v.Height)},
        Bounds(*m_renderTarget));
    std::vector<RECT> areas;
    if (count == 0) {
        areas.push_back(viewport);
    } else {
        for (DWORD i = 0; i < count; ++i)
            areas.push_back(Intersect(RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2}, viewport));
    }

    const u32 pixel = EncodeColor(m_renderTarget->Format(), color);
    u32 depthMask = 0, depthValue = 0;
    if (m_depthStencil) {
        const D3DFORMAT f = m_depthStencil->Format();
        // The mask picks the bits a fill may change, so a depth-only clear of a combined format
        // keeps its stencil bits, and the reverse.
        depthMask = ((flags & D3DCLEAR_ZBUFFER) ? DepthMask(f) : 0) | ((flags & D3DCLEAR_STENCIL) ? StencilMask(f) : 0);
        depthValue = EncodeDepth(f, z, stencil);
    }
    // Queued in order with the draws: the targets outlive the queue, as
    // their last release draws it.
    Surface* target = (flags & D3DCLEAR_TARGET) ? m_renderTarget : nullptr;
    Surface* depth = depthMask != 0 ? m_depthStencil : nullptr;
    for (const RECT& area : areas) {
        if (IsEmpty(area)) continue;
        // The lambda copies the area, pointers and values, since it may run after this function
        // has returned. It must touch only the rows it is passed, which need not be the whole
        // area.
        m_pipeline.QueueFill(area.top, area.bottom, [=](i32 top, i32 bottom) {
            const RECT rows{area.left, top, area.right, bottom};
            if (target) FillRect(*target, rows, pixel, 0xFFFFFFFFu);
            const RECT depthRows = depth ? Intersect(rows, Bounds(*depth)) : RECT{};
            if (!IsEmpty(depthRows)) FillRect(*depth, depthRows, depthValue, depthMask);
        });
    }
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT8* viewport) {
    if (!viewport || !m_renderTarget) return D3DERR_INVALIDCALL;
    // The sums are made in 64 bits: X = 0xFFFFFFFF with Width = 2 would wrap to 1 in 32 bits and
    // pass the check.
    const u64 right = static_cast<u64>(viewport->X) + viewport->Width;
    const u64 bottom = static_cast<u64>(viewport->Y) + viewport->Height;
    if (right > m_renderTarget->Width() || bottom > m_renderTarget->Height()) return D3DERR_INVALIDCALL;
    // Written as a negated range test so that a depth that is not a number, for which every
    // comparison is false, is refused too.
    if (!(viewport->MinZ >= 0.0f && viewport->MinZ <= 1.0f && viewport->MaxZ >= 0.0f && viewport->MaxZ <= 1.0f))
        return D3DERR_INVALIDCALL;
    m_state.viewport = *viewport;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* viewport) {
    if (!viewport) return D3DERR_INVALIDCALL;
    *viewport = m_state.viewport;
    return D3D_OK;
}

}  // namespace d3dref
