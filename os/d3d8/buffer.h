/*
 * Defines the vertex and index buffer objects behind the Direct3D interfaces. Each one wraps a
 * BufferStorage, which owns the bytes, the lock count and the link to the device, and adds its own
 * reference count and format. Callers write through the pointer from Lock, while code inside the
 * layer reads the same memory through Storage() and Bytes().
 */
#pragma once
// Vertex and index buffers: bytes in plain memory that keep their contents
// across locks, whatever the lock flags say.
#include <vector>

#include "base/types.h"
#include "os/d3d8/d3d8.h"
#include "os/d3d8/resource.h"

namespace d3dref {

// What vertex and index buffers share: storage and locking.
class BufferStorage {
public:
    BufferStorage(Device& device, UINT length, DWORD usage, D3DPOOL pool);

    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags);
    HRESULT Unlock();

    // Points at the same memory Lock hands out, so writes show at once, even before Unlock.
    const u8* Bytes() const { return m_bytes.data(); }
    UINT Length() const { return static_cast<UINT>(m_bytes.size()); }
    DWORD Usage() const { return m_usage; }
    D3DPOOL Pool() const { return m_pool; }
    // True until each successful Lock has had its Unlock.
    bool IsLocked() const { return m_locks != 0; }
    Resource& GetResource() { return m_resource; }

private:
    Resource m_resource;
    DWORD m_usage;
    D3DPOOL m_pool;
    UINT m_locks = 0;
    // Sized once in the constructor and not resized later, so pointers into it hold for the
    // buffer's lifetime.
    std::vector<u8> m_bytes;
};

class VertexBuffer final : public IDirect3DVertexBuffer8 {
public:
    VertexBuffer(Device& device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
        : m_storage(device, length, usage, pool), m_fvf(fvf) {}
    ~VertexBuffer() = default;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override { return m_storage.GetResource().GetDevice(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override {
        return m_storage.Lock(offset, size, data, flags);
    }
    HRESULT Unlock() override { return m_storage.Unlock(); }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

    // The storage is part of this object and goes with it; keep a reference to the buffer while
    // using it.
    BufferStorage& Storage() { return m_storage; }
    DWORD Fvf() const { return m_fvf; }

private:
    // Starts at 1: the creator holds the first reference and gives it up with Release.
    ULONG m_refs = 1;
    BufferStorage m_storage;
    DWORD m_fvf;
};

class IndexBuffer final : public IDirect3DIndexBuffer8 {
public:
    // The length is in bytes, not indices, and the format is stored as given.
    IndexBuffer(Device& device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
        : m_storage(device, length, usage, pool), m_format(format) {}
    ~IndexBuffer() = default;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override { return m_storage.GetResource().GetDevice(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override {
        return m_storage.Lock(offset, size, data, flags);
    }
    HRESULT Unlock() override { return m_storage.Unlock(); }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

    BufferStorage& Storage() { return m_storage; }
    D3DFORMAT Format() const { return m_format; }
    // Any format other than D3DFMT_INDEX32 counts as 16-bit indices.
    UINT IndexBytes() const { return m_format == D3DFMT_INDEX32 ? 4 : 2; }

private:
    ULONG m_refs = 1;
    BufferStorage m_storage;
    D3DFORMAT m_format;
};

}  // namespace d3dref
