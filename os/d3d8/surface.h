#pragma once
// A surface: pixels in plain memory, rows pitch bytes apart.
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "base/types.h"
#include "os/d3d8/d3d8.h"
#include "os/d3d8/resource.h"

namespace d3dref {

class Texture;

// Pixel memory starting on a cache line, so that the rasterizer's groups of
// eight 32-bit pixels never straddle two lines.
template <class T>
struct LineAligned {
    using value_type = T;
    static constexpr std::align_val_t kAlignment{64};
    LineAligned() = default;
    template <class U>
    LineAligned(const LineAligned<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlignment)); }
    void deallocate(T* p, std::size_t) { ::operator delete(p, kAlignment); }
    bool operator==(const LineAligned&) const { return true; }
};

class Surface final : public IDirect3DSurface8 {
public:
    // A surface of its own (image, depth-stencil, back buffer), holding one
    // reference for the caller.
    static Surface* CreateStandalone(Device& device, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                     DWORD usage, bool implicit, bool lockable);
    // A level of a texture, counted with it.
    Surface(Texture& container, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage,
            bool lockable);
    ~Surface() = default;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    u8* Bits() { return m_pixels.data(); }
    const u8* Bits() const { return m_pixels.data(); }
    INT Pitch() const { return m_pitch; }
    UINT Width() const { return m_width; }
    UINT Height() const { return m_height; }
    D3DFORMAT Format() const { return m_format; }
    DWORD Usage() const { return m_usage; }
    UINT BytesPerPixel() const { return m_bytesPerPixel; }
    size_t SizeBytes() const { return m_pixels.size(); }
    bool IsLocked() const { return m_locked; }
    Texture* Container() const { return m_container; }
    // The device that made the surface, or null once it is gone.
    Device* Owner() const;

    // Exchanges pixels with a surface of the same size and format (a flip).
    void SwapPixels(Surface& other) { m_pixels.swap(other.m_pixels); }

    static size_t PitchFor(UINT width, D3DFORMAT format);

private:
    Surface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage, bool lockable);

    ULONG m_refs = 1;
    Texture* m_container = nullptr;
    std::unique_ptr<Resource> m_resource;  // standalone surfaces only
    UINT m_width;
    UINT m_height;
    D3DFORMAT m_format;
    D3DPOOL m_pool;
    DWORD m_usage;
    UINT m_bytesPerPixel;
    INT m_pitch;
    bool m_lockable;
    bool m_locked = false;
    std::vector<u8, LineAligned<u8>> m_pixels;
};

// Sets each pixel of the rectangle (inside the surface) to value in the bits
// of mask, keeping the others.
void FillRect(Surface& surface, const RECT& rect, u32 value, u32 mask);

// Copies the source rectangle to (x, y) of the destination, both of the same
// format and inside their surfaces.
void CopyRect(const Surface& source, const RECT& rect, Surface& destination, LONG x, LONG y);

// The surface behind an interface pointer, or null for null.
inline Surface* AsSurface(IDirect3DSurface8* s) { return static_cast<Surface*>(s); }

}  // namespace d3dref
