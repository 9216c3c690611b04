#include <vector>

#include "os/d3d8/buffer.h"
#include "os/d3d8/device.h"
#include "os/d3d8/ff_fvf.h"
#include "os/d3d8/format.h"
#include "os/d3d8/profile.h"
#include "os/d3d8/surface.h"
#include "os/d3d8/texture.h"

namespace d3dref {

namespace {

bool IsPowerOfTwo(UINT v) { return v != 0 && (v & (v - 1)) == 0; }

bool IsPool(D3DPOOL pool) { return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM; }

constexpr DWORD kBufferUsages = D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DONOTCLIP |
                                D3DUSAGE_POINTS | D3DUSAGE_DYNAMIC;

// Usage and pool rules that vertex and index buffers share.
bool ValidBufferUsage(DWORD usage, D3DPOOL pool) {
    if (!IsPool(pool) || (usage & ~kBufferUsages)) return false;
    return !((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED);
}

}  // namespace

HRESULT Device::CheckTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                             size_t copies) const {
    if (width == 0 || height == 0 || !IsPool(pool)) return D3DERR_INVALIDCALL;
    if (width > m_caps.MaxTextureWidth || height > m_caps.MaxTextureHeight) return D3DERR_INVALIDCALL;
    if ((m_caps.TextureCaps & D3DPTEXTURECAPS_POW2) && (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)))
        return D3DERR_INVALIDCALL;
    if ((m_caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) && width != height) return D3DERR_INVALIDCALL;
    if (usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_INVALIDCALL;
    if (usage & D3DUSAGE_RENDERTARGET) {
        if (pool != D3DPOOL_DEFAULT || !SupportsRenderTarget(m_profile, format)) return D3DERR_INVALIDCALL;
    } else if (!SupportsTexture(m_profile, format)) {
        return D3DERR_INVALIDCALL;
    }
    const UINT chain = Texture::LevelsFor(width, height);
    if (levels > chain) return D3DERR_INVALIDCALL;
    if (!Fits(pool, copies * Texture::BytesFor(width, height, levels ? levels : chain, format)))
        return D3DERR_OUTOFVIDEOMEMORY;
    return D3D_OK;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture8** texture) {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (HRESULT hr = CheckTexture(width, height, levels, usage, format, pool, 1); FAILED(hr)) return hr;
    *texture = new Texture(*this, width, height, levels, usage, format, pool);
    return D3D_OK;
}

HRESULT Device::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DCubeTexture8** texture) {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (!(m_caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP)) return D3DERR_INVALIDCALL;
    if (HRESULT hr = CheckTexture(edge, edge, levels, usage, format, pool, CubeTexture::kFaces); FAILED(hr)) return hr;
    *texture = new CubeTexture(*this, edge, levels, usage, format, pool);
    return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer8** buffer) {
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0 || !ValidBufferUsage(usage, pool)) return D3DERR_INVALIDCALL;
    if (fvf != 0) {
        // A buffer with a vertex format holds at least one vertex.
        ff::FvfLayout layout;
        if (!ff::DecodeFvf(fvf, layout) || length < layout.stride) return D3DERR_INVALIDCALL;
    }
    if (!Fits(pool, length)) return D3DERR_OUTOFVIDEOMEMORY;
    *buffer = new VertexBuffer(*this, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer8** buffer) {
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    // 32-bit indices need MaxVertexIndex above 0xFFFF.
    const bool wide = format == D3DFMT_INDEX32 && m_caps.MaxVertexIndex > 0xFFFF;
    if (format != D3DFMT_INDEX16 && !wide) return D3DERR_INVALIDCALL;
    if (length < (wide ? 4u : 2u) || !ValidBufferUsage(usage, pool)) return D3DERR_INVALIDCALL;
    if (!Fits(pool, length)) return D3DERR_OUTOFVIDEOMEMORY;
    *buffer = new IndexBuffer(*this, length, usage, format, pool);
    return D3D_OK;
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                          D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface8** surface) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (width == 0 || height == 0 || multiSample != D3DMULTISAMPLE_NONE || !SupportsDepthStencil(m_profile, format))
        return D3DERR_INVALIDCALL;
    if (!Fits(D3DPOOL_DEFAULT, Surface::PitchFor(width, format) * height)) return D3DERR_OUTOFVIDEOMEMORY;
    *surface = Surface::CreateStandalone(*this, width, height, format, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, false,
                                         false);
    return D3D_OK;
}

HRESULT Device::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (width == 0 || height == 0 || FormatBytes(format) == 0 || IsDepthFormat(format)) return D3DERR_INVALIDCALL;
    *surface = Surface::CreateStandalone(*this, width, height, format, D3DPOOL_SYSTEMMEM, 0, false, true);
    return D3D_OK;
}

HRESULT Device::CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT rectCount,
                          IDirect3DSurface8* destination, const POINT* destPoints) {
    Surface* from = AsSurface(source);
    Surface* to = AsSurface(destination);
    if (!Owns(from) || !Owns(to) || from == to) return D3DERR_INVALIDCALL;
    // Pixels are copied as they are: same format, no stretching, no depth.
    if (from->Format() != to->Format() || IsDepthFormat(from->Format())) return D3DERR_INVALIDCALL;
    if (from->IsLocked() || to->IsLocked()) return D3DERR_INVALIDCALL;

    const RECT whole{0, 0, static_cast<LONG>(from->Width()), static_cast<LONG>(from->Height())};
    const UINT count = sourceRects ? rectCount : 1;
    std::vector<RECT> rects(count);
    std::vector<POINT> points(count);
    for (UINT i = 0; i < count; ++i) {
        const RECT r = sourceRects ? sourceRects[i] : whole;
        const POINT p = destPoints ? destPoints[i] : POINT{r.left, r.top};
        if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > whole.right ||
            r.bottom > whole.bottom)
            return D3DERR_INVALIDCALL;
        if (p.x < 0 || p.y < 0 || static_cast<u64>(p.x) + (r.right - r.left) > to->Width() ||
            static_cast<u64>(p.y) + (r.bottom - r.top) > to->Height())
            return D3DERR_INVALIDCALL;
        rects[i] = r;
        points[i] = p;
    }
    FinishDraws();
    for (UINT i = 0; i < count; ++i) CopyRect(*from, rects[i], *to, points[i].x, points[i].y);
    return D3D_OK;
}

}  // namespace d3dref
