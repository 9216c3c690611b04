#pragma once
// A texture: a chain of level surfaces, each half the size of the one before.
#include <memory>
#include <vector>

#include "os/d3d8/d3d8.h"
#include "os/d3d8/resource.h"
#include "os/d3d8/surface.h"

namespace d3dref {

class Texture final : public IDirect3DTexture8 {
public:
    // levels: the number wanted (0 for the whole chain down to 1 x 1), at
    // most LevelsFor(width, height).
    Texture(Device& device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~Texture() = default;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(m_levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    Surface* Level(UINT level) { return level < m_levels.size() ? m_levels[level].get() : nullptr; }
    Resource& GetResource() { return *m_resource; }

    static UINT LevelsFor(UINT width, UINT height);
    static size_t BytesFor(UINT width, UINT height, UINT levels, D3DFORMAT format);

private:
    ULONG m_refs = 1;
    std::vector<std::unique_ptr<Surface>> m_levels;
    std::unique_ptr<Resource> m_resource;
};

// A cube texture: six faces, each a texture of its own (so a face's level
// surfaces count their references with that face), held by the cube.
class CubeTexture final : public IDirect3DCubeTexture8 {
public:
    static constexpr UINT kFaces = 6;

    CubeTexture(Device& device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~CubeTexture();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override { return m_faces[0]->GetDevice(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD GetLevelCount() override { return m_faces[0]->GetLevelCount(); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override { return m_faces[0]->GetLevelDesc(level, desc); }
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface8** surface) override;

    Resource& GetResource() { return m_faces[0]->GetResource(); }

private:
    ULONG m_refs = 1;
    Texture* m_faces[kFaces];
};

}  // namespace d3dref
