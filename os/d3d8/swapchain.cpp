/*
 * Gives a windowed device further windows to present to. Device::CreateAdditionalSwapChain
 * resolves the caller's parameters, makes the back buffers and hands them to a SwapChain, which
 * holds one reference to each until it is destroyed. GetBackBuffer lends the buffers out, and
 * Present shows buffer 0 in the chosen window.
 */
#include <vector>

#include "os/d3d8/device.h"
#include "os/d3d8/present.h"
#include "os/d3d8/query.h"
#include "os/d3d8/surface.h"

namespace d3dref {

namespace {

// A further window's back buffers. They live in video memory, so a device
// cannot be reset while one exists.
class SwapChain final : public IDirect3DSwapChain8 {
public:
    SwapChain(Device& device, const SwapSetup& setup, std::vector<Surface*> backBuffers)
        : m_device(device), m_setup(setup), m_backBuffers(std::move(backBuffers)) {}
    ~SwapChain() {
        for (Surface* s : m_backBuffers) s->Release();
    }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        return QueryFor(this, iid, object, {&IID_IDirect3DSwapChain8});
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG refs = --m_refs;
        if (refs == 0) delete this;
        return refs;
    }

    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const RGNDATA* dirtyRegion) override {
        // This test must come before m_device is used: the chain takes no reference on the device,
        // so m_device may refer to a destroyed object once the buffer has no owner.
        if (!m_backBuffers[0]->Owner()) return D3DERR_INVALIDCALL;  // the device is gone
        if (m_device.GetCooperation() != Cooperation::Ready) return D3DERR_DEVICELOST;
        if (sourceRect || destRect || dirtyRegion) return D3DERR_INVALIDCALL;
        // Draws still under way may target this buffer, so they are finished before its pixels are
        // shown.
        m_device.FinishDraws();
        return ShowOnWindow(destWindowOverride ? destWindowOverride : m_setup.window, *m_backBuffers[0])
                   ? D3D_OK
                   : D3DERR_INVALIDCALL;
    }

    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** backBuffer) override {
        if (!backBuffer || type != D3DBACKBUFFER_TYPE_MONO || index >= m_backBuffers.size())
            return D3DERR_INVALIDCALL;
        // The caller gets a reference of its own and must release it; the chain keeps its own.
        m_backBuffers[index]->AddRef();
        *backBuffer = m_backBuffers[index];
        return D3D_OK;
    }

private:
    ULONG m_refs = 1;
    Device& m_device;
    SwapSetup m_setup;
    std::vector<Surface*> m_backBuffers;
};

}  // namespace

HRESULT Device::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params, IDirect3DSwapChain8** swapChain) {
    if (!swapChain) return D3DERR_INVALIDCALL;
    *swapChain = nullptr;
    // The out pointer is already null here, so each failure below leaves the caller with null.
    if (!IsWindowed()) return D3DERR_INVALIDCALL;
    SwapSetup setup;
    if (HRESULT hr = ResolveSwapSetup(params, true, &setup); FAILED(hr)) return hr;
    std::vector<Surface*> backBuffers;
    if (!CreateBackBuffers(setup, false, &backBuffers)) return D3DERR_OUTOFVIDEOMEMORY;
    *swapChain = new SwapChain(*this, setup, std::move(backBuffers));
    return D3D_OK;
}

}  // namespace d3dref
