/*
 * Checks the layer that remembers device state and passes on only what changes. A spy device
 * stands in front of the real one and records the calls that get through, so a test sets a value
 * twice and expects a single entry. Transforms, lights, materials, shaders, streams and indices
 * are covered this way. Further tests check primitive counts in draws, format checks, pixel
 * shaders across a reset and the range of shader constants. The cached setters return 1 even when
 * nothing is sent, so the return value alone does not show that the device was called.
 */
#include <vector>

#include "driverfixture.h"
#include "renderlib/driver/d3d8/d3d8devicecontrol.h"
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "spydevice.h"

namespace {

class DeviceState : public DriverTest {
protected:
    // The spy is installed after Start, so calls made while the driver starts are not in its
    // records.
    void SetUp() override {
        DriverTest::SetUp();
        Start();
        spy = InstallSpy();
    }
    SpyDevice* spy = nullptr;
};

// Direct3D multiplies row vectors, so the translation sits in the last row: x, y and z are _41,
// _42 and _43.
D3DMATRIX Translation(f32 x, f32 y, f32 z) {
    return D3DMATRIX{{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}}};
}

TEST_F(DeviceState, ATransformIsSentOnlyWhenItChanges) {
    const D3DMATRIX moved = Translation(1, 2, 3);
    const D3DMATRIX identity = Translation(0, 0, 0);
    EXPECT_EQ(D3D8SetTransform(D3DTS_VIEW, &moved), 1);
    EXPECT_EQ(D3D8SetTransform(D3DTS_VIEW, &moved), 1);
    // The first identity is sent although the caller passed null; the explicit identity after it
    // then matches the remembered value and is dropped.
    EXPECT_EQ(D3D8SetTransform(D3DTS_PROJECTION, nullptr), 1);
    EXPECT_EQ(D3D8SetTransform(D3DTS_PROJECTION, &identity), 1) << "null and the identity are the same";
    EXPECT_EQ(D3D8SetTransform(D3DTS_TEXTURE1, &moved), 1);
    EXPECT_EQ(spy->transforms, (std::vector<DWORD>{D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE1}));
    D3DMATRIX read{};
    ASSERT_EQ(D3D8GetTransform(D3DTS_VIEW, &read), 1);
    EXPECT_EQ(read._42, 2.0f);
    ASSERT_EQ(D3D8GetTransform(D3DTS_TEXTURE7, &read), 1);
    EXPECT_EQ(read._11, 1.0f) << "an unset slot reads as the identity";
    EXPECT_EQ(read._42, 0.0f);
    // The count is the first index past the table, and both the setter and the getter must refuse
    // it.
    EXPECT_EQ(D3D8SetTransform(D3D8TransformStateCount, &moved), 0);
    EXPECT_EQ(D3D8GetTransform(D3D8TransformStateCount, &read), 0);
}

TEST_F(DeviceState, WorldTransformFromTheEnginesMatrix) {
    EXPECT_EQ(D3D8SetTransformWorld(nullptr), 1);
    EXPECT_EQ(spy->transforms.size(), 1u) << "the first identity world is sent";
    EXPECT_EQ(D3D8SetTransformWorld(nullptr), 1);
    Matrix matrix;
    MatrixSetIdentity(&matrix);
    EXPECT_EQ(D3D8SetTransformWorld(&matrix), 1);
    EXPECT_EQ(spy->transforms.size(), 1u) << "an identity-flagged matrix is the identity";

    matrix.pos = {4, 5, 6};
    // The identity flag is trusted without looking at the numbers, so it has to be cleared once
    // the position changes, or the matrix would still be taken for the identity.
    matrix.flags = 0;
    EXPECT_EQ(D3D8SetTransformWorld(&matrix), 1);
    EXPECT_EQ(D3D8SetTransformWorld(&matrix), 1);
    EXPECT_EQ(spy->transforms.size(), 2u);
    D3DMATRIX world{};
    spy->inner->GetTransform(D3DTS_WORLD, &world);
    EXPECT_EQ(world._41, 4.0f);
    EXPECT_EQ(world._43, 6.0f);
    // The fourth column must come out as 0, 0, 0, 1, so that w stays 1 for transformed points.
    EXPECT_EQ(world._44, 1.0f);
    EXPECT_EQ(world._14, 0.0f);

    // Going back to null has to send the identity again, because the device still holds the moved
    // matrix.
    EXPECT_EQ(D3D8SetTransformWorld(nullptr), 1);
    EXPECT_EQ(spy->transforms.size(), 3u);
    spy->inner->GetTransform(D3DTS_WORLD, &world);
    EXPECT_EQ(world._41, 0.0f);
}

