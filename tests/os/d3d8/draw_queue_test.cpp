// Draws wait in a queue until something reads, changes or frees the pixels
// they touch: what the program sees is what drawing each at once would give.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "device_fixture.h"

namespace {

struct TlVertex {  // 0x144: screen position, diffuse, one coordinate set
    float x, y, z, rhw;
    DWORD diffuse;
    float u, v;
};

constexpr u32 kRed = 0xFF0000u, kGreen = 0x00FF00u, kBlue = 0x0000FFu;

class DrawQueueTest : public DeviceTest {
protected:
    // A device with a lockable back buffer and paletted textures, drawing
    // screen quads without culling or lighting.
    void SetUp() override {
        DeviceTest::SetUp();
        D3DRef_Profile().p8Textures = true;
        D3DPRESENT_PARAMETERS pp = Windowed();
        pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        ASSERT_EQ(Create(pp), D3D_OK);
        m_device->SetVertexShader(0x144);
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    }

    // Pixel centres x0 <= x < x1, y0 <= y < y1 in the diffuse colour, times
    // the texture when one is set.
    void Quad(float x0, float y0, float x1, float y1, DWORD diffuse, float z = 0.0f) {
        const TlVertex q[4] = {{x0, y0, z, 1, diffuse, 0.5f, 0.5f},
                               {x1, y0, z, 1, diffuse, 0.5f, 0.5f},
                               {x0, y1, z, 1, diffuse, 0.5f, 0.5f},
                               {x1, y1, z, 1, diffuse, 0.5f, 0.5f}};
        ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(TlVertex)), D3D_OK);
    }

    // A 1 x 1 texture of one colour.
    IDirect3DTexture8* SolidTexture(DWORD argb) {
        IDirect3DTexture8* tex = nullptr;
        EXPECT_EQ(m_device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
        D3DLOCKED_RECT lr;
        EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
        std::memcpy(lr.pBits, &argb, 4);
        tex->UnlockRect(0);
        return tex;
    }

    // The back buffer's pixel through a lock.
    u32 LockedPixel(int x, int y) {
        D3DLOCKED_RECT lr;
        EXPECT_EQ(BackBuffer()->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        u32 v;
        std::memcpy(&v, static_cast<const u8*>(lr.pBits) + y * lr.Pitch + 4 * x, 4);
        BackBuffer()->UnlockRect();
        return v & 0xFFFFFF;
    }
};

}  // namespace

TEST_F(DrawQueueTest, EveryWayOfReadingTheTargetSeesTheDrawsBeforeIt) {
    struct Case {
        const char* name;
        bool lock;  // else a copy to an image surface
    };
    const Case cases[] = {{"lock of the back buffer", true}, {"copy to an image surface", false}};
    auto read = [this](bool lock, int x, int y) {
        return lock ? LockedPixel(x, y) : ReadBack(BackBuffer())[y * 160 + x] & 0xFFFFFF;
    };
    DWORD color = 0xFF000010u;
    for (const Case& k : cases) {
        Quad(10, 10, 20, 20, ++color);
        EXPECT_EQ(read(k.lock, 12, 12), color & 0xFFFFFF) << k.name;
        EXPECT_EQ(read(k.lock, 25, 12), 0u) << k.name;
    }
}

TEST_F(DrawQueueTest, TexelsAndPalettesChangedAfterADrawChangeOnlyTheDrawsAfter) {
    struct Case {
        const char* name;
        bool texel;  // the texel is written through a lock, else its palette entry changes
    };
    for (const Case k : {Case{"texel", true}, Case{"palette", false}}) {
        // One P8 texel of index 3: red, then green.
        IDirect3DTexture8* tex = nullptr;
        ASSERT_EQ(m_device->CreateTexture(1, 1, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &tex), D3D_OK);
        auto writeTexel = [tex](BYTE index) {
            D3DLOCKED_RECT lr;
            ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
            *static_cast<BYTE*>(lr.pBits) = index;
            tex->UnlockRect(0);
        };
        writeTexel(3);
        PALETTEENTRY entries[256] = {};
        entries[3] = PALETTEENTRY{0xFF, 0, 0, 0xFF};
        entries[4] = PALETTEENTRY{0, 0xFF, 0, 0xFF};
        ASSERT_EQ(m_device->SetPaletteEntries(0, entries), D3D_OK);
        ASSERT_EQ(m_device->SetCurrentTexturePalette(0), D3D_OK);
        m_device->SetTexture(0, tex);
        Quad(0, 0, 10, 10, 0xFFFFFFFFu);
        if (k.texel) {
            writeTexel(4);
        } else {
            entries[3] = entries[4];
            ASSERT_EQ(m_device->SetPaletteEntries(0, entries), D3D_OK);
        }
        Quad(20, 0, 30, 10, 0xFFFFFFFFu);
        const std::vector<u32> px = ReadBack(BackBuffer());
        EXPECT_EQ(px[5 * 160 + 5] & 0xFFFFFF, kRed) << k.name;
        EXPECT_EQ(px[5 * 160 + 25] & 0xFFFFFF, kGreen) << k.name;
        m_device->SetTexture(0, nullptr);
        tex->Release();
    }
}

