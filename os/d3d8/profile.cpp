/*
 * Turns the profile and the desktop's state into the adapter's answers: capability bits, supported
 * formats and display modes. Two file-level variables hold what is shared: g_profile, which
 * D3DRef_Profile exposes for changing in place, and g_fullscreenMode, which overrides the
 * desktop's mode while set. The format tests and FillCaps take the profile as an argument, whereas
 * CurrentDisplayMode reads g_profile itself. No answer is cached, so a changed profile affects the
 * next call.
 */
#include "os/d3d8/profile.h"

#include <algorithm>
#include <optional>

#include "os/d3d8/format.h"
#include "os/win32/window.h"

namespace d3dref {

namespace {

D3DRefProfile g_profile;
std::optional<D3DDISPLAYMODE> g_fullscreenMode;

bool Contains(const std::vector<D3DFORMAT>& formats, D3DFORMAT format) {
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

}  // namespace

// Zeroing comes first, so a capability not named below reads as absent. Conditional bits follow
// the profile's switches, and the rest are fixed.
void FillCaps(const D3DRefProfile& p, D3DCAPS8* caps) {
    *caps = D3DCAPS8{};
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->AdapterOrdinal = D3DADAPTER_DEFAULT;
    caps->Caps2 = p.canRenderWindowed ? D3DCAPS2_CANRENDERWINDOWED : 0;
    caps->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps->DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                    D3DDEVCAPS_HWRASTERIZATION | (p.hardwareTnL ? D3DDEVCAPS_HWTRANSFORMANDLIGHT : 0) |
                    (p.pureDevice ? D3DDEVCAPS_PUREDEVICE : 0);
    caps->PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
    // An anisotropy of 1 is ordinary filtering, so the raster bit here and the two filter bits
    // below appear only above 1.
    caps->RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX |
                       (p.tableFog ? D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_WFOG : 0) |
                       (p.maxAnisotropy > 1 ? D3DPRASTERCAPS_ANISOTROPY : 0);
    caps->ZCmpCaps = caps->AlphaCmpCaps = 0xFF;  // every compare function
    caps->SrcBlendCaps = caps->DestBlendCaps = 0x7FF;  // ZERO .. SRCALPHASAT
    caps->ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_FOGGOURAUD;
    caps->TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP |
                        (p.pow2Textures ? D3DPTEXTURECAPS_POW2 : 0) |
                        (p.squareOnlyTextures ? D3DPTEXTURECAPS_SQUAREONLY : 0) |
                        (p.p8Textures ? D3DPTEXTURECAPS_ALPHAPALETTE : 0) |
                        (p.cubeTextures ? D3DPTEXTURECAPS_CUBEMAP : 0);
    caps->TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                              D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR |
                              (p.maxAnisotropy > 1 ? D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC
                                                   : 0);
    caps->TextureAddressCaps =
        D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP | D3DPTADDRESSCAPS_BORDER;
    caps->LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP |
                     D3DLINECAPS_FOG;
    caps->MaxTextureWidth = caps->MaxTextureHeight = p.maxTextureSize;
    caps->MaxTextureRepeat = 8192;
    caps->MaxTextureAspectRatio = p.maxTextureSize;
    caps->MaxAnisotropy = p.maxAnisotropy;
    // Copies the 2D filter bits, so this line must stay after the one that sets TextureFilterCaps.
    caps->CubeTextureFilterCaps = p.cubeTextures ? caps->TextureFilterCaps : 0;
    caps->MaxVertexW = 1.0e10f;
    caps->StencilCaps = 0xFF;  // every stencil operation
    caps->FVFCaps = 8;
    caps->TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                          D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_ADD | D3DTEXOPCAPS_BLENDTEXTUREALPHA |
                          D3DTEXOPCAPS_MULTIPLYADD;
    caps->MaxTextureBlendStages = p.textureStages;
    caps->MaxSimultaneousTextures = p.textureStages;
    caps->VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                                 D3DVTXPCAPS_POSITIONALLIGHTS;
    caps->MaxActiveLights = 8;
    caps->MaxPointSize = 1.0f;
    caps->MaxPrimitiveCount = 0xFFFFF;
    // The highest index a 16-bit index buffer can hold, 65535; CheckDeviceFormat offers no wider
    // index format.
    caps->MaxVertexIndex = 0xFFFF;
    caps->MaxStreams = 1;
    caps->MaxStreamStride = 255;
}

bool SupportsTexture(const D3DRefProfile& p, D3DFORMAT format) {
    // P8 has its own switch, so it can be supported without being in the list.
    return Contains(p.textureFormats, format) || (format == D3DFMT_P8 && p.p8Textures);
}

bool SupportsRenderTarget(const D3DRefProfile& p, D3DFORMAT format) { return Contains(p.renderTargetFormats, format); }

bool SupportsDepthStencil(const D3DRefProfile& p, D3DFORMAT format) {
    return IsDepthFormat(format) && Contains(p.depthFormats, format);
}

// With the desktop size among the three fixed sizes there are 2 formats x 3 sizes x 2 rates = 12
// modes, otherwise 16. The rate varies fastest and the format slowest, so index 0 is 640x480 at 60
// Hz, index 1 the same at 75 Hz, and the R5G6B5 modes fill the second half.
std::vector<D3DDISPLAYMODE> AdapterModes() {
    struct Size {
        UINT width, height;
    };
    std::vector<Size> sizes{{640, 480}, {800, 600}, {1024, 768}};
    UINT desktopWidth = 0, desktopHeight = 0;
    Os_DesktopSize(&desktopWidth, &desktopHeight, nullptr);
    bool listed = false;
    for (const Size& s : sizes) listed = listed || (s.width == desktopWidth && s.height == desktopHeight);
    // A desktop of 1920x1080, for instance, joins as the fourth size, so that it can be enumerated
    // too; one already listed is not repeated.
    if (!listed) sizes.push_back({desktopWidth, desktopHeight});

    std::vector<D3DDISPLAYMODE> modes;
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
        for (const Size& s : sizes)
            for (UINT hz : {60u, 75u}) modes.push_back(D3DDISPLAYMODE{s.width, s.height, hz, format});
    return modes;
}

D3DDISPLAYMODE CurrentDisplayMode() {
    if (g_fullscreenMode) return *g_fullscreenMode;
    D3DDISPLAYMODE mode{};
    Os_DesktopSize(&mode.Width, &mode.Height, &mode.RefreshRate);
    // The size and rate come from the desktop, but the format comes from the profile.
    mode.Format = g_profile.desktopFormat;
    return mode;
}

// Stores a copy of the mode; null returns the display to the desktop's mode.
void SetFullscreenDisplayMode(const D3DDISPLAYMODE* mode) {
    if (mode) {
        g_fullscreenMode = *mode;
    } else {
        g_fullscreenMode.reset();
    }
}

}  // namespace d3dref

D3DRefProfile& D3DRef_Profile() { return d3dref::g_profile; }

// Assigns in place, so references from D3DRef_Profile stay valid and see the defaults.
void D3DRef_ResetProfile() { d3dref::g_profile = D3DRefProfile{}; }
