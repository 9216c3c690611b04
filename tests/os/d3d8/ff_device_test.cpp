// Drawing through the device: buffers, textures, transforms, lights and the
// stage check reach the fixed-function pipeline.
#include <gtest/gtest.h>

#include <cstring>

#include "device_fixture.h"

using DrawTest = DeviceTest;

namespace {

// 28 bytes without padding; sizeof is passed as the stride, so the member order has to match the
// vertex code.
struct TlVertex {  // 0x144: screen position, diffuse, one coordinate set
    float x, y, z, rhw;
    DWORD diffuse;
    float u, v;
};

// 36 bytes: normal at offset 12, diffuse at 24, coordinates at 28.
struct LitVertex {  // 0x152: position, normal, diffuse, one coordinate set
    float x, y, z;
    float nx, ny, nz;
    DWORD diffuse;
    float u, v;
};

// Copies v into a new managed buffer that the caller must release. The checks are EXPECT because
// the fatal ASSERT macros only work in functions returning void.
template <class T>
IDirect3DVertexBuffer8* MakeVertexBuffer(IDirect3DDevice8* device, const std::vector<T>& v, DWORD fvf) {
    IDirect3DVertexBuffer8* vb = nullptr;
    const UINT bytes = static_cast<UINT>(v.size() * sizeof(T));
    EXPECT_EQ(device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &vb), D3D_OK);
    BYTE* p = nullptr;
    EXPECT_EQ(vb->Lock(0, bytes, &p, 0), D3D_OK);
    std::memcpy(p, v.data(), bytes);
    vb->Unlock();
    return vb;
}

// A 4x4 texture whose texel (x, y) is 0xFF000000 | x << 20 | y << 12.
IDirect3DTexture8* MakeTexture(IDirect3DDevice8* device) {
    // The caller owns the returned texture and must release it.
    IDirect3DTexture8* tex = nullptr;
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            DWORD t = 0xFF000000u | (x << 20) | (y << 12);
            // Rows are stepped by lr.Pitch, not by 16 bytes, because a locked row may be wider
            // than its four texels.
            std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + 4 * x, &t, 4);
        }
    tex->UnlockRect(0);
    return tex;
}

// The colour part of what MakeTexture stored, without alpha: TexelAt(3, 2) is 0x302000.
DWORD TexelAt(int x, int y) { return (x << 20) | (y << 12); }

}  // namespace

TEST_F(DrawTest, ScreenQuadFromAVertexBufferShowsTheTextureTexelForTexel) {
    CreateWindowed();
    IDirect3DTexture8* tex = MakeTexture(m_device);
    // Half a texel is 0.5 / 4 = 0.125, and the span of 1.0 spreads four texels over four pixels.
    // Pixel 20 samples u = 0.125, the centre of texel 0; pixel 23 samples 0.125 + 0.75 = 0.875,
    // the centre of texel 3.
    const float lo = 0.125f, hi = 1.125f;  // half-texel inset
    std::vector<TlVertex> quad = {{20, 10, 0, 1, 0xFFFFFFFFu, lo, lo}, {24, 10, 0, 1, 0xFFFFFFFFu, hi, lo},
                                  {20, 14, 0, 1, 0xFFFFFFFFu, lo, hi}, {24, 14, 0, 1, 0xFFFFFFFFu, hi, hi}};
    IDirect3DVertexBuffer8* vb = MakeVertexBuffer(m_device, quad, 0x144);
    // Gives the pixels around the quad the known value 0 that the loop below expects.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    m_device->SetTexture(0, tex);
    m_device->SetStreamSource(0, vb, sizeof(TlVertex));
    // Passing a vertex format code instead of a shader handle selects fixed-function processing.
    m_device->SetVertexShader(0x144);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    std::vector<u32> px = ReadBack(BackBuffer());
    // Scans two pixels beyond the quad on each side, so a fill that is one row or column too large
    // fails as well as one that is too small.
    for (int y = 8; y < 16; ++y)
        for (int x = 18; x < 26; ++x) {
            bool in = x >= 20 && x < 24 && y >= 10 && y < 14;
            EXPECT_EQ(px[y * 160 + x] & 0xFFFFFF, in ? TexelAt(x - 20, y - 10) : 0u) << x << "," << y;
        }
    // Unbinds texture and stream before the test gives up its own references.
    m_device->SetTexture(0, nullptr);
    m_device->SetStreamSource(0, nullptr, 0);
    tex->Release();
    vb->Release();
}

