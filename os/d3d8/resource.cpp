/*
 * Ties an object's lifetime to its device's record: construction tracks it and destruction
 * untracks it, unless the device went first and cut the link through Orphan.
 */
#include "os/d3d8/resource.h"

#include "os/d3d8/device.h"

namespace d3dref {

Resource::Resource(Device& device, D3DPOOL pool, size_t bytes, bool implicit)
    : m_device(&device), m_pool(pool), m_bytes(bytes), m_implicit(implicit) {
    device.Track(*this);
}

Resource::~Resource() {
    if (m_device) m_device->Untrack(*this);
}

HRESULT Resource::GetDevice(IDirect3DDevice8** device) const {
    if (!device) return D3DERR_INVALIDCALL;
    *device = m_device;
    // An orphaned object stores null for the caller and fails.
    if (!m_device) return D3DERR_INVALIDCALL;
    m_device->AddRef();
    return D3D_OK;
}

}  // namespace d3dref
