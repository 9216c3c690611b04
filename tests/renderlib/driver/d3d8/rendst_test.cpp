/*
 * Checks the cache between engine render states and the Direct3D device. Setters change the cache
 * and queue the state, a flush sends what differs from the device, and getters answer from the
 * driver's own record. A spy device stands in front of the real one and notes what is sent, while
 * reads through its inner device show what actually arrived. Most tests call Fresh first, to start
 * from the default states with an empty record. The later ones bind textures, which set several
 * stage states at once, and reset the device.
 */
#include <cstddef>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "driverfixture.h"
#include "renderlib/driver/d3d8/d3d8devicecontrol.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/src/texture.h"
#include "spydevice.h"

namespace {

using States = std::vector<std::pair<DWORD, DWORD>>;
using StageStates = std::vector<std::tuple<DWORD, DWORD, DWORD>>;

// Direct3D 8 takes float states such as fog density as the raw bits of the float in a DWORD, so
// expected values are built the same way.
u32 Bits(f32 value) {
    u32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

class RenderStates : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        // Textures are bound with at most the device's anisotropy.
        D3DRef_Profile().maxAnisotropy = 8;
        // The driver reads the profile when it starts, so the anisotropy limit is set before this.
        // The spy goes in afterwards and does not see the start's own calls.
        Start();
        spy = InstallSpy();
    }

    // The cache and the shadows as the device start leaves them.
    void Fresh() {
        // Opening sends the default states again; clearing the record after it leaves just what
        // the test itself causes.
        D3D8RenderStateOpen();
        spy->Clear();
    }

    std::uintptr_t Get(i32 code) {
        std::uintptr_t value = 0;
        EXPECT_EQ(D3D8RenderStateGetEngine(code, &value), 1) << code;
        return value;
    }

    SpyDevice* spy = nullptr;
};

// The queue holds a state once however often it is set, and the flush reads its value at that
// moment, so the first value of each pair never reaches the device.
TEST_F(RenderStates, ASetQueuedTwiceSendsTheLastValueOnce) {
    Fresh();
    D3D8SetRenderState(D3DRS_FOGCOLOR, 1);
    D3D8SetRenderState(D3DRS_FOGCOLOR, 2);
    D3D8SetTextureStageState(1, D3DTSS_BORDERCOLOR, 5);
    D3D8SetTextureStageState(1, D3DTSS_BORDERCOLOR, 6);
    EXPECT_TRUE(spy->calls.empty()) << "nothing before the flush";
    D3D8RenderStateFlush();
    EXPECT_EQ(spy->renderStates, (States{{D3DRS_FOGCOLOR, 2}}));
    EXPECT_EQ(spy->stageStates, (StageStates{{1, D3DTSS_BORDERCOLOR, 6}}));
    spy->Clear();
    D3D8RenderStateFlush();
    EXPECT_TRUE(spy->calls.empty()) << "the queue is empty after a flush";
}

// Gouraud shading and SELECTARG2 are what the device has after the start. The queued states end on
// those values again, and the flush compares with the device's value and drops them.
TEST_F(RenderStates, ABackAndForthChangeSendsNothing) {
    Fresh();
    D3D8SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    D3D8SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    D3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    D3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    D3D8RenderStateFlush();
    EXPECT_TRUE(spy->calls.empty());
    u32 value = 0;
    // The getter gives the cached value, which is back at the default.
    ASSERT_EQ(D3D8GetRenderState(D3DRS_SHADEMODE, &value), 1);
    EXPECT_EQ(value, static_cast<u32>(D3DSHADE_GOURAUD));
}

TEST_F(RenderStates, StatesOutsideTheCacheAreRefused) {
    // Each index is the first one past its table, where a missing range check would write beyond
    // the array.
    EXPECT_EQ(D3D8SetRenderState(D3D8RenderStateCount, 1), 0);
    EXPECT_EQ(D3D8SetTextureStageState(D3D8StageCount, D3DTSS_COLOROP, 1), 0);
    EXPECT_EQ(D3D8SetTextureStageState(0, D3D8StageStateCount, 1), 0);
    u32 value;
    EXPECT_EQ(D3D8GetRenderState(D3D8RenderStateCount, &value), 0);
}

