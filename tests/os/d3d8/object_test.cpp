/*
 * Checks what the Direct3D 8 object reports before any device is made: its reference counts,
 * adapter, caps, display modes and format support. The answers come from a profile that the tests
 * can edit through D3DRef_Profile. The object reads it at the time of each query, so a change
 * shows at once on an object that already exists. Most of the tests are tables of cases with the
 * expected result beside each input.
 */
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "device_fixture.h"

using ObjectTest = DeviceTest;

TEST_F(ObjectTest, OnlyTheSdkVersionMakesAnObjectAndItCountsReferences) {
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION - 1), nullptr);
    void* same = nullptr;
    // QueryInterface adds a reference to the same object, so the Release below goes from 2 to 1
    // and leaves the fixture's own reference in place.
    ASSERT_EQ(m_d3d->QueryInterface(IID_IDirect3D8, &same), S_OK);
    EXPECT_EQ(same, m_d3d);
    EXPECT_EQ(m_d3d->Release(), 1u);
    // Starts as a non-null pointer so that the check after the failed query proves the output was
    // cleared.
    void* other = &same;
    EXPECT_EQ(m_d3d->QueryInterface(IID_IDirect3DDevice8, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(m_d3d->AddRef(), 2u);
    EXPECT_EQ(m_d3d->Release(), 1u);
}

TEST_F(ObjectTest, ReportsOneAdapterWithTheHardwareDeviceOnly) {
    EXPECT_EQ(m_d3d->GetAdapterCount(), 1u);
    D3DADAPTER_IDENTIFIER8 id;
    ASSERT_EQ(m_d3d->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id), D3D_OK);
    EXPECT_GT(std::strlen(id.Description), 0u);
    EXPECT_EQ(m_d3d->GetAdapterIdentifier(1, 0, &id), D3DERR_INVALIDCALL);
    D3DCAPS8 caps;
    EXPECT_EQ(m_d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    // The two errors differ: a known adapter without the asked device type is not available, while
    // an adapter index past the end is an invalid call.
    EXPECT_EQ(m_d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(m_d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);
}

TEST_F(ObjectTest, CapsFollowTheRecommendedProfile) {
    D3DCAPS8 caps;
    ASSERT_EQ(m_d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_TRUE(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_FALSE(caps.DevCaps & D3DDEVCAPS_PUREDEVICE);
    // The mask holds three bits and the result must be zero, so this fails if even one of the
    // restrictions is reported.
    EXPECT_FALSE(caps.TextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY | D3DPTEXTURECAPS_CUBEMAP));
    // Masking three bits and comparing with two checks both sides at once: vertex fog and
    // dithering are present, and table fog is absent.
    EXPECT_EQ(caps.RasterCaps & (D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_DITHER),
              static_cast<DWORD>(D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_DITHER));
    EXPECT_TRUE(caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFLINEAR);
    EXPECT_TRUE(caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFLINEAR);
    EXPECT_EQ(caps.MaxTextureWidth, 2048u);
    EXPECT_EQ(caps.MaxTextureHeight, 2048u);
    EXPECT_EQ(caps.MaxAnisotropy, 1u);
    EXPECT_EQ(caps.MaxActiveLights, 8u);
    EXPECT_EQ(caps.MaxTextureBlendStages, 2u);
    EXPECT_EQ(caps.MaxSimultaneousTextures, 2u);
    EXPECT_EQ(caps.TextureOpCaps & (D3DTEXOPCAPS_MULTIPLYADD | D3DTEXOPCAPS_MODULATE2X),
              static_cast<DWORD>(D3DTEXOPCAPS_MULTIPLYADD));
    EXPECT_EQ(caps.PixelShaderVersion, 0u);
    EXPECT_EQ(caps.VertexShaderVersion, 0u);
}

TEST_F(ObjectTest, ProfileSwitchesChangeWhatIsReported) {
    // Each case changes one profile switch through apply, then looks at the caps member that field
    // points to. The set flag says whether every bit in bits must be on or every one off.
    struct Case {
        const char* name;
        void (*apply)(D3DRefProfile&);
        DWORD D3DCAPS8::*field;
        DWORD bits;
        bool set;
    } cases[] = {
        {"no T&L", [](D3DRefProfile& p) { p.hardwareTnL = false; }, &D3DCAPS8::DevCaps,
         D3DDEVCAPS_HWTRANSFORMANDLIGHT, false},
        {"pure", [](D3DRefProfile& p) { p.pureDevice = true; }, &D3DCAPS8::DevCaps, D3DDEVCAPS_PUREDEVICE, true},
        {"pow2", [](D3DRefProfile& p) { p.pow2Textures = true; }, &D3DCAPS8::TextureCaps, D3DPTEXTURECAPS_POW2, true},
        {"square", [](D3DRefProfile& p) { p.squareOnlyTextures = true; }, &D3DCAPS8::TextureCaps,
         D3DPTEXTURECAPS_SQUAREONLY, true},
        {"table fog", [](D3DRefProfile& p) { p.tableFog = true; }, &D3DCAPS8::RasterCaps,
         D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_WFOG, true},
        {"palettes", [](D3DRefProfile& p) { p.p8Textures = true; }, &D3DCAPS8::TextureCaps,
         D3DPTEXTURECAPS_ALPHAPALETTE, true},
        {"not windowed", [](D3DRefProfile& p) { p.canRenderWindowed = false; }, &D3DCAPS8::Caps2,
         D3DCAPS2_CANRENDERWINDOWED, false},
        {"cube maps", [](D3DRefProfile& p) { p.cubeTextures = true; }, &D3DCAPS8::TextureCaps,
         D3DPTEXTURECAPS_CUBEMAP, true},
    };
    for (const Case& c : cases) {
        // Starts each case from the default profile, otherwise the switches of earlier cases would
        // pile up and could hide a wrong result.
        D3DRef_ResetProfile();
        c.apply(D3DRef_Profile());
        D3DCAPS8 caps;
        m_d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
        EXPECT_EQ((caps.*c.field & c.bits) == c.bits, c.set) << c.name;
        // The second check matters for masks of more than one bit. If a mask of two bits that
        // should be clear had one of them set, the line above would pass, since not all are set,
        // but this one would fail.
        EXPECT_EQ((caps.*c.field & c.bits) == 0, !c.set) << c.name;
    }
    // Set on top of the last case's profile, without a reset. It shows that the format check
    // follows the same switch as the caps.
    D3DRef_Profile().p8Textures = true;
    EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_P8), D3D_OK);
}

TEST_F(ObjectTest, ModesPerRefreshRateMergeIntoTheProfilesSizesAndFormats) {
    D3DDISPLAYMODE desktop;
    ASSERT_EQ(m_d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
    EXPECT_EQ(desktop.Width, 1024u);  // off-screen desktop
    EXPECT_EQ(desktop.Height, 768u);
    EXPECT_EQ(desktop.Format, D3DFMT_X8R8G8B8);

    const UINT count = m_d3d->GetAdapterModeCount(0);
    // The 12 modes fold into the 6 size and format pairs expected below, because modes that differ
    // only in refresh rate share a key.
    EXPECT_EQ(count, 12u);
    std::map<std::tuple<UINT, UINT, D3DFORMAT>, UINT> merged;  // highest refresh of each
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE m;
        ASSERT_EQ(m_d3d->EnumAdapterModes(0, i, &m), D3D_OK);
        // A key seen for the first time gets a rate of 0, so its first mode replaces it and later
        // ones do so only when they are faster.
        UINT& hz = merged[{m.Width, m.Height, m.Format}];
        if (m.RefreshRate > hz) hz = m.RefreshRate;
    }
    D3DDISPLAYMODE m;
    // Valid indices run from 0 to count - 1, so count itself is the first one refused.
    EXPECT_EQ(m_d3d->EnumAdapterModes(0, count, &m), D3DERR_INVALIDCALL);
    const std::map<std::tuple<UINT, UINT, D3DFORMAT>, UINT> expected{
        {{640, 480, D3DFMT_X8R8G8B8}, 75}, {{800, 600, D3DFMT_X8R8G8B8}, 75}, {{1024, 768, D3DFMT_X8R8G8B8}, 75},
        {{640, 480, D3DFMT_R5G6B5}, 75},   {{800, 600, D3DFMT_R5G6B5}, 75},   {{1024, 768, D3DFMT_R5G6B5}, 75},
    };
    EXPECT_EQ(merged, expected);
}

TEST_F(ObjectTest, FormatChecksFollowTheProfile) {
    // Usage, resource type and format are judged together. A8R8G8B8 is fine as a plain texture but
    // not as a render target, and D16 is not available as a texture. Asking for render target and
    // depth usage at once is an invalid call rather than an unavailable format.
    struct Case {
        DWORD usage;
        D3DRESOURCETYPE type;
        D3DFORMAT format;
        HRESULT expected;
    } cases[] = {
        {0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_L8, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_P8, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_TEXTURE, D3DFMT_DXT1, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8, D3D_OK},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5, D3D_OK},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D15S1, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X4S4, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_D16, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_CUBETEXTURE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format), c.expected)
            << c.usage << " " << c.type << " " << c.format;
    }
    // L8 passes above as a texture format. Here it is also given as the adapter format, and that
    // alone turns the answer into an invalid call.
    EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_L8, 0, D3DRTYPE_TEXTURE, D3DFMT_L8),
              D3DERR_INVALIDCALL);  // not a display format
    EXPECT_EQ(m_d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D24S8), D3D_OK);
    EXPECT_EQ(m_d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D24X4S4),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(m_d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_NONE), D3D_OK);
    // The enumeration goes from none straight to 2 samples, so the loop starts at 2 and covers
    // each level up to 16.
    for (DWORD level = 2; level <= 16; ++level) {
        EXPECT_EQ(m_d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                    static_cast<D3DMULTISAMPLE_TYPE>(level)),
                  D3DERR_NOTAVAILABLE);
    }
}