// The argument changes only the direction, which is enough to make two lights differ.
D3DLIGHT8 Directional(f32 x) {
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {x, -1, 0};
    return light;
}

TEST_F(DeviceState, LightsGrowAndAreSentOnlyWhenTheyChange) {
    const D3DLIGHT8 light = Directional(0);
    ASSERT_EQ(D3D8SetLight(5, &light), 1);
    EXPECT_EQ(spy->lights, (std::vector<DWORD>{5}));
    // Six records now, all disabled: lights 0 to 4 exist but were never sent.
    EXPECT_EQ(D3D8EnableLight(3, 0), 1);
    EXPECT_TRUE(spy->lightEnables.empty()) << "already disabled";
    EXPECT_EQ(D3D8EnableLight(3, 1), 1);
    // Light 6 lies past the six records: the call reports success, but nothing reaches the device,
    // so 6 is missing from the list below.
    EXPECT_EQ(D3D8EnableLight(6, 1), 1) << "a light never set";
    EXPECT_EQ(D3D8EnableLight(5, 1), 1);
    EXPECT_EQ(D3D8EnableLight(5, 1), 1);
    EXPECT_EQ(spy->lightEnables, (std::vector<std::pair<DWORD, BOOL>>{{3, TRUE}, {5, TRUE}}));

    spy->Clear();
    D3DLIGHT8 same = light;
    same.Range = 99.0f;  // not used by a directional light
    EXPECT_EQ(D3D8SetLight(5, &same), 1);
    EXPECT_TRUE(spy->lights.empty());
    const D3DLIGHT8 turned = Directional(1);
    EXPECT_EQ(D3D8SetLight(5, &turned), 1);
    EXPECT_EQ(spy->lights, (std::vector<DWORD>{5}));

    D3DLIGHT8 point{};
    point.Type = D3DLIGHT_POINT;
    point.Diffuse = {1, 0, 0, 1};
    point.Range = 10.0f;
    D3D8SetLight(0, &point);
    point.Direction = {1, 0, 0};  // not used by a point light
    D3D8SetLight(0, &point);
    point.Range = 20.0f;
    D3D8SetLight(0, &point);
    // Light 0 is sent twice, once when first set and once for the new range; the changed direction
    // between them adds nothing. The leading 5 is the turned directional light from above.
    EXPECT_EQ(spy->lights, (std::vector<DWORD>{5, 0, 0}));
    EXPECT_EQ(D3D8SetLight(-1, &point), 0);
}