TEST_F(RenderStates, StartLeavesTheDeviceInTheDriversStates) {
    // Read from the wrapped device and not from the cache, so this proves that the start really
    // sent the values.
    IDirect3DDevice8* device = spy->inner;
    const States expected = {{D3DRS_ZENABLE, 1},        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},   {D3DRS_SHADEMODE, 2},
                             {D3DRS_SRCBLEND, 5},       {D3DRS_DESTBLEND, 6},             {D3DRS_ALPHAFUNC, 5},
                             {D3DRS_CULLMODE, 2},       {D3DRS_LIGHTING, 0},              {D3DRS_AMBIENT, 0xFFFFFFFF},
                             {D3DRS_FOGVERTEXMODE, 3},  {D3DRS_FOGTABLEMODE, 0},          {D3DRS_DITHERENABLE, 1}};
    for (auto [state, value] : expected) {
        DWORD actual = 0;
        device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &actual);
        EXPECT_EQ(actual, value) << "render state " << state;
    }
    DWORD value = 0;
    device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_SELECTARG2));
    // Stage 1 has to be disabled at the start: Direct3D stops at the first disabled stage, so one
    // texture is drawn without the later stages taking part.
    device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_DISABLE));
    device->GetTextureStageState(3, D3DTSS_MAGFILTER, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_LINEAR));
    device->GetTextureStageState(3, D3DTSS_BORDERCOLOR, &value);
    EXPECT_EQ(value, 0xFF000000u);
}

TEST_F(RenderStates, StagesStartLinearOnlyWhenTheDeviceMinifiesLinearly) {
    struct Case {
        const char* name;
        DWORD caps;
        DWORD filter;
    };
    const DWORD both = D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR;
    // The minification bit alone decides for both filters: a device that can only magnify linearly
    // starts with point filtering in both directions.
    const Case cases[] = {
        {"linear both ways", both, D3DTEXF_LINEAR},
        {"linear minification (0x200) only", D3DPTFILTERCAPS_MINFLINEAR, D3DTEXF_LINEAR},
        {"linear magnification only", D3DPTFILTERCAPS_MAGFLINEAR, D3DTEXF_POINT},
        {"points only", D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT, D3DTEXF_POINT},
    };
    const DWORD saved = d3d8Driver.caps.TextureFilterCaps;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops both linear bits before adding the case's own, so nothing from the real device or
        // the previous case remains. Fresh must follow, because the starting filters are chosen
        // when the states are opened.
        d3d8Driver.caps.TextureFilterCaps = (saved & ~both) | c.caps;
        Fresh();
        for (u32 stage : {0u, 7u}) {
            // D3DTEXF_NONE is 0, so mip starts at 99 to keep an unanswered query from passing.
            DWORD min = 0, mag = 0, mip = 99;
            spy->inner->GetTextureStageState(stage, D3DTSS_MINFILTER, &min);
            spy->inner->GetTextureStageState(stage, D3DTSS_MAGFILTER, &mag);
            spy->inner->GetTextureStageState(stage, D3DTSS_MIPFILTER, &mip);
            EXPECT_EQ(min, c.filter);
            EXPECT_EQ(mag, c.filter);
            EXPECT_EQ(mip, static_cast<DWORD>(D3DTEXF_NONE));
        }
    }
    // The driver's caps are global, so they are put back after the last case.
    d3d8Driver.caps.TextureFilterCaps = saved;
}

// An engine state with the exact device calls it must cause from the defaults. The lists are
// compared in order, and an empty one means that nothing of that kind may be sent.
struct EngineCase {
    const char* name;
    i32 code;
    std::uintptr_t value;
    States states;
    StageStates stageStates;
};