TEST_F(DrawTest, IndexedDrawsAddTheBaseVertexIndexAndCheckEveryIndex) {
    CreateWindowed();
    // The first two vertices are blue decoys at the origin. With the base index of 2, indices 0 to
    // 3 must land on vertices 2 to 5, the red quad.
    std::vector<TlVertex> v = {{0, 0, 0, 1, 0xFF0000FFu, 0, 0},      {0, 0, 0, 1, 0xFF0000FFu, 0, 0},
                               {10, 10, 0, 1, 0xFFFF0000u, 0, 0},    {14, 10, 0, 1, 0xFFFF0000u, 0, 0},
                               {10, 14, 0, 1, 0xFFFF0000u, 0, 0},    {14, 14, 0, 1, 0xFFFF0000u, 0, 0}};
    IDirect3DVertexBuffer8* vb = MakeVertexBuffer(m_device, v, 0x144);
    IDirect3DIndexBuffer8* ib = nullptr;
    // Six 16-bit indices take 12 bytes.
    ASSERT_EQ(m_device->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    BYTE* p = nullptr;
    ASSERT_EQ(ib->Lock(0, 12, &p, 0), D3D_OK);
    const u16 idx[6] = {0, 1, 2, 1, 3, 2};
    std::memcpy(p, idx, sizeof idx);
    ib->Unlock();
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetVertexShader(0x144);
    m_device->SetStreamSource(0, vb, sizeof(TlVertex));
    // In Direct3D 8 the base vertex index is set here together with the buffer, not passed to the
    // draw call.
    m_device->SetIndices(ib, 2);
    ASSERT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    std::vector<u32> px = ReadBack(BackBuffer());
    // Pixel (10, 10) belongs to the first triangle and (13, 13) to the second, so both have to be
    // drawn; (0, 0) is where the decoys sit.
    EXPECT_EQ(px[10 * 160 + 10] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(px[13 * 160 + 13] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0u);

    // An index past the stream's end fails the whole draw.
    const u16 bad[3] = {0, 1, 4};
    // Overwrites just the first three indices, which is all that the one-triangle draw below
    // reads.
    ASSERT_EQ(ib->Lock(0, 6, &p, 0), D3D_OK);
    std::memcpy(p, bad, sizeof bad);
    ib->Unlock();
    // Indices 0 and 1 resolve to vertices 2 and 3, but 4 + 2 = 6 lies past the last vertex, number
    // 5. One bad index is enough to reject the call.
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 1), D3DERR_INVALIDCALL);
    m_device->SetStreamSource(0, nullptr, 0);
    m_device->SetIndices(nullptr, 0);
    vb->Release();
    ib->Release();
}

TEST_F(DrawTest, UserPointerDrawsAreTransformedAndLit) {
    CreateWindowed();
    // Camera at the origin looking down +z; a 90 degree projection on the
    // 160 x 120 target; a white light shining along +z onto a floor facing
    // the camera.
    D3DMATRIX proj{};
    // 120 / 160, which makes up for the wide target: x scales by 0.75 * 80 = 60 pixels, the same
    // as y by 1 * 60.
    proj._11 = 0.75f;
    proj._22 = 1.0f;
    // Together with _43 this maps z = 1 to depth 0 and z = 100 to depth 1 after the division by w.
    proj._33 = 100.0f / 99.0f;
    // Copies camera z into w, which gives the perspective division.
    proj._34 = 1.0f;
    proj._43 = -100.0f / 99.0f;
    m_device->SetTransform(D3DTS_PROJECTION, &proj);
    // Zero initialisation leaves ambient and emissive black, so the diffuse term alone makes the
    // colour.
    D3DMATERIAL8 mat{};
    mat.Diffuse = D3DCOLORVALUE{0.5f, 0.25f, 1.0f, 1.0f};
    m_device->SetMaterial(&mat);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    // The light travels along +z while the normals are (0, 0, -1), so the cosine is 1 and the
    // diffuse colour arrives at full strength.
    light.Direction = D3DVECTOR{0, 0, 1};
    ASSERT_EQ(m_device->SetLight(3, &light), D3D_OK);
    ASSERT_EQ(m_device->LightEnable(3, TRUE), D3D_OK);
    // By default the diffuse colour comes from the vertex, and these vertices carry 0, which would
    // turn the quad black.
    m_device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetVertexShader(0x152);
    std::vector<LitVertex> quad = {{-1, -1, 5, 0, 0, -1, 0, 0, 0}, {1, -1, 5, 0, 0, -1, 0, 0, 0},
                                   {-1, 1, 5, 0, 0, -1, 0, 0, 0},  {1, 1, 5, 0, 0, -1, 0, 0, 0}};
    const u16 idx[6] = {0, 1, 2, 2, 1, 3};
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    ASSERT_EQ(m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, idx, D3DFMT_INDEX16, quad.data(),
                                               sizeof(LitVertex)),
              D3D_OK);
    // Expected red is 0.5 * 255 = 127.5, rounded to 0x80; green is 63.75, rounded to 0x40; blue is
    // 0xFF.
    std::vector<u32> px = ReadBack(BackBuffer());
    // The quad covers x in 80 +- 12, y in 60 +- 12; no texture: white texels.
    EXPECT_EQ(px[60 * 160 + 80] & 0xFFFFFF, 0x8040FFu);
    // At a distance of 5, x = 1 lands 0.75 / 5 * 80 = 12 pixels from the centre. The quad thus
    // starts at x = 68, and 60 is outside.
    EXPECT_EQ(px[60 * 160 + 60] & 0xFFFFFF, 0u);

    // Light off: the same quad through DrawPrimitiveUP is black without
    // emissive or ambient.
    m_device->LightEnable(3, FALSE);
    // As a strip, the four corners form the same two triangles as the index list above.
    std::vector<LitVertex> strip = {quad[0], quad[1], quad[2], quad[3]};
    // Nothing was cleared in between, so the lit colour is still there and black can only come
    // from this draw. It lies at the same depth and passes because the default comparison accepts
    // equal values.
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip.data(), sizeof(LitVertex)), D3D_OK);
    px = ReadBack(BackBuffer());
    EXPECT_EQ(px[60 * 160 + 80] & 0xFFFFFF, 0u);
}

