/*
 * Implements pixel storage, reference counting and locking for surfaces, plus filling and copying
 * of rectangles. A surface either stands alone, with its own count and Resource, or is a texture
 * level that forwards its counting and device lookup to the container. m_container tells the two
 * cases apart, and m_resource is set only in the first. LockRect and the last Release of a
 * standalone surface call FinishDraws on the owning device, if there still is one, before the
 * pixels are handed out or freed.
 */
#include "os/d3d8/surface.h"

#include <cstring>

#include "os/d3d8/device.h"
#include "os/d3d8/format.h"
#include "os/d3d8/query.h"
#include "os/d3d8/texture.h"

namespace d3dref {

// For example, 3 pixels of 2 bytes make 6, which rounds up to a pitch of 8.
size_t Surface::PitchFor(UINT width, D3DFORMAT format) {
    // Rows start on 4-byte boundaries.
    return (static_cast<size_t>(width) * FormatBytes(format) + 3) & ~static_cast<size_t>(3);
}

// m_pixels is sized from m_pitch, which is declared before it and so already set; the bytes start
// at zero.
Surface::Surface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage, bool lockable)
    : m_width(width),
      m_height(height),
      m_format(format),
      m_pool(pool),
      m_usage(usage),
      m_bytesPerPixel(FormatBytes(format)),
      m_pitch(static_cast<INT>(PitchFor(width, format))),
      m_lockable(lockable),
      m_pixels(static_cast<size_t>(m_pitch) * height) {}

Surface::Surface(Texture& container, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage,
                 bool lockable)
    : Surface(width, height, format, pool, usage, lockable) {
    m_container = &container;
}

Surface* Surface::CreateStandalone(Device& device, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                   DWORD usage, bool implicit, bool lockable) {
    Surface* s = new Surface(width, height, format, pool, usage, lockable);
    s->m_resource = std::make_unique<Resource>(device, pool, s->m_pixels.size(), implicit);
    return s;
}

Device* Surface::Owner() const {
    // A texture level has no m_resource, so the container must be tested first.
    return m_container ? m_container->GetResource().GetOwner() : m_resource->GetOwner();
}

HRESULT Surface::QueryInterface(REFIID iid, void** object) {
    return QueryFor(this, iid, object, {&IID_IDirect3DSurface8});
}

ULONG Surface::AddRef() {
    if (m_container) return m_container->AddRef();
    return ++m_refs;
}

ULONG Surface::Release() {
    if (m_container) return m_container->Release();
    const ULONG refs = --m_refs;
    if (refs == 0) {
        // Pending draws may still use these pixels. The owner is null when the device went first.
        if (Device* owner = Owner()) owner->FinishDraws();
        delete this;
    }
    return refs;
}

HRESULT Surface::GetDevice(IDirect3DDevice8** device) {
    if (m_container) return m_container->GetDevice(device);
    return m_resource->GetDevice(device);
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{m_format,    D3DRTYPE_SURFACE,      m_usage, m_pool, static_cast<UINT>(m_pixels.size()),
                            D3DMULTISAMPLE_NONE, m_width, m_height};
    return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
    if (!locked || !m_lockable || m_locked) return D3DERR_INVALIDCALL;
    RECT r{0, 0, static_cast<LONG>(m_width), static_cast<LONG>(m_height)};
    if (rect) {
        // A rectangle must be non-empty and lie wholly inside the surface; right and bottom are
        // exclusive, so they may equal the size.
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            rect->right > r.right || rect->bottom > r.bottom)
            return D3DERR_INVALIDCALL;
        r = *rect;
    }
    if (Device* owner = Owner()) owner->FinishDraws();
    m_locked = true;
    locked->Pitch = m_pitch;
    // pBits points at the rectangle's first pixel, but the pitch stays the whole surface's: with a
    // pitch of 16 and 4-byte pixels, left 2 and top 1 give offset 16 + 8 = 24.
    locked->pBits = m_pixels.data() + static_cast<size_t>(r.top) * m_pitch + static_cast<size_t>(r.left) * m_bytesPerPixel;
    return D3D_OK;
}

HRESULT Surface::UnlockRect() {
    if (!m_locked) return D3DERR_INVALIDCALL;
    m_locked = false;
    return D3D_OK;
}

namespace {

// Sets the masked bits of count words of type T; the loop vectorizes.
template <class T>
void FillWords(u8* row, size_t count, u32 value, u32 mask) {
    // With value 0x12345678 and mask 0xFF000000, the word 0xAABBCCDD becomes 0x12BBCCDD.
    const T keep = static_cast<T>(~mask), put = static_cast<T>(value & mask);
    for (size_t i = 0; i < count; ++i) {
        T w;
        std::memcpy(&w, row + i * sizeof(T), sizeof(T));
        w = static_cast<T>((w & keep) | put);
        std::memcpy(row + i * sizeof(T), &w, sizeof(T));
    }
}

}  // namespace

void FillRect(Surface& surface, const RECT& rect, u32 value, u32 mask) {
    const UINT bytes = surface.BytesPerPixel();
    // The mask of a whole pixel, 0xFFFF for 2 bytes. Four bytes are a separate case because
    // shifting a 32-bit value by 32 is undefined.
    const u32 all = bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
    const size_t count = static_cast<size_t>(rect.right - rect.left), rowBytes = count * bytes;
    u8* first = surface.Bits() + static_cast<size_t>(rect.top) * surface.Pitch() + static_cast<size_t>(rect.left) * bytes;
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        u8* row = first + static_cast<size_t>(y - rect.top) * surface.Pitch();
        // Copying works only when the mask covers the whole pixel; otherwise each row keeps its
        // own old bits. The first row is filled by a branch below and then serves as the source.
        if ((mask & all) == all && y > rect.top) {
            std::memcpy(row, first, rowBytes);  // whole pixels: a copy of the first row
        } else if (bytes == 4) {
            FillWords<u32>(row, count, value, mask);
        } else if (bytes == 2) {
            FillWords<u16>(row, count, value, mask);
        } else {
            for (u8* p = row; p < row + rowBytes; p += bytes) StorePixel(p, bytes, (LoadPixel(p, bytes) & ~mask) | (value & mask));
        }
    }
}

// Rows are copied one by one because the two pitches may differ. memcpy requires that the source
// and destination bytes of a row do not overlap.
void CopyRect(const Surface& source, const RECT& rect, Surface& destination, LONG x, LONG y) {
    const UINT bytes = source.BytesPerPixel();
    const size_t rowBytes = static_cast<size_t>(rect.right - rect.left) * bytes;
    for (LONG row = 0; row < rect.bottom - rect.top; ++row) {
        const u8* from = source.Bits() + static_cast<size_t>(rect.top + row) * source.Pitch() +
                         static_cast<size_t>(rect.left) * bytes;
        u8* to = destination.Bits() + static_cast<size_t>(y + row) * destination.Pitch() + static_cast<size_t>(x) * bytes;
        std::memcpy(to, from, rowBytes);
    }
}

}  // namespace d3dref