TEST_F(RenderStates, EngineStatesMapToTheDevice) {
    static f32 density = 0.25f;
    // Just the differences from the defaults are listed. Filter 6 sends the mip filter alone
    // because the other two are already linear, and addressing through code 2 sends both U and V
    // where code 4 sends V only. Switching the z test off changes the compare function and leaves
    // z enabled, since z writes are still on.
    const EngineCase cases[] = {
        {"shade mode flat", 7, 1, {{D3DRS_SHADEMODE, 1}}, {}},
        {"source blend one", 10, 2, {{D3DRS_SRCBLEND, 2}}, {}},
        {"destination blend zero", 11, 1, {{D3DRS_DESTBLEND, 1}}, {}},
        {"cull none", 20, 1, {{D3DRS_CULLMODE, 1}}, {}},
        {"fog colour", 15, 0xFF102030u, {{D3DRS_FOGCOLOR, 0xFF102030u}}, {}},
        {"fog enable", 14, 1, {{D3DRS_FOGENABLE, 1}}, {}},
        {"fog density", 17, reinterpret_cast<std::uintptr_t>(&density), {{D3DRS_FOGDENSITY, Bits(0.25f)}}, {}},
        {"fog type exponential", 16, 2, {{D3DRS_FOGVERTEXMODE, D3DFOG_EXP}}, {}},
        {"stencil enable", 21, 1, {{D3DRS_STENCILENABLE, 1}}, {}},
        {"stencil fail replace", 22, 3, {{D3DRS_STENCILFAIL, 3}}, {}},
        {"stencil z-fail zero", 23, 2, {{D3DRS_STENCILZFAIL, 2}}, {}},
        {"stencil pass invert", 24, 6, {{D3DRS_STENCILPASS, 6}}, {}},
        {"stencil function equal", 25, 3, {{D3DRS_STENCILFUNC, 3}}, {}},
        {"stencil reference", 26, 7, {{D3DRS_STENCILREF, 7}}, {}},
        {"stencil mask", 27, 0xF0, {{D3DRS_STENCILMASK, 0xF0}}, {}},
        {"stencil write mask", 28, 0x0F, {{D3DRS_STENCILWRITEMASK, 0x0F}}, {}},
        {"z test off keeps z for writing", 6, 0, {{D3DRS_ZFUNC, D3DCMP_ALWAYS}}, {}},
        {"z write off", 8, 0, {{D3DRS_ZWRITEENABLE, 0}}, {}},
        {"vertex alpha", 12, 1, {{D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_ALPHATESTENABLE, 1}},
         {{0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2}}},
        {"addressing", 2, 3, {}, {{0, D3DTSS_ADDRESSU, 3}, {0, D3DTSS_ADDRESSV, 3}}},
        {"addressing v", 4, 2, {}, {{0, D3DTSS_ADDRESSV, 2}}},
        {"border colour", 13, 0xFF00FF00u, {}, {{0, D3DTSS_BORDERCOLOR, 0xFF00FF00u}}},
        {"filter nearest", 9, 1, {}, {{0, D3DTSS_MINFILTER, 1}, {0, D3DTSS_MAGFILTER, 1}}},
        {"filter linear mip linear", 9, 6, {}, {{0, D3DTSS_MIPFILTER, 2}}},
    };
    for (const EngineCase& c : cases) {
        // Each case starts from the defaults again, so the expected lists do not depend on the
        // order of the table.
        Fresh();
        EXPECT_EQ(D3D8RenderStateSetEngine(c.code, c.value), 1) << c.name;
        D3D8RenderStateFlush();
        EXPECT_EQ(spy->renderStates, c.states) << c.name;
        EXPECT_EQ(spy->stageStates, c.stageStates) << c.name;
        std::uintptr_t value = 0;
        EXPECT_EQ(D3D8RenderStateGetEngine(c.code, &value), 1) << c.name;
        // Fog density is set through a pointer to a float but read back as the float's bits, so
        // the two values differ by design.
        if (c.code != 17) {
            EXPECT_EQ(value, c.value) << c.name;
        }
        spy->Clear();
        D3D8RenderStateSetEngine(c.code, c.value);
        D3D8RenderStateFlush();
        // A repeated value must cost no device call.
        EXPECT_TRUE(spy->calls.empty()) << c.name << ": the same value again";
    }
}