TEST_F(DrawTest, DepthBufferKeepsTheNearerSurface) {
    CreateWindowed();
    m_device->SetVertexShader(0x144);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // Draws an 8 x 8 quad of constant depth in the top left corner; the checks sample it at (2,
    // 2).
    auto quad = [&](float z, DWORD color) {
        std::vector<TlVertex> q = {{0, 0, z, 1, color, 0, 0}, {8, 0, z, 1, color, 0, 0},
                                   {0, 8, z, 1, color, 0, 0}, {8, 8, z, 1, color, 0, 0}};
        return m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q.data(), sizeof(TlVertex));
    };
    ASSERT_EQ(quad(0.25f, 0xFFFF0000u), D3D_OK);
    // Drawn later but farther away, so it must lose against the red quad at 0.25.
    ASSERT_EQ(quad(0.5f, 0xFF00FF00u), D3D_OK);
    EXPECT_EQ(ReadBack(BackBuffer())[2 * 160 + 2] & 0xFFFFFF, 0xFF0000u);
    // From here on depth no longer rejects anything, so the farther green quad gets through.
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    // Dithering changes nothing on a 32-bit target.
    EXPECT_EQ(m_device->SetRenderState(D3DRS_DITHERENABLE, TRUE), D3D_OK);
    ASSERT_EQ(quad(0.5f, 0xFF00FF00u), D3D_OK);
    EXPECT_EQ(ReadBack(BackBuffer())[2 * 160 + 2] & 0xFFFFFF, 0x00FF00u);
    // The automatic depth buffer has stencil bits: a stencil test that
    // never passes keeps the next quad out.
    EXPECT_EQ(m_device->SetRenderState(D3DRS_STENCILENABLE, TRUE), D3D_OK);
    EXPECT_EQ(m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NEVER), D3D_OK);
    // The depth function is still ALWAYS, which leaves the stencil test as the only thing that can
    // stop this blue quad.
    ASSERT_EQ(quad(0.5f, 0xFF0000FFu), D3D_OK);
    EXPECT_EQ(ReadBack(BackBuffer())[2 * 160 + 2] & 0xFFFFFF, 0x00FF00u);
}