TEST_F(DrawQueueTest, ATextureFreedRightAfterADrawIsDrawnFromFirst) {
    IDirect3DTexture8* tex = SolidTexture(0xFF0000FFu);
    m_device->SetTexture(0, tex);
    Quad(0, 0, 10, 10, 0xFFFFFFFFu);
    m_device->SetTexture(0, nullptr);
    EXPECT_EQ(tex->Release(), 0u);
    EXPECT_EQ(ReadBack(BackBuffer())[5 * 160 + 5] & 0xFFFFFF, kBlue);
}

TEST_F(DrawQueueTest, DrawsStayOnTheTargetTheyWereMadeFor) {
    IDirect3DTexture8* target = nullptr;
    IDirect3DSurface8* level = nullptr;
    MakeRenderTarget(32, &target, &level);
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(m_device->GetDepthStencilSurface(&depth), D3D_OK);
    Quad(0, 0, 10, 10, 0xFFFF0000u);
    ASSERT_EQ(m_device->SetRenderTarget(level, nullptr), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    Quad(20, 0, 30, 10, 0xFF00FF00u);
    ASSERT_EQ(m_device->SetRenderTarget(BackBuffer(), depth), D3D_OK);
    Quad(0, 20, 10, 30, 0xFF0000FFu);
    const std::vector<u32> back = ReadBack(BackBuffer()), texture = ReadBack(level);
    EXPECT_EQ(back[5 * 160 + 5] & 0xFFFFFF, kRed);
    EXPECT_EQ(back[5 * 160 + 25] & 0xFFFFFF, 0u);
    EXPECT_EQ(back[25 * 160 + 5] & 0xFFFFFF, kBlue);
    EXPECT_EQ(texture[5 * 32 + 5] & 0xFFFFFF, 0u);
    EXPECT_EQ(texture[5 * 32 + 25] & 0xFFFFFF, kGreen);
    EXPECT_EQ(texture[25 * 32 + 5] & 0xFFFFFF, 0u);
    depth->Release();
    level->Release();
    target->Release();
}

TEST_F(DrawQueueTest, ClearsAndDrawsKeepTheirOrder) {
    m_device->SetRenderState(D3DRS_ZENABLE, TRUE);
    Quad(10, 10, 50, 20, 0xFFFF0000u, 0.5f);
    const D3DRECT middle{30, 0, 60, 40};
    ASSERT_EQ(m_device->Clear(1, &middle, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), D3D_OK);
    Quad(55, 10, 90, 20, 0xFF00FF00u, 0.5f);
    // The depth buffer cleared nearer than the next quad after the first
    // one drew: the first stays, the next is hidden.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0), D3D_OK);
    Quad(10, 10, 20, 20, 0xFFFFFFFFu, 0.5f);
    const std::vector<u32> px = ReadBack(BackBuffer());
    EXPECT_EQ(px[15 * 160 + 15] & 0xFFFFFF, kRed);
    EXPECT_EQ(px[15 * 160 + 40] & 0xFFFFFF, kBlue);
    EXPECT_EQ(px[15 * 160 + 57] & 0xFFFFFF, kGreen);
    EXPECT_EQ(px[15 * 160 + 85] & 0xFFFFFF, kGreen);
    EXPECT_EQ(px[30 * 160 + 57] & 0xFFFFFF, kBlue);
}

TEST_F(DrawQueueTest, ADeviceReleasedWithDrawsQueuedDrawsThemFirst) {
    IDirect3DSurface8* back = BackBuffer();
    back->AddRef();
    IDirect3DTexture8* tex = SolidTexture(0xFF00FF00u);
    m_device->SetTexture(0, tex);
    EXPECT_EQ(tex->Release(), 1u);  // the device holds the last reference
    Quad(0, 0, 10, 10, 0xFFFFFFFFu);
    EXPECT_EQ(m_device->Release(), 0u);
    m_device = nullptr;
    // The back buffer outlives the device with what was drawn on it.
    D3DLOCKED_RECT lr;
    ASSERT_EQ(back->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    u32 v;
    std::memcpy(&v, static_cast<const u8*>(lr.pBits) + 5 * lr.Pitch + 20, 4);
    EXPECT_EQ(v & 0xFFFFFF, kGreen);
    back->UnlockRect();
    back->Release();
}