TEST_F(RenderStates, UnknownAndUnreadableCodes) {
    Fresh();
    std::uintptr_t value = 0;
    // Refused both when set and when read. The codes next to these are valid, so the gaps in the
    // numbering matter.
    for (i32 code : {0, 18, 19, 29, -1}) {
        EXPECT_EQ(D3D8RenderStateSetEngine(code, 1), 0) << code;
        EXPECT_EQ(D3D8RenderStateGetEngine(code, &value), 0) << code;
    }
    // Perspective correction cannot be turned off: switching it on is accepted without a device
    // call, switching it off fails, and it cannot be read.
    EXPECT_EQ(D3D8RenderStateSetEngine(5, 1), 1) << "perspective on";
    EXPECT_EQ(D3D8RenderStateSetEngine(5, 0), 0) << "perspective off";
    EXPECT_EQ(D3D8RenderStateGetEngine(5, &value), 0);
    EXPECT_EQ(D3D8RenderStateSetEngine(7, 3), 0) << "a value outside the table";
    D3D8RenderStateFlush();
    EXPECT_TRUE(spy->calls.empty());
}

TEST_F(RenderStates, GetsReturnTheShadows) {
    Fresh();
    EXPECT_EQ(Get(2), 1u) << "U and V wrap";
    D3D8RenderStateSetEngine(3, 3);
    std::uintptr_t value = 7;
    // Code 2 stands for both directions together, so it has no answer once code 3 has changed U
    // alone. The call then fails and writes 0 over the 7 put there before.
    EXPECT_EQ(D3D8RenderStateGetEngine(2, &value), 0) << "U and V differ";
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(Get(3), 3u);
    EXPECT_EQ(Get(4), 1u);
    // The default density is 1.0, returned as its bits.
    EXPECT_EQ(Get(17), Bits(1.0f));
    EXPECT_EQ(Get(16), 1u);
    EXPECT_EQ(Get(6), 1u);
    EXPECT_EQ(Get(8), 1u);
    EXPECT_EQ(Get(20), 2u);
    EXPECT_EQ(Get(1), 0u) << "no raster on stage 0";
}