TEST_F(DrawTest, RenderTargetTextureTakesTheDrawInsideItsViewport) {
    CreateWindowed();
    IDirect3DTexture8* target = nullptr;
    IDirect3DSurface8* level = nullptr;
    MakeRenderTarget(32, &target, &level);
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(m_device->GetDepthStencilSurface(&depth), D3D_OK);
    ASSERT_EQ(m_device->SetRenderTarget(level, depth), D3D_OK);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // Set after SetRenderTarget, because changing the target resets the viewport to the whole
    // surface.
    D3DVIEWPORT8 vp{4, 4, 8, 8, 0.0f, 1.0f};
    ASSERT_EQ(m_device->SetViewport(&vp), D3D_OK);
    m_device->SetVertexShader(0x144);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The long edge runs along x + y = 50, while the viewport's last pixel is (11, 11). The
    // triangle therefore covers the viewport completely and spills over all of its sides.
    std::vector<TlVertex> big = {{-50, -50, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                 {100, -50, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                 {-50, 100, 0.5f, 1, 0xFFFFFFFFu, 0, 0}};
    // With clipping off, the viewport still has to confine the pixels that are written.
    m_device->SetRenderState(D3DRS_CLIPPING, FALSE);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, big.data(), sizeof(TlVertex)), D3D_OK);
    std::vector<u32> px = ReadBack(level);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            bool in = x >= 4 && x < 12 && y >= 4 && y < 12;
            EXPECT_EQ(px[y * 32 + x] & 0xFFFFFF, in ? 0xFFFFFFu : 0u) << x << "," << y;
        }
    // Puts the back buffer in place again before the texture and its level are released.
    m_device->SetRenderTarget(BackBuffer(), depth);
    depth->Release();
    level->Release();
    target->Release();
}

TEST_F(DrawTest, ValidateDeviceReportsOnePassOrWhatIsMissing) {
    CreateWindowed();
    struct Case {
        const char* name;
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE type;
        DWORD value;
        HRESULT want;
    };
    // Each row changes one state from the defaults and names the result the device must report for
    // it.
    const Case cases[] = {
        {"defaults", 0, D3DTSS_COLOROP, D3DTOP_MODULATE, D3D_OK},
        {"multiply-add", 1, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD, D3D_OK},
        {"subtract", 0, D3DTSS_COLOROP, D3DTOP_SUBTRACT, D3DERR_UNSUPPORTEDCOLOROPERATION},
        {"specular argument", 0, D3DTSS_ALPHAARG1, D3DTA_SPECULAR, D3DERR_UNSUPPORTEDALPHAARG},
    };
    for (const Case& k : cases) {
        m_device->SetTextureStageState(k.stage, k.type, k.value);
        // A start value that is neither 0 nor 1 shows that ValidateDevice writes the count on
        // failure too.
        DWORD passes = 7;
        EXPECT_EQ(m_device->ValidateDevice(&passes), k.want) << k.name;
        EXPECT_EQ(passes, k.want == D3D_OK ? 1u : 0u) << k.name;
        // Undoes whichever of the three states the case touched, so that the rows stay
        // independent.
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    }
    EXPECT_EQ(m_device->ValidateDevice(nullptr), D3DERR_INVALIDCALL);
}

TEST_F(DrawTest, PalettedTexturesDrawThroughTheCurrentPalette) {
    // Palette support is switched on before the device is created and the P8 texture requested.
    D3DRef_Profile().p8Textures = true;
    CreateWindowed();
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(m_device->CreateTexture(1, 1, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &tex), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
    *static_cast<BYTE*>(lr.pBits) = 5;
    tex->UnlockRect(0);
    PALETTEENTRY entries[256] = {};
    // Gives each entry full alpha; entries other than 5 stay black, so a wrong index shows up in
    // the colour.
    for (PALETTEENTRY& e : entries) e.peFlags = 0xFF;
    entries[5] = PALETTEENTRY{0x12, 0x34, 0x56, 0xFF};
    ASSERT_EQ(m_device->SetPaletteEntries(2, entries), D3D_OK);
    // Uses palette 2 instead of 0, so the draw has to honour the selected number.
    ASSERT_EQ(m_device->SetCurrentTexturePalette(2), D3D_OK);
    m_device->SetTexture(0, tex);
    m_device->SetVertexShader(0x144);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // All corners share the coordinate (0.5, 0.5), the centre of the only texel. The white diffuse
    // leaves the palette colour unchanged under the default MODULATE.
    std::vector<TlVertex> q = {{0, 0, 0, 1, 0xFFFFFFFFu, 0.5f, 0.5f}, {4, 0, 0, 1, 0xFFFFFFFFu, 0.5f, 0.5f},
                               {0, 4, 0, 1, 0xFFFFFFFFu, 0.5f, 0.5f}, {4, 4, 0, 1, 0xFFFFFFFFu, 0.5f, 0.5f}};
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q.data(), sizeof(TlVertex)), D3D_OK);
    EXPECT_EQ(ReadBack(BackBuffer())[1 * 160 + 1] & 0xFFFFFF, 0x123456u);
    m_device->SetTexture(0, nullptr);
    tex->Release();
}
