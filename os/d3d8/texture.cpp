/*
 * Builds a texture as a chain of Surface levels, and a cube texture as six such textures. Calls
 * that name a level are passed to that level's surface, and cube calls go through a face first.
 * Each texture has one Resource, sized for its entire chain, which also leads back to the owning
 * device.
 */
#include "os/d3d8/texture.h"

#include "os/d3d8/device.h"
#include "os/d3d8/query.h"

namespace d3dref {

UINT Texture::LevelsFor(UINT width, UINT height) {
    UINT levels = 1;
    // Halves the longer side until it is 1: 256 x 64 gives nine levels, 256 down to 1.
    for (UINT size = width > height ? width : height; size > 1; size >>= 1) ++levels;
    return levels;
}

size_t Texture::BytesFor(UINT width, UINT height, UINT levels, D3DFORMAT format) {
    size_t bytes = 0;
    for (UINT i = 0; i < levels; ++i) {
        // The shorter side would reach zero before the longer one, so it stops at 1: level 2 of an
        // 8 x 2 texture is 2 x 1.
        const UINT w = width >> i ? width >> i : 1, h = height >> i ? height >> i : 1;
        bytes += Surface::PitchFor(w, format) * h;
    }
    return bytes;
}

Texture::Texture(Device& device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
    // Zero must be replaced first, because both the loop and BytesFor below need the real count.
    if (levels == 0) levels = LevelsFor(width, height);
    // Textures in video memory cannot be locked; render targets are drawn to and copied.
    const bool lockable = pool != D3DPOOL_DEFAULT;
    for (UINT i = 0; i < levels; ++i) {
        const UINT w = width >> i ? width >> i : 1, h = height >> i ? height >> i : 1;
        m_levels.push_back(std::make_unique<Surface>(*this, w, h, format, pool, usage, lockable));
    }
    m_resource = std::make_unique<Resource>(device, pool, BytesFor(width, height, levels, format), false);
}

HRESULT Texture::QueryInterface(REFIID iid, void** object) {
    return QueryFor(this, iid, object, {&IID_IDirect3DResource8, &IID_IDirect3DBaseTexture8, &IID_IDirect3DTexture8});
}

ULONG Texture::AddRef() { return ++m_refs; }

ULONG Texture::Release() {
    const ULONG refs = --m_refs;
    if (refs == 0) {
        // Draws under way may still read these levels, so they finish before the surfaces are
        // freed. The owner can be null, and then there is nothing to wait for.
        if (Device* owner = m_resource->GetOwner()) owner->FinishDraws();
        delete this;
    }
    return refs;
}

HRESULT Texture::GetDevice(IDirect3DDevice8** device) { return m_resource->GetDevice(device); }

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    Surface* s = Level(level);
    return s ? s->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
    Surface* s = Level(level);
    if (!surface || !s) return D3DERR_INVALIDCALL;
    // The caller owns this reference and must release it.
    s->AddRef();
    *surface = s;
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    Surface* s = Level(level);
    return s ? s->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT Texture::UnlockRect(UINT level) {
    Surface* s = Level(level);
    return s ? s->UnlockRect() : D3DERR_INVALIDCALL;
}

CubeTexture::CubeTexture(Device& device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
    for (Texture*& face : m_faces) face = new Texture(device, edge, edge, levels, usage, format, pool);
}

CubeTexture::~CubeTexture() {
    // This drops only the cube's own reference, so a face with a level surface still held
    // elsewhere outlives the cube.
    for (Texture* face : m_faces) face->Release();
}

HRESULT CubeTexture::QueryInterface(REFIID iid, void** object) {
    return QueryFor(this, iid, object,
                    {&IID_IDirect3DResource8, &IID_IDirect3DBaseTexture8, &IID_IDirect3DCubeTexture8});
}

ULONG CubeTexture::AddRef() { return ++m_refs; }

ULONG CubeTexture::Release() {
    const ULONG refs = --m_refs;
    if (refs == 0) delete this;
    return refs;
}

HRESULT CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface8** surface) {
    return face < kFaces ? m_faces[face]->GetSurfaceLevel(level, surface) : D3DERR_INVALIDCALL;
}

}  // namespace d3dref