TEST_F(RenderStates, ZEnableFollowsBothSwitches) {
    Fresh();
    IDirect3DDevice8* device = spy->inner;
    // Asks the wrapped device, so a value that was cached but not yet flushed would not be seen.
    auto deviceState = [device](D3DRENDERSTATETYPE state) {
        DWORD value = 0;
        device->GetRenderState(state, &value);
        return value;
    };
    D3D8RenderStateSetEngine(6, 0);
    D3D8RenderStateFlush();
    // Direct3D writes no depth while z is disabled. With the test off but writing on, z therefore
    // stays enabled and the compare function lets every pixel through.
    EXPECT_EQ(deviceState(D3DRS_ZENABLE), 1u) << "z write still on";
    EXPECT_EQ(deviceState(D3DRS_ZFUNC), static_cast<DWORD>(D3DCMP_ALWAYS));
    D3D8RenderStateSetEngine(8, 0);
    D3D8RenderStateFlush();
    // With neither testing nor writing wanted, z can go off altogether.
    EXPECT_EQ(deviceState(D3DRS_ZENABLE), 0u);
    EXPECT_EQ(deviceState(D3DRS_ZWRITEENABLE), 0u);
    D3D8RenderStateSetEngine(6, 1);
    D3D8RenderStateFlush();
    // Testing alone switches z on again and brings back the normal compare function, while writing
    // stays off.
    EXPECT_EQ(deviceState(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(deviceState(D3DRS_ZFUNC), static_cast<DWORD>(D3DCMP_LESSEQUAL));
    EXPECT_EQ(deviceState(D3DRS_ZWRITEENABLE), 0u);
}

TEST_F(RenderStates, FogTypeUsesTableFogOnlyWhenTheDeviceHasIt) {
    Fresh();
    D3D8RenderStateSetEngine(16, 3);
    D3D8RenderStateFlush();
    EXPECT_EQ(spy->renderStates, (States{{D3DRS_FOGVERTEXMODE, D3DFOG_EXP2}}));

    // Changes the driver's copy of the caps; the Fresh after it makes the driver set up fog for a
    // device with table fog.
    d3d8Driver.caps.RasterCaps |= D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_WFOG;
    Fresh();
    D3D8RenderStateSetEngine(16, 2);
    D3D8RenderStateFlush();
    EXPECT_EQ(spy->renderStates, (States{{D3DRS_FOGTABLEMODE, D3DFOG_EXP}})) << "vertex fog is already off";
}

TEST_F(RenderStates, LinearFogTakesTheCurrentCamerasRange) {
    Fresh();
    Camera* camera = CameraCreate();
    camera->fogPlane = 20.0f;
    camera->farPlane = 80.0f;
    // The fog range comes from the current camera, so it must be in place before the fog type is
    // set.
    d3d8Driver.currentCamera = camera;
    // Linear is already the default type, so the test goes through another type and back to make
    // the driver work out the range again.
    D3D8RenderStateSetEngine(16, 2);
    D3D8RenderStateSetEngine(16, 1);
    D3D8RenderStateFlush();
    // Cleared before the camera is destroyed, so that the driver is not left with a dangling
    // pointer.
    d3d8Driver.currentCamera = nullptr;
    CameraDestroy(camera);
    // The mode went back to the linear fog the device already has.
    EXPECT_EQ(spy->renderStates, (States{{D3DRS_FOGSTART, Bits(20.0f)}, {D3DRS_FOGEND, Bits(80.0f)}}));
}

TEST_F(RenderStates, FogCannotBeSwitchedOnWithoutFogCaps) {
    d3d8Driver.caps.RasterCaps &= ~static_cast<DWORD>(D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE);
    Fresh();
    // The call reports success although fog stays off, so a caller learns the truth only by
    // reading the state back.
    EXPECT_EQ(D3D8RenderStateSetEngine(14, 1), 1);
    D3D8RenderStateFlush();
    EXPECT_TRUE(spy->calls.empty());
    EXPECT_EQ(Get(14), 0u);
}

// A texture followed by its anisotropy byte, where the plug-in keeps it.
struct AnisotropicTexture {
    Texture texture;
    u8 anisotropy;
};

// Adds real rasters to the render state tests. Fresh runs last, so whatever the set-up sent is not
// counted and each test starts with no texture on its stages.
class TextureStages : public RenderStates {
protected:
    void SetUp() override {
        RenderStates::SetUp();
        InstallRasterFunctions();
        Fresh();
    }

    Raster* MakeTexture(i32 pixelFormat) {
        Raster* raster = RasterCreate(8, 8, 32, RasterTypeTexture | pixelFormat);
        EXPECT_NE(raster, nullptr);
        rasters.push_back(raster);
        return raster;
    }

    // The stage's device state.
    DWORD Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
        DWORD value = 0;
        spy->inner->GetTextureStageState(stage, type, &value);
        return value;
    }
    DWORD State(D3DRENDERSTATETYPE state) {
        DWORD value = 0;
        spy->inner->GetRenderState(state, &value);
        return value;
    }
};

TEST_F(TextureStages, ARasterWithAlphaBlendsByItsAlpha) {
    Raster* raster = MakeTexture(RasterFormat8888);
    ASSERT_EQ(D3D8RenderStateSetEngine(1, reinterpret_cast<std::uintptr_t>(raster)), 1);
    D3D8RenderStateFlush();
    EXPECT_EQ(spy->Count("SetTexture"), 1);
    EXPECT_EQ(Stage(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(Stage(0, D3DTSS_COLORARG1), static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_EQ(Stage(0, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_SELECTARG1));
    EXPECT_EQ(Stage(0, D3DTSS_ALPHAARG1), static_cast<DWORD>(D3DTA_TEXTURE));
    // Texture alpha alone turns on blending and the alpha test; vertex alpha is still off at this
    // point.
    EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(State(D3DRS_ALPHATESTENABLE), 1u);
    EXPECT_EQ(Get(1), reinterpret_cast<std::uintptr_t>(raster));

    // Vertex alpha on top of texture alpha modulates the two.
    D3D8RenderStateSetEngine(12, 1);
    D3D8RenderStateFlush();
    // With both sources of alpha wanted the stage multiplies them, where before it took the
    // texture's alone.
    EXPECT_EQ(Stage(0, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_MODULATE));

    // The same raster again changes nothing.
    spy->Clear();
    D3D8RenderStateSetEngine(1, reinterpret_cast<std::uintptr_t>(raster));
    D3D8RenderStateFlush();
    EXPECT_TRUE(spy->calls.empty());
}

TEST_F(TextureStages, AnOpaqueRasterAndNoRaster) {
    Raster* raster = MakeTexture(RasterFormat888);
    D3D8SetStageRaster(raster, 0);
    D3D8RenderStateFlush();
    EXPECT_EQ(Stage(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
    // A raster without alpha leaves the alpha stage and blending off, unlike the 8888 raster
    // above.
    EXPECT_EQ(Stage(0, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_DISABLE));
    EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), 0u);

    D3D8SetStageRaster(raster, 1);
    D3D8RenderStateFlush();
    EXPECT_EQ(Stage(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
    // The second stage multiplies its texture with the result of the stage before it.
    EXPECT_EQ(Stage(1, D3DTSS_COLORARG2), static_cast<DWORD>(D3DTA_CURRENT));
    EXPECT_EQ(Stage(1, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_DISABLE));

    D3D8SetStageRaster(nullptr, 0);
    D3D8SetStageRaster(nullptr, 1);
    D3D8RenderStateFlush();
    // Without a raster the two stages differ: stage 0 passes on its second argument, so untextured
    // drawing still has a colour, and stage 1 is disabled.
    EXPECT_EQ(Stage(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SELECTARG2));
    EXPECT_EQ(Stage(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
    EXPECT_EQ(D3D8GetStageTexture(0), nullptr);
    IDirect3DBaseTexture8* bound = nullptr;
    spy->inner->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
}

TEST_F(TextureStages, AnisotropicTextureFiltersAnisotropicallyWhateverItsMode) {
    AnisotropicTexture held{};
    held.texture.raster = MakeTexture(RasterFormat888);
    held.texture.filterAddressing = 0x3301;  // nearest, clamp, clamp
    held.anisotropy = 4;
    // Tells the driver where in a texture to find the anisotropy byte. The setting is global, so
    // it goes back to 0 below, before other textures are set.
    D3D8SetTextureAnisotropyOffset(static_cast<i32>(offsetof(AnisotropicTexture, anisotropy)));
    ASSERT_EQ(D3D8SetTexture(&held.texture, 0), 1);
    D3D8RenderStateFlush();
    D3D8SetTextureAnisotropyOffset(0);
    // 4 is under the device limit of 8 and goes through unchanged. It overrides the nearest mode
    // in the low byte of filterAddressing, but the addressing bits still count.
    EXPECT_EQ(Stage(0, D3DTSS_MAXANISOTROPY), 4u);
    EXPECT_EQ(Stage(0, D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_ANISOTROPIC));
    EXPECT_EQ(Stage(0, D3DTSS_MAGFILTER), static_cast<DWORD>(D3DTEXF_ANISOTROPIC));
    EXPECT_EQ(Stage(0, D3DTSS_MIPFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(Stage(0, D3DTSS_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(Stage(0, D3DTSS_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_CLAMP));

    // Taking the texture off brings the stage's own filter back.
    ASSERT_EQ(D3D8SetTexture(nullptr, 0), 1);
    D3D8RenderStateFlush();
    EXPECT_EQ(Stage(0, D3DTSS_MAXANISOTROPY), 1u);
    // Linear without mip levels is the stage's starting filter, not the nearest mode the removed
    // texture asked for.
    EXPECT_EQ(Stage(0, D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(Stage(0, D3DTSS_MIPFILTER), static_cast<DWORD>(D3DTEXF_NONE));
}

TEST_F(TextureStages, TextureFilterModeWithoutAnisotropy) {
    Texture texture{};
    texture.raster = MakeTexture(RasterFormat888);
    texture.filterAddressing = 0x1104;  // mip linear, wrap, wrap
    ASSERT_EQ(D3D8SetTexture(&texture, 1), 1);
    D3D8RenderStateFlush();
    EXPECT_EQ(Stage(1, D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
    // Mode 4 filters linearly within a level but picks a single level, which is a point mip filter
    // in Direct3D terms.
    EXPECT_EQ(Stage(1, D3DTSS_MIPFILTER), static_cast<DWORD>(D3DTEXF_POINT));
    texture.filterAddressing = 0x1101;
    // The same texture and raster are set again with just the mode changed, so the driver must
    // read the filter on each call and not skip a raster that is already bound.
    D3D8SetTexture(&texture, 1);
    D3D8RenderStateFlush();
    EXPECT_EQ(Stage(1, D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_POINT));
    EXPECT_EQ(Stage(1, D3DTSS_MIPFILTER), static_cast<DWORD>(D3DTEXF_NONE));
}

TEST_F(RenderStates, AResetSendsTheShadowsAgain) {
    static f32 density = 0.5f;
    D3D8RenderStateSetEngine(7, 1);
    D3D8RenderStateSetEngine(20, 3);
    D3D8RenderStateSetEngine(10, 2);
    D3D8RenderStateSetEngine(14, 1);
    D3D8RenderStateSetEngine(17, reinterpret_cast<std::uintptr_t>(&density));
    D3D8RenderStateSetEngine(8, 0);
    D3D8RenderStateSetEngine(12, 1);
    D3D8RenderStateFlush();
    // From here on the record holds just what the reset sends.
    spy->Clear();
    ASSERT_EQ(D3D8DeviceReset(false), 1);
    // Mixes states changed above with untouched defaults such as lighting, since the device
    // forgets both in a reset. Z stays enabled although writing is off, because the z test is
    // still on.
    const States wanted = {{D3DRS_SHADEMODE, 1},        {D3DRS_CULLMODE, 3},         {D3DRS_SRCBLEND, 2},
                           {D3DRS_FOGENABLE, 1},        {D3DRS_FOGDENSITY, Bits(0.5f)}, {D3DRS_ZWRITEENABLE, 0},
                           {D3DRS_ZENABLE, 1},          {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_ALPHATESTENABLE, 1},
                           {D3DRS_DESTBLEND, 6},        {D3DRS_LIGHTING, 0}};
    for (const auto& state : wanted) {
        bool sent = false;
        // Finding the value on the device is not enough, as it could have been there already; the
        // spy has to have seen it sent. The read below then shows that no later call replaced it.
        for (const auto& s : spy->renderStates) sent = sent || s == state;
        EXPECT_TRUE(sent) << "render state " << state.first;
        DWORD value = 0;
        spy->inner->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state.first), &value);
        EXPECT_EQ(value, state.second) << "render state " << state.first;
    }
    DWORD alphaOp = 0;
    spy->inner->GetTextureStageState(0, D3DTSS_ALPHAOP, &alphaOp);
    // Vertex alpha also lives in a texture stage state, so the stages have to be restored along
    // with the render states.
    EXPECT_EQ(alphaOp, static_cast<DWORD>(D3DTOP_SELECTARG2));
}

}  // namespace
