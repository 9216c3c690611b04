/*
 * Checks the state a Direct3D 8 device keeps: defaults, lights, bound resources, draw limits,
 * vertex formats and palettes. Each test first calls CreateWindowed and then works through
 * m_device, mostly pairing a setter with its getter so that both the returned code and the stored
 * value are checked. Refused calls matter as much as accepted ones, since several tests read the
 * state back to show that a refusal changed nothing. A test that needs a second device releases
 * the first and clears m_device before it calls CreateWindowed again.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "device_fixture.h"

using StateTest = DeviceTest;

namespace {

// Render states are passed as DWORDs even when they hold a float, so the expected value is the
// float's bit pattern, not its rounded number: 1.0f becomes 0x3F800000, not 1. Copying the bytes
// avoids reading a float through a DWORD pointer.
DWORD Bits(float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

}  // namespace

TEST_F(StateTest, ADeviceStartsFromTheDocumentedDefaults) {
    CreateWindowed();
    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } renderStates[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},          {D3DRS_ZWRITEENABLE, TRUE},          {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_CULLMODE, D3DCULL_CCW},        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},     {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},       {D3DRS_DESTBLEND, D3DBLEND_ZERO},    {D3DRS_ALPHABLENDENABLE, FALSE},
        {D3DRS_FOGEND, Bits(1.0f)},           {D3DRS_FOGDENSITY, Bits(1.0f)},      {D3DRS_STENCILMASK, 0xFFFFFFFF},
        {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF}, {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},   {D3DRS_CLIPPING, TRUE},
        {D3DRS_LIGHTING, TRUE},               {D3DRS_COLORVERTEX, TRUE},           {D3DRS_AMBIENT, 0},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1}, {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
    };
    for (const auto& rs : renderStates) {
        // The start value matches no entry in the table, so a getter that returns D3D_OK without
        // writing fails the comparison.
        DWORD value = 0xDEAD;
        ASSERT_EQ(m_device->GetRenderState(rs.state, &value), D3D_OK);
        EXPECT_EQ(value, rs.value) << "render state " << rs.state;
    }
    // Only stage 0 starts active, with modulated colour and alpha taken from its first argument.
    // The other seven are disabled, yet each still selects the texture coordinate set of its own
    // number.
    for (DWORD stage = 0; stage < 8; ++stage) {
        DWORD colorOp, alphaOp, index, arg1;
        m_device->GetTextureStageState(stage, D3DTSS_COLOROP, &colorOp);
        m_device->GetTextureStageState(stage, D3DTSS_ALPHAOP, &alphaOp);
        m_device->GetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, &index);
        m_device->GetTextureStageState(stage, D3DTSS_COLORARG1, &arg1);
        EXPECT_EQ(colorOp, static_cast<DWORD>(stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE));
        EXPECT_EQ(alphaOp, static_cast<DWORD>(stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE));
        EXPECT_EQ(index, stage);
        EXPECT_EQ(arg1, static_cast<DWORD>(D3DTA_TEXTURE));
    }
    D3DMATRIX world;
    ASSERT_EQ(m_device->GetTransform(D3DTS_WORLD, &world), D3D_OK);
    EXPECT_EQ(world._11, 1.0f);
    EXPECT_EQ(world._12, 0.0f);
    EXPECT_EQ(world._44, 1.0f);
    // Each refused index lies just outside what exists: 4 falls between the projection transform
    // (3) and the first texture transform (16), 256 follows the last render state slot, and stage
    // 8 follows stages 0 to 7.
    EXPECT_EQ(m_device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(4), &world), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(256), 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->SetTextureStageState(8, D3DTSS_COLOROP, 0), D3DERR_INVALIDCALL);
    m_device->Release();

    // The pointer dangles after Release, so it is cleared before CreateWindowed stores the second
    // device.
    m_device = nullptr;
    CreateWindowed(D3DFMT_UNKNOWN);
    // Starts at 1, the value of D3DZB_TRUE, so the check passes only if the getter really writes
    // D3DZB_FALSE.
    DWORD z = 1;
    m_device->GetRenderState(D3DRS_ZENABLE, &z);
    EXPECT_EQ(z, static_cast<DWORD>(D3DZB_FALSE));  // no depth surface of its own
}

TEST_F(StateTest, EnablingALightNeverSetMakesTheDefaultLight) {
    CreateWindowed();
    D3DLIGHT8 light{};
    // Reading a light that was never set fails, but enabling the same index creates it. The
    // default is directional, shines along +z and has a diffuse alpha of 0 beside its full red.
    EXPECT_EQ(m_device->GetLight(5, &light), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_device->LightEnable(5, TRUE), D3D_OK);
    ASSERT_EQ(m_device->GetLight(5, &light), D3D_OK);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Diffuse.r, 1.0f);
    EXPECT_EQ(light.Diffuse.a, 0.0f);
    EXPECT_EQ(light.Direction.z, 1.0f);
    BOOL on = FALSE;
    m_device->GetLightEnable(5, &on);
    EXPECT_TRUE(on);

    D3DLIGHT8 spot{};
    spot.Type = D3DLIGHT_SPOT;
    spot.Range = 10.0f;
    ASSERT_EQ(m_device->SetLight(5, &spot), D3D_OK);  // keeps the light enabled
    m_device->GetLightEnable(5, &on);
    EXPECT_TRUE(on);
    // Type 4 is one past D3DLIGHT_DIRECTIONAL. The unused index 6 lets the next check show that a
    // refused SetLight leaves no light behind.
    spot.Type = static_cast<D3DLIGHTTYPE>(4);
    EXPECT_EQ(m_device->SetLight(6, &spot), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->GetLightEnable(6, &on), D3DERR_INVALIDCALL);
}

TEST_F(StateTest, BindingsHoldReferencesUntilReplaced) {
    CreateWindowed();
    IDirect3DTexture8* texture = nullptr;
    m_device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    ASSERT_EQ(m_device->SetTexture(1, texture), D3D_OK);
    // The count of 1 is the stage's own reference. From here the texture lives only through the
    // binding, until SetTexture with null drops it.
    EXPECT_EQ(texture->Release(), 1u);
    IDirect3DBaseTexture8* bound = nullptr;
    // The getter adds a reference for the caller, which is why bound needs its own Release.
    ASSERT_EQ(m_device->GetTexture(1, &bound), D3D_OK);
    EXPECT_EQ(bound->GetLevelCount(), 1u);
    bound->Release();
    EXPECT_EQ(m_device->SetTexture(1, nullptr), D3D_OK);  // frees the texture

    IDirect3DTexture8* system = nullptr;
    m_device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &system);
    EXPECT_EQ(m_device->SetTexture(0, system), D3DERR_INVALIDCALL);
    system->Release();

    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    // Room for four vertices of 28 bytes, and for six 16-bit indices in 12 bytes.
    m_device->CreateVertexBuffer(28 * 4, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb);
    m_device->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib);
    ASSERT_EQ(m_device->SetStreamSource(0, vb, 28), D3D_OK);
    ASSERT_EQ(m_device->SetIndices(ib, 1), D3D_OK);
    EXPECT_EQ(m_device->SetStreamSource(1, vb, 28), D3DERR_INVALIDCALL);  // one stream
    // Both buffers stay alive through the device alone, so the pointers can still be compared with
    // what the getters return.
    EXPECT_EQ(vb->Release(), 1u);
    EXPECT_EQ(ib->Release(), 1u);
    UINT stride = 0, base = 0;
    IDirect3DVertexBuffer8* gotVb = nullptr;
    IDirect3DIndexBuffer8* gotIb = nullptr;
    m_device->GetStreamSource(0, &gotVb, &stride);
    m_device->GetIndices(&gotIb, &base);
    EXPECT_EQ(gotVb, vb);
    EXPECT_EQ(stride, 28u);
    EXPECT_EQ(gotIb, ib);
    EXPECT_EQ(base, 1u);
    gotVb->Release();
    gotIb->Release();
    // Vertex data drawn from memory leaves stream 0 and the indices unset.
    const float vertices[3 * 7] = {};
    const WORD indices[3] = {0, 1, 2};
    // 0x144 combines a transformed position (16 bytes), a diffuse colour (4) and one texture
    // coordinate pair (8), which gives the 28-byte stride, or seven floats per vertex.
    ASSERT_EQ(m_device->SetVertexShader(0x144), D3D_OK);
    ASSERT_EQ(m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16, vertices, 28),
              D3D_OK);
    // gotVb and gotIb still hold the old addresses, so finding null proves that the getters wrote
    // it.
    m_device->GetStreamSource(0, &gotVb, &stride);
    m_device->GetIndices(&gotIb, &base);
    EXPECT_EQ(gotVb, nullptr);
    EXPECT_EQ(gotIb, nullptr);
}

TEST_F(StateTest, DrawsStayInsideTheirBuffers) {
    CreateWindowed();
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    // Six vertices and six indices, the limits that the cases below run up against.
    m_device->CreateVertexBuffer(28 * 6, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb);
    m_device->CreateIndexBuffer(2 * 6, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib);
    m_device->SetVertexShader(0x144);
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // no stream
    m_device->SetStreamSource(0, vb, 28);
    m_device->SetIndices(ib, 2);
    // The draws run in order while the table is initialised; the loop only compares results. With
    // six vertices, a list of two triangles from 0 ends at 6, but from 1 it needs 7. A strip of
    // two needs four vertices, so start 2 fits and 3 does not. Indexed draws add the base of 2:
    // four vertices end at 6, five at 7. Three indices from 3 end at 6, from 4 at 7.
    struct {
        const char* name;
        HRESULT result;
        HRESULT expected;
    } cases[] = {
        {"two triangles", m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK},
        {"a third", m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 2), D3DERR_INVALIDCALL},
        {"a strip", m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 2), D3D_OK},
        {"past the strip", m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 3, 2), D3DERR_INVALIDCALL},
        {"unknown type", m_device->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(7), 0, 1), D3DERR_INVALIDCALL},
        {"indexed", m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 3, 1), D3D_OK},
        {"past the indices", m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 4, 1), D3DERR_INVALIDCALL},
        {"vertex range past the base", m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 5, 0, 1),
         D3DERR_INVALIDCALL},
        {"indexed points draw nothing", m_device->DrawIndexedPrimitive(D3DPT_POINTLIST, 0, 4, 0, 0), D3D_OK},
        {"no vertices", m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, 28), D3DERR_INVALIDCALL},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
    vb->Release();
    ib->Release();
}

TEST_F(StateTest, ShadersAreFlexibleVertexFormatsOnly) {
    CreateWindowed();
    DWORD handle = 1;
    EXPECT_EQ(m_device->CreatePixelShader(&handle, &handle), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->CreateVertexShader(&handle, &handle, &handle, 0), D3DERR_INVALIDCALL);
    // Handle 0 means no pixel shader and is accepted; since none can be created, another handle
    // such as 5 is refused.
    EXPECT_EQ(m_device->SetPixelShader(0), D3D_OK);
    EXPECT_EQ(m_device->SetPixelShader(5), D3DERR_INVALIDCALL);
    // 0x152 is an untransformed position, normal, diffuse colour and one texture coordinate set.
    // 0x040 is the diffuse colour alone, and its refusal must leave 0x152 current.
    EXPECT_EQ(m_device->SetVertexShader(0x152), D3D_OK);
    EXPECT_EQ(m_device->SetVertexShader(0x040), D3DERR_INVALIDCALL);  // no position
    m_device->GetVertexShader(&handle);
    EXPECT_EQ(handle, 0x152u);
}

TEST_F(StateTest, PalettesCarryAlphaOnlyWhenTheDeviceSaysSo) {
    CreateWindowed();
    PALETTEENTRY entries[256];
    // Red repeats the index so that an entry can be recognised when read back, and flags of 0xFF
    // mean full alpha.
    for (int i = 0; i < 256; ++i) entries[i] = PALETTEENTRY{BYTE(i), 0, 0, 0xFF};
    ASSERT_EQ(m_device->SetPaletteEntries(3, entries), D3D_OK);
    // One entry below full alpha is enough to refuse the whole palette, and palette 4 then stays
    // unset.
    entries[7].peFlags = 0x80;
    EXPECT_EQ(m_device->SetPaletteEntries(4, entries), D3DERR_INVALIDCALL);
    PALETTEENTRY back[256];
    ASSERT_EQ(m_device->GetPaletteEntries(3, back), D3D_OK);
    EXPECT_EQ(back[7].peRed, 7);
    EXPECT_EQ(m_device->GetPaletteEntries(4, back), D3DERR_INVALIDCALL);
    m_device->Release();

    m_device = nullptr;
    // The profile is changed before the device is created. The same entries that were refused
    // above are now accepted, and P8 textures can be created.
    D3DRef_Profile().p8Textures = true;
    CreateWindowed();
    EXPECT_EQ(m_device->SetPaletteEntries(4, entries), D3D_OK);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(8, 8, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &texture), D3D_OK);
    texture->Release();
}
