#include "os/d3d8/device.h"

#include <algorithm>

#include "os/d3d8/format.h"
#include "os/d3d8/profile.h"
#include "os/d3d8/query.h"
#include "os/d3d8/resource.h"
#include "os/d3d8/surface.h"
#include "os/win32/window.h"

namespace d3dref {

std::vector<Device*>& LiveDevices() {
    static std::vector<Device*> devices;
    return devices;
}

Device::Device(IDirect3D8* d3d, const D3DRefProfile& profile, HWND focusWindow, DWORD behaviorFlags)
    : m_d3d(d3d), m_profile(profile), m_focusWindow(focusWindow), m_behaviorFlags(behaviorFlags) {
    m_d3d->AddRef();
    FillCaps(m_profile, &m_caps);
    LiveDevices().push_back(this);
}

Device::~Device() {
    FinishDraws();
    ReleaseBindings();
    ReleaseSwapChain();
    LeaveDisplayMode();
    // What the program still holds outlives the device, cut from it.
    for (Resource* r : m_resources) r->Orphan();
    auto& live = LiveDevices();
    live.erase(std::find(live.begin(), live.end(), this));
    m_d3d->Release();
}

HRESULT Device::Create(IDirect3D8* d3d, const D3DRefProfile& profile, HWND focusWindow, DWORD behaviorFlags,
                       const D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) {
    if (!params || !device) return D3DERR_INVALIDCALL;
    const DWORD processing = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                              D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING);
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_MIXED_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    D3DCAPS8 caps;
    FillCaps(profile, &caps);
    const bool hardware = processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    if (hardware && !(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)) return D3DERR_INVALIDCALL;
    if ((behaviorFlags & D3DCREATE_PUREDEVICE) &&
        (processing != D3DCREATE_HARDWARE_VERTEXPROCESSING || !(caps.DevCaps & D3DDEVCAPS_PUREDEVICE)))
        return D3DERR_INVALIDCALL;
    if (focusWindow ? !IsWindow(focusWindow) : !params->Windowed) return D3DERR_INVALIDCALL;

    Device* d = new Device(d3d, profile, focusWindow, behaviorFlags);
    SwapSetup setup;
    HRESULT hr = d->ResolveSwapSetup(params, false, &setup);
    if (SUCCEEDED(hr)) hr = d->BuildSwapChain(setup);
    if (FAILED(hr)) {
        d->Release();
        return hr;
    }
    *device = d;
    return D3D_OK;
}

HRESULT Device::QueryInterface(REFIID iid, void** object) {
    return QueryFor(this, iid, object, {&IID_IDirect3DDevice8});
}

ULONG Device::AddRef() { return ++m_refs; }

ULONG Device::Release() {
    const ULONG refs = --m_refs;
    if (refs == 0) delete this;
    return refs;
}

