#pragma once
// The device's record of each object it created: its pool, its share of
// video memory, and the link back to the device, cut when the device goes
// first.
#include <cstddef>

#include "os/d3d8/d3d8.h"

namespace d3dref {

class Device;

class Resource {
public:
    // implicit: the device's own back buffers and depth-stencil surface.
    Resource(Device& device, D3DPOOL pool, size_t bytes, bool implicit);
    ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    Device* GetOwner() const { return m_device; }
    D3DPOOL GetPool() const { return m_pool; }
    size_t GetBytes() const { return m_bytes; }
    bool IsImplicit() const { return m_implicit; }

    // GetDevice of the interfaces: the device with a new reference.
    HRESULT GetDevice(IDirect3DDevice8** device) const;

    // Kept by the device.
    bool resident = false;  // a managed resource that has a copy in video memory
    void Orphan() { m_device = nullptr; }

private:
    Device* m_device;
    D3DPOOL m_pool;
    size_t m_bytes;
    bool m_implicit;
};

}  // namespace d3dref