TEST_F(DeviceState, MaterialFromColourAndSurfaceProperties) {
    // The three ambient channels differ, so a mixed-up channel shows in the material.
    d3d8Driver.ambientColour[0] = 0.5f;
    d3d8Driver.ambientColour[1] = 0.25f;
    d3d8Driver.ambientColour[2] = 1.0f;
    const RGBA white = {255, 255, 255, 255};
    const RGBA red = {255, 0, 0, 51};
    const SurfaceProperties full = {1.0f, 1.0f, 1.0f};
    const SurfaceProperties half = {0.5f, 0.0f, 0.5f};

    ASSERT_EQ(D3D8SetSurfaceProperties(&white, &full, 1), 1);
    ASSERT_EQ(spy->materials.size(), 1u);
    D3DMATERIAL8 m = spy->materials.back();
    EXPECT_EQ(m.Diffuse.r, 1.0f);
    EXPECT_EQ(m.Diffuse.a, 1.0f);
    EXPECT_EQ(m.Ambient.r, 0.5f);
    EXPECT_EQ(m.Ambient.g, 0.25f);
    EXPECT_EQ(m.Ambient.a, 1.0f);
    EXPECT_EQ(m.Specular.a, 1.0f);
    EXPECT_EQ(m.Emissive.a, 1.0f);
    EXPECT_EQ(m.Power, 0.0f);

    EXPECT_EQ(D3D8SetSurfaceProperties(&white, &full, 1), 1);
    // With modulation off the material is built as if the colour were white. That equals the one
    // already set, so nothing is sent.
    EXPECT_EQ(D3D8SetSurfaceProperties(&red, &full, 0), 1) << "without modulation the colour does not count";
    EXPECT_EQ(spy->materials.size(), 1u);

    // Ambient red is 0.5 * 0.5 * 1 = 0.25 and diffuse red is 0.5 * 1 = 0.5. Blue is 0 because the
    // colour has none, and alpha is 51 / 255 = 0.2, not scaled by the surface factors.
    ASSERT_EQ(D3D8SetSurfaceProperties(&red, &half, 1), 1);
    ASSERT_EQ(spy->materials.size(), 2u);
    m = spy->materials.back();
    EXPECT_NEAR(m.Diffuse.r, 0.5f, 1e-6f);
    EXPECT_EQ(m.Diffuse.g, 0.0f);
    EXPECT_NEAR(m.Diffuse.a, 0.2f, 1e-6f);
    EXPECT_NEAR(m.Ambient.r, 0.25f, 1e-6f);
    EXPECT_EQ(m.Ambient.b, 0.0f);
    EXPECT_NEAR(m.Ambient.a, 0.2f, 1e-6f);
}

TEST_F(DeviceState, ShaderStreamAndIndexHandlesAreCached) {
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(D3D8DynamicVertexBufferCreate(0, 1024, &vb), 1);
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(D3D8IndexBufferCreate(64, &ib), 1);
    spy->Clear();
    // The second pass repeats each value and must add no calls.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(D3D8SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE), 1);
        EXPECT_EQ(D3D8SetPixelShader(0), 1);
        EXPECT_EQ(D3D8SetStreamSource(0, vb, 16), 1);
        EXPECT_EQ(D3D8SetIndices(ib, 4), 1);
    }
    // The same buffer with another base index counts as a change, hence two SetIndices calls in
    // all.
    EXPECT_EQ(D3D8SetIndices(ib, 8), 1);
    EXPECT_EQ(spy->Count("SetVertexShader"), 1);
    EXPECT_EQ(spy->Count("SetPixelShader"), 1);
    EXPECT_EQ(spy->Count("SetStreamSource"), 1);
    EXPECT_EQ(spy->Count("SetIndices"), 2);
    // A handle the device refuses is forgotten.
    EXPECT_EQ(D3D8SetPixelShader(77), 0);
    EXPECT_EQ(D3D8SetPixelShader(0), 1);
    EXPECT_EQ(spy->Count("SetPixelShader"), 3);
    // The buffers are unbound before they are freed, so neither the device nor the remembered
    // state still refers to them.
    D3D8SetStreamSource(0, nullptr, 0);
    D3D8SetIndices(nullptr, 0);
    D3D8DynamicVertexBufferDestroy(vb);
    ib->Release();
}

