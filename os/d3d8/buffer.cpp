/*
 * Implements the buffers' locking, reference counting and descriptions. Both buffer classes hand
 * Lock and Unlock to a BufferStorage, which checks the range, counts the lock and returns a
 * pointer straight into its bytes.
 */
#include "os/d3d8/buffer.h"

#include "os/d3d8/query.h"

namespace d3dref {

BufferStorage::BufferStorage(Device& device, UINT length, DWORD usage, D3DPOOL pool)
    : m_resource(device, pool, length, false), m_usage(usage), m_pool(pool), m_bytes(length) {}

HRESULT BufferStorage::Lock(UINT offset, UINT size, BYTE** data, DWORD) {
    // A software device finishes each draw before returning, so DISCARD and
    // NOOVERWRITE both keep the storage and its contents; locks nest.
    if (!data) return D3DERR_INVALIDCALL;
    const UINT length = Length();
    // Subtracting avoids the wrap that offset + size could have. With 100 bytes and offset 80, a
    // size of 20 passes and 21 fails.
    if (offset > length || size > length - offset) {
        *data = nullptr;
        // A failed lock is not counted, so it must not be paired with an Unlock.
        return D3DERR_INVALIDCALL;
    }
    ++m_locks;
    *data = m_bytes.data() + offset;
    return D3D_OK;
}

HRESULT BufferStorage::Unlock() {
    if (m_locks == 0) return D3DERR_INVALIDCALL;
    --m_locks;
    return D3D_OK;
}

HRESULT VertexBuffer::QueryInterface(REFIID iid, void** object) {
    return QueryFor(this, iid, object, {&IID_IDirect3DResource8, &IID_IDirect3DVertexBuffer8});
}

ULONG VertexBuffer::Release() {
    // Kept in a local because m_refs is gone after the delete.
    const ULONG refs = --m_refs;
    if (refs == 0) delete this;
    return refs;
}

// The description is filled by position, so the order here must match the fields of
// D3DVERTEXBUFFER_DESC.
HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, m_storage.Usage(), m_storage.Pool(),
                                 m_storage.Length(), m_fvf};
    return D3D_OK;
}

HRESULT IndexBuffer::QueryInterface(REFIID iid, void** object) {
    return QueryFor(this, iid, object, {&IID_IDirect3DResource8, &IID_IDirect3DIndexBuffer8});
}

ULONG IndexBuffer::Release() {
    const ULONG refs = --m_refs;
    if (refs == 0) delete this;
    return refs;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = D3DINDEXBUFFER_DESC{m_format, D3DRTYPE_INDEXBUFFER, m_storage.Usage(), m_storage.Pool(),
                                m_storage.Length()};
    return D3D_OK;
}

}  // namespace d3dref
