/*
 * Answers an application's questions about the one adapter and starts devices on it.
 * Direct3DCreate8 hands out the object with one reference, and Release deletes it at zero. Queries
 * that take a device type pass through CheckAdapter first, and format support is then tested
 * against the profile from D3DRef_Profile. That profile is fetched afresh on each such call, so a
 * change to it shows in the next answer. Display modes come from AdapterModes and
 * CurrentDisplayMode, and CreateDevice passes the object and the profile on to Device::Create.
 */
#include <cstring>

#include "base/format.h"
#include "os/d3d8/d3d8.h"
#include "os/d3d8/device.h"
#include "os/d3d8/format.h"
#include "os/d3d8/profile.h"
#include "os/d3d8/query.h"

namespace d3dref {

namespace {

// The Direct3D 8 object: one adapter with the hardware device.
class Direct3D8 final : public IDirect3D8 {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        // IID_IUnknown is accepted as well, since QueryFor tests for it itself; success takes a
        // reference through AddRef.
        return QueryFor(this, iid, object, {&IID_IDirect3D8});
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        // The count is copied first because m_refs is gone once the object deletes itself.
        const ULONG refs = --m_refs;
        if (refs == 0) delete this;
        return refs;
    }

    UINT GetAdapterCount() override { return 1; }

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* id) override {
        if (adapter != D3DADAPTER_DEFAULT || !id) return D3DERR_INVALIDCALL;
        *id = D3DADAPTER_IDENTIFIER8{};
        Fmt_Copy(id->Driver, "orxd3d8");
        Fmt_Copy(id->Description, "orx software Direct3D 8 device");
        id->DriverVersion.QuadPart = 0x0008000100000001LL;
        id->DeviceIdentifier = GUID{0x6F727864, 0x3364, 0x0008, {'a', 'd', 'a', 'p', 't', 'e', 'r', 0}};
        return D3D_OK;
    }

    UINT GetAdapterModeCount(UINT adapter) override {
        return adapter == D3DADAPTER_DEFAULT ? static_cast<UINT>(AdapterModes().size()) : 0;
    }

    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override {
        if (adapter != D3DADAPTER_DEFAULT || !displayMode) return D3DERR_INVALIDCALL;
        // One copy of the list serves both the range check and the read, as AdapterModes builds a
        // new one on each call.
        const std::vector<D3DDISPLAYMODE> modes = AdapterModes();
        if (mode >= modes.size()) return D3DERR_INVALIDCALL;
        *displayMode = modes[mode];
        return D3D_OK;
    }

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override {
        if (adapter != D3DADAPTER_DEFAULT || !displayMode) return D3DERR_INVALIDCALL;
        *displayMode = CurrentDisplayMode();
        return D3D_OK;
    }

    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed) override {
        if (HRESULT hr = CheckAdapter(adapter, type); FAILED(hr)) return hr;
        if (!IsDisplayFormat(displayFormat) || !IsDisplayFormat(backBufferFormat)) return D3DERR_INVALIDCALL;
        // A window shares the desktop, so the display format must be the one in use now; the back
        // buffer may have another display format.
        if (windowed) return displayFormat == CurrentDisplayMode().Format ? D3D_OK : D3DERR_NOTAVAILABLE;
        // Full screen needs a listed mode of this format and a back buffer of the same format:
        // X8R8G8B8 with an R5G6B5 back buffer is refused.
        for (const D3DDISPLAYMODE& m : AdapterModes())
            if (m.Format == displayFormat) return displayFormat == backBufferFormat ? D3D_OK : D3DERR_NOTAVAILABLE;
        return D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT format) override {
        if (HRESULT hr = CheckAdapter(adapter, type); FAILED(hr)) return hr;
        if (!IsDisplayFormat(adapterFormat)) return D3DERR_INVALIDCALL;
        const bool target = usage & D3DUSAGE_RENDERTARGET, depth = usage & D3DUSAGE_DEPTHSTENCIL;
        if (target && depth) return D3DERR_INVALIDCALL;
        const D3DRefProfile& p = D3DRef_Profile();
        bool ok = false;
        switch (resourceType) {
            case D3DRTYPE_SURFACE:
                // A surface with neither usage flag may have a texture or a render target format;
                // with a flag, only that use's list counts.
                ok = target ? SupportsRenderTarget(p, format)
                            : depth ? SupportsDepthStencil(p, format)
                                    : SupportsTexture(p, format) || SupportsRenderTarget(p, format);
                break;
            case D3DRTYPE_TEXTURE:
                // Depth formats are not offered as textures, so the depth flag fails here whatever
                // the format.
                ok = target ? SupportsRenderTarget(p, format) : !depth && SupportsTexture(p, format);
                break;
            case D3DRTYPE_VERTEXBUFFER: ok = format == D3DFMT_VERTEXDATA; break;
            case D3DRTYPE_INDEXBUFFER: ok = format == D3DFMT_INDEX16; break;
            default: break;
        }
        return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT, BOOL,
                                       D3DMULTISAMPLE_TYPE multiSample) override {
        if (HRESULT hr = CheckAdapter(adapter, type); FAILED(hr)) return hr;
        return multiSample == D3DMULTISAMPLE_NONE ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override {
        if (HRESULT hr = CheckAdapter(adapter, type); FAILED(hr)) return hr;
        if (!IsDisplayFormat(adapterFormat)) return D3DERR_INVALIDCALL;
        const D3DRefProfile& p = D3DRef_Profile();
        // The two formats are checked separately, so each supported target goes with each
        // supported depth format.
        return SupportsRenderTarget(p, renderTargetFormat) && SupportsDepthStencil(p, depthStencilFormat)
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
        if (HRESULT hr = CheckAdapter(adapter, type); FAILED(hr)) return hr;
        if (!caps) return D3DERR_INVALIDCALL;
        FillCaps(D3DRef_Profile(), caps);
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override {
        // The out pointer is checked and cleared first, so a caller refused by CheckAdapter finds
        // null there.
        if (!device) return D3DERR_INVALIDCALL;
        *device = nullptr;
        if (HRESULT hr = CheckAdapter(adapter, type); FAILED(hr)) return hr;
        return Device::Create(this, D3DRef_Profile(), focusWindow, behaviorFlags, params, device);
    }

private:
    // The adapter has the hardware device only.
    static HRESULT CheckAdapter(UINT adapter, D3DDEVTYPE type) {
        // A wrong adapter number is a bad call, while another device type on the right adapter is
        // merely unavailable.
        if (adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
        return type == D3DDEVTYPE_HAL ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    ULONG m_refs = 1;
};

}  // namespace

}  // namespace d3dref

IDirect3D8* WINAPI Direct3DCreate8(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    return new d3dref::Direct3D8();
}