TEST_F(DeviceState, DrawsFlushAndCountPrimitives) {
    IDirect3DVertexBuffer8* vb = nullptr;
    // Room for 12 vertices of 16 bytes: 12 for the position and 4 for the colour.
    ASSERT_EQ(D3D8DynamicVertexBufferCreate(0, 16 * 12, &vb), 1);
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(D3D8IndexBufferCreate(12, &ib), 1);
    D3D8SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    D3D8SetStreamSource(0, vb, 16);
    D3D8SetIndices(ib, 0);
    spy->Clear();
    // Set after the spy is cleared, so this state is still pending at the first draw, and its call
    // must come first in the list.
    D3D8SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    struct Draw {
        D3DPRIMITIVETYPE type;
        UINT count;
        UINT primitives;
    };
    // Lists divide and drop the remainder: 5 / 2 = 2 lines and 7 / 3 = 2 triangles. A line strip
    // gives 5 - 1 = 4, and triangle strips and fans give 6 - 2 = 4.
    const Draw draws[] = {{D3DPT_POINTLIST, 5, 5},    {D3DPT_LINELIST, 5, 2},     {D3DPT_LINESTRIP, 5, 4},
                          {D3DPT_TRIANGLELIST, 7, 2}, {D3DPT_TRIANGLESTRIP, 6, 4}, {D3DPT_TRIANGLEFAN, 6, 4}};
    for (const Draw& d : draws) {
        spy->draws.clear();
        EXPECT_EQ(D3D8DrawPrimitive(d.type, 0, d.count), 1);
        EXPECT_EQ(D3D8DrawIndexedPrimitive(d.type, 0, 12, 0, d.count), 1);
        ASSERT_EQ(spy->draws.size(), 2u);
        EXPECT_EQ(spy->draws[0].second, d.primitives) << d.type;
        // Direct3D 8 has no indexed point lists, so that case counts 0 primitives although the
        // call returns 1.
        EXPECT_EQ(spy->draws[1].second, d.type == D3DPT_POINTLIST ? 0u : d.primitives) << d.type;
    }
    EXPECT_EQ(spy->calls.front(), "SetRenderState") << "the cache is flushed before the draw";
    D3D8SetStreamSource(0, nullptr, 0);
    D3D8SetIndices(nullptr, 0);
    D3D8DynamicVertexBufferDestroy(vb);
    ib->Release();
}

TEST_F(DeviceState, FormatChecksAndCaps) {
    EXPECT_EQ(D3D8CheckTextureFormat(D3DFMT_A8R8G8B8), 1);
    EXPECT_EQ(D3D8CheckTextureFormat(D3DFMT_P8), 0);
    EXPECT_EQ(D3D8CheckRenderTargetFormat(D3DFMT_R5G6B5), 1);
    EXPECT_EQ(D3D8CheckRenderTargetFormat(D3DFMT_A4R4G4B4), 0);
    EXPECT_EQ(D3D8CheckDepthStencilFormat(D3DFMT_D16), 1);
    EXPECT_EQ(D3D8CheckDepthStencilFormat(D3DFMT_D24X4S4), 0);
    EXPECT_EQ(D3D8GetCaps()->MaxTextureWidth, 2048u);
}

TEST_F(DeviceState, PixelShadersAreMadeAgainAfterAReset) {
    spy->acceptPixelShaders = true;
    static const DWORD program[] = {0xFFFF0101, 0x0000FFFF};
    DWORD kept = 0, dropped = 0;
    // The address of the variable matters, not only its value: the reset below writes the new
    // handle into kept. Such a variable must therefore stay alive until its shader is deleted.
    ASSERT_EQ(D3D8CreatePixelShader(program, &kept), 1);
    ASSERT_EQ(D3D8CreatePixelShader(program, &dropped), 1);
    // Deleting also takes the shader off the list of those to be made again, so only one is alive
    // after the reset.
    EXPECT_EQ(D3D8DeletePixelShader(dropped), 1);
    const DWORD before = kept;
    ASSERT_EQ(D3D8DeviceReset(false), 1);
    EXPECT_NE(kept, 0u);
    EXPECT_NE(kept, before) << "a new shader for the reset device";
    EXPECT_EQ(spy->livePixelShaders, (std::vector<DWORD>{kept}));
    // The deletion uses the handle written by the reset; the earlier one no longer names a shader.
    EXPECT_EQ(D3D8DeletePixelShader(kept), 1);
    EXPECT_TRUE(spy->livePixelShaders.empty());
}

// Constants go to the device's eight registers; a range past them fails.
TEST_F(DeviceState, PixelShaderConstantsStayInTheDevicesRegisters) {
    const f32 four[2][4] = {{0.5f, 0.25f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    EXPECT_EQ(D3D8SetPixelShaderConstant(0, four, 2), 1);
    // Registers 6 and 7 are the last two, as 6 + 2 = 8 just fits. Starting at 7 would need a
    // ninth, so the whole call is refused.
    EXPECT_EQ(D3D8SetPixelShaderConstant(6, four, 2), 1);
    EXPECT_EQ(D3D8SetPixelShaderConstant(7, four, 2), 0);
    EXPECT_EQ(D3D8SetPixelShaderConstant(0, nullptr, 1), 0);
}

}  // namespace