HRESULT Device::ResolveSwapSetup(const D3DPRESENT_PARAMETERS* params, bool additional, SwapSetup* out) const {
    if (!params) return D3DERR_INVALIDCALL;
    D3DPRESENT_PARAMETERS pp = *params;
    const HWND window = pp.hDeviceWindow ? pp.hDeviceWindow : m_focusWindow;
    if (!IsWindow(window)) return D3DERR_INVALIDCALL;
    if (pp.SwapEffect < D3DSWAPEFFECT_DISCARD || pp.SwapEffect > D3DSWAPEFFECT_COPY_VSYNC) return D3DERR_INVALIDCALL;
    if (pp.BackBufferCount == 0) pp.BackBufferCount = 1;
    if (pp.BackBufferCount > 3) return D3DERR_INVALIDCALL;
    const bool copies = pp.SwapEffect == D3DSWAPEFFECT_COPY || pp.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC;
    if (copies && pp.BackBufferCount != 1) return D3DERR_INVALIDCALL;
    if (pp.MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
    if (pp.EnableAutoDepthStencil && !SupportsDepthStencil(m_profile, pp.AutoDepthStencilFormat))
        return D3DERR_INVALIDCALL;

    if (pp.Windowed) {
        // A window shows the desktop's format: the back buffer must have it.
        if (!(m_caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED)) return D3DERR_INVALIDCALL;
        if (pp.BackBufferFormat != CurrentDisplayMode().Format) return D3DERR_INVALIDCALL;
        if (pp.FullScreen_RefreshRateInHz != 0 || pp.FullScreen_PresentationInterval != 0)
            return D3DERR_INVALIDCALL;
        RECT client{};
        GetClientRect(window, &client);
        if (pp.BackBufferWidth == 0) pp.BackBufferWidth = client.right > 0 ? static_cast<UINT>(client.right) : 1;
        if (pp.BackBufferHeight == 0) pp.BackBufferHeight = client.bottom > 0 ? static_cast<UINT>(client.bottom) : 1;
    } else {
        if (additional) return D3DERR_INVALIDCALL;
        bool listed = false;
        for (const D3DDISPLAYMODE& m : AdapterModes()) {
            listed = listed || (m.Width == pp.BackBufferWidth && m.Height == pp.BackBufferHeight &&
                                m.Format == pp.BackBufferFormat &&
                                (pp.FullScreen_RefreshRateInHz == 0 || pp.FullScreen_RefreshRateInHz == m.RefreshRate));
        }
        if (!listed) return D3DERR_INVALIDCALL;
        const UINT interval = pp.FullScreen_PresentationInterval;
        if (interval != D3DPRESENT_INTERVAL_DEFAULT && !(interval & m_caps.PresentationIntervals))
            return D3DERR_INVALIDCALL;
    }
    if (!IsDisplayFormat(pp.BackBufferFormat)) return D3DERR_INVALIDCALL;
    out->params = pp;
    out->window = window;
    return D3D_OK;
}

bool Device::CreateBackBuffers(const SwapSetup& setup, bool implicit, std::vector<Surface*>* out) {
    const D3DPRESENT_PARAMETERS& pp = setup.params;
    const size_t bytes = Surface::PitchFor(pp.BackBufferWidth, pp.BackBufferFormat) * pp.BackBufferHeight;
    if (!Fits(D3DPOOL_DEFAULT, bytes * pp.BackBufferCount)) return false;
    const bool lockable = pp.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    for (UINT i = 0; i < pp.BackBufferCount; ++i) {
        out->push_back(Surface::CreateStandalone(*this, pp.BackBufferWidth, pp.BackBufferHeight, pp.BackBufferFormat,
                                                 D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, implicit, lockable));
    }
    return true;
}

HRESULT Device::BuildSwapChain(const SwapSetup& setup) {
    const D3DPRESENT_PARAMETERS& pp = setup.params;
    const size_t depthBytes =
        pp.EnableAutoDepthStencil ? Surface::PitchFor(pp.BackBufferWidth, pp.AutoDepthStencilFormat) * pp.BackBufferHeight
                                  : 0;
    const size_t colorBytes =
        Surface::PitchFor(pp.BackBufferWidth, pp.BackBufferFormat) * pp.BackBufferHeight * pp.BackBufferCount;
    if (!Fits(D3DPOOL_DEFAULT, colorBytes + depthBytes)) return D3DERR_OUTOFVIDEOMEMORY;
    m_swap = setup;
    CreateBackBuffers(setup, true, &m_backBuffers);
    if (pp.EnableAutoDepthStencil) {
        m_autoDepthStencil =
            Surface::CreateStandalone(*this, pp.BackBufferWidth, pp.BackBufferHeight, pp.AutoDepthStencilFormat,
                                      D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, true, false);
    }
    m_renderTarget = m_backBuffers[0];
    m_renderTarget->AddRef();
    m_depthStencil = m_autoDepthStencil;
    if (m_depthStencil) m_depthStencil->AddRef();
    m_state.SetDefaults(pp.EnableAutoDepthStencil != FALSE, pp.BackBufferWidth, pp.BackBufferHeight);
    m_inScene = false;
    EnterDisplayMode();
    return D3D_OK;
}

void Device::ReleaseSwapChain() {
    if (m_renderTarget) m_renderTarget->Release();
    if (m_depthStencil) m_depthStencil->Release();
    for (Surface* s : m_backBuffers) s->Release();
    if (m_autoDepthStencil) m_autoDepthStencil->Release();
    m_renderTarget = m_depthStencil = m_autoDepthStencil = nullptr;
    m_backBuffers.clear();
}

void Device::ReleaseBindings() {
    for (IDirect3DBaseTexture8*& t : m_textures) {
        if (t) t->Release();
        t = nullptr;
    }
    SetStreamSource(0, nullptr, 0);
    SetIndices(nullptr, 0);
}

void Device::EnterDisplayMode() {
    const D3DPRESENT_PARAMETERS& pp = m_swap.params;
    if (pp.Windowed) {
        LeaveDisplayMode();
        return;
    }
    const D3DDISPLAYMODE mode{pp.BackBufferWidth, pp.BackBufferHeight,
                              pp.FullScreen_RefreshRateInHz ? pp.FullScreen_RefreshRateInHz : 60, pp.BackBufferFormat};
    SetFullscreenDisplayMode(&mode);
    Os_WindowSetFullscreen(m_swap.window, TRUE);
    SetWindowPos(m_swap.window, HWND_TOPMOST, 0, 0, static_cast<int>(mode.Width), static_cast<int>(mode.Height),
                 SWP_NOACTIVATE);
    m_fullscreenWindow = m_swap.window;
}

void Device::LeaveDisplayMode() {
    if (!m_fullscreenWindow) return;
    SetFullscreenDisplayMode(nullptr);
    if (IsWindow(m_fullscreenWindow)) Os_WindowSetFullscreen(m_fullscreenWindow, FALSE);
    m_fullscreenWindow = nullptr;
}

HRESULT Device::TestCooperativeLevel() {
    switch (m_cooperation) {
        case Cooperation::Ready: return D3D_OK;
        case Cooperation::Lost: return D3DERR_DEVICELOST;
        case Cooperation::NotReset: return D3DERR_DEVICENOTRESET;
    }
    return D3D_OK;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params) {
    if (!params) return D3DERR_INVALIDCALL;
    if (m_cooperation == Cooperation::Lost) return D3DERR_DEVICELOST;
    // Every video-memory resource the program made must be gone first. A
    // failed reset leaves the device waiting for another.
    for (const Resource* r : m_resources) {
        if (r->GetPool() == D3DPOOL_DEFAULT && !r->IsImplicit()) {
            m_cooperation = Cooperation::NotReset;
            return D3DERR_INVALIDCALL;
        }
    }
    SwapSetup setup;
    HRESULT hr = ResolveSwapSetup(params, false, &setup);
    if (FAILED(hr)) {
        m_cooperation = Cooperation::NotReset;
        return hr;
    }
    FinishDraws();
    ReleaseBindings();
    ReleaseSwapChain();
    ResourceManagerDiscardBytes(0);
    hr = BuildSwapChain(setup);
    if (FAILED(hr)) {
        m_cooperation = Cooperation::NotReset;
        return hr;
    }
    m_cooperation = Cooperation::Ready;
    return D3D_OK;
}

void Device::Track(Resource& resource) {
    m_resources.push_back(&resource);
    if (resource.GetPool() == D3DPOOL_DEFAULT) {
        m_videoBytes += resource.GetBytes();
    } else if (resource.GetPool() == D3DPOOL_MANAGED && Fits(D3DPOOL_DEFAULT, resource.GetBytes())) {
        resource.resident = true;
        m_videoBytes += resource.GetBytes();
    }
}

void Device::Untrack(Resource& resource) {
    m_resources.erase(std::find(m_resources.begin(), m_resources.end(), &resource));
    if (resource.GetPool() == D3DPOOL_DEFAULT || resource.resident) m_videoBytes -= resource.GetBytes();
}

bool Device::Fits(D3DPOOL pool, size_t bytes) const {
    return pool != D3DPOOL_DEFAULT || bytes <= m_profile.videoMemoryBytes - std::min<size_t>(m_videoBytes, m_profile.videoMemoryBytes);
}

bool Device::Owns(const Surface* surface) const { return surface && surface->Owner() == this; }

UINT Device::GetAvailableTextureMem() {
    return static_cast<UINT>(m_profile.videoMemoryBytes - std::min<size_t>(m_videoBytes, m_profile.videoMemoryBytes));
}

HRESULT Device::ResourceManagerDiscardBytes(DWORD bytes) {
    // Evicts managed resources, oldest first; 0 evicts them all.
    size_t freed = 0;
    for (Resource* r : m_resources) {
        if (bytes != 0 && freed >= bytes) break;
        if (!r->resident) continue;
        r->resident = false;
        m_videoBytes -= r->GetBytes();
        freed += r->GetBytes();
    }
    return D3D_OK;
}

HRESULT Device::GetDirect3D(IDirect3D8** d3d) {
    if (!d3d) return D3DERR_INVALIDCALL;
    m_d3d->AddRef();
    *d3d = m_d3d;
    return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) {
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = m_caps;
    return D3D_OK;
}

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode) {
    if (!mode) return D3DERR_INVALIDCALL;
    *mode = CurrentDisplayMode();
    return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** backBuffer) {
    if (!backBuffer || type != D3DBACKBUFFER_TYPE_MONO || index >= m_backBuffers.size()) return D3DERR_INVALIDCALL;
    m_backBuffers[index]->AddRef();
    *backBuffer = m_backBuffers[index];
    return D3D_OK;
}

}  // namespace d3dref

using d3dref::Cooperation;
using d3dref::Device;

void D3DRef_SetDesktopFormat(D3DFORMAT format) {
    D3DRef_Profile().desktopFormat = format;
    for (Device* d : d3dref::LiveDevices())
        if (d->IsWindowed()) d->SetCooperation(Cooperation::Lost);
}

void D3DRef_LoseDevice(IDirect3DDevice8* device) {
    if (device) static_cast<Device*>(device)->SetCooperation(Cooperation::Lost);
}

void D3DRef_RegainDevice(IDirect3DDevice8* device) {
    Device* d = static_cast<Device*>(device);
    if (d && d->GetCooperation() == Cooperation::Lost) d->SetCooperation(Cooperation::NotReset);
}
