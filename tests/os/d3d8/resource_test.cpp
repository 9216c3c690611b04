/*
 * Checks how textures, cube textures, surfaces and buffers are created, locked, counted and
 * released. Creation is tested against the profile's limits, which are set before the device is
 * made, and against the video memory left. Lock tests cover ranges, nesting and which pools may be
 * locked at all. Several tests release the device and create another in the middle, and clear
 * m_device in between because the old pointer is dead.
 */
#include <gtest/gtest.h>

#include "device_fixture.h"

using ResourceTest = DeviceTest;

TEST_F(ResourceTest, ATextureHasItsLevelsDownToOnePixel) {
    CreateWindowed();
    IDirect3DTexture8* texture = nullptr;
    // A level count of 0 asks for the full chain. The longer side decides its length: 64 halves
    // down to 1 in 7 levels, while the height reaches 1 at level 4 and stays there.
    ASSERT_EQ(m_device->CreateTexture(64, 16, 0, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture), D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 7u);
    const UINT widths[] = {64, 32, 16, 8, 4, 2, 1}, heights[] = {16, 8, 4, 2, 1, 1, 1};
    for (UINT i = 0; i < 7; ++i) {
        D3DSURFACE_DESC desc;
        ASSERT_EQ(texture->GetLevelDesc(i, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, widths[i]);
        EXPECT_EQ(desc.Height, heights[i]);
        EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    }
    D3DSURFACE_DESC desc;
    EXPECT_EQ(texture->GetLevelDesc(7, &desc), D3DERR_INVALIDCALL);
    IDirect3DSurface8* level = nullptr;
    EXPECT_EQ(texture->GetSurfaceLevel(7, &level), D3DERR_INVALIDCALL);
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(texture->GetDevice(&device), D3D_OK);
    EXPECT_EQ(device, m_device);
    // GetDevice hands out a counted reference, which has to be given back or the device would
    // outlive its last owner's Release.
    device->Release();
    void* base = nullptr;
    ASSERT_EQ(texture->QueryInterface(IID_IDirect3DBaseTexture8, &base), S_OK);
    EXPECT_EQ(static_cast<IDirect3DBaseTexture8*>(base)->GetLevelCount(), 7u);
    // The base interface is the same object with a second reference, so the texture is released
    // twice: once for the query and once for its creation.
    EXPECT_EQ(texture->Release(), 1u);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(ResourceTest, TextureCreationFollowsTheCaps) {
    // The pow2 and square flags set the profile, and the other fields are the arguments of
    // CreateTexture. In the case with too many levels, an 8 x 8 texture has the levels 8, 4, 2 and
    // 1, so asking for 5 is refused. The render target cases show that both pool and format
    // matter: R5G6B5 in the default pool is the one accepted.
    struct Case {
        const char* name;
        bool pow2, square;
        UINT width, height, levels;
        DWORD usage;
        D3DFORMAT format;
        D3DPOOL pool;
        HRESULT expected;
    } cases[] = {
        {"any size", false, false, 100, 30, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK},
        {"powers of two only", true, false, 100, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"powers of two", true, false, 128, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK},
        {"square only", false, true, 128, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"too wide", false, false, 4096, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"empty", false, false, 0, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"too many levels", false, false, 8, 8, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"palettes unsupported", false, false, 8, 8, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"compressed unsupported", false, false, 8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"managed render target", false, false, 8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED,
         D3DERR_INVALIDCALL},
        {"render target format", false, false, 8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
         D3DERR_INVALIDCALL},
        {"depth texture", false, false, 8, 8, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D16, D3DPOOL_DEFAULT,
         D3DERR_INVALIDCALL},
        {"render target", false, false, 8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, D3D_OK},
    };
    for (const Case& c : cases) {
        // The limits have to be chosen before the device is created, so every case resets the
        // profile, applies its flags and then makes a fresh device.
        D3DRef_ResetProfile();
        D3DRef_Profile().pow2Textures = c.pow2;
        D3DRef_Profile().squareOnlyTextures = c.square;
        CreateWindowed();
        // A non-null dummy shows whether a failed call clears the output. The Release below also
        // depends on this, since it is made on any pointer that is not null.
        IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
        EXPECT_EQ(m_device->CreateTexture(c.width, c.height, c.levels, c.usage, c.format, c.pool, &texture),
                  c.expected)
            << c.name;
        if (texture) texture->Release();
        if (c.expected != D3D_OK) {
            EXPECT_EQ(texture, nullptr) << c.name;
        }
        m_device->Release();
        m_device = nullptr;
    }
}

TEST_F(ResourceTest, ACubeTextureHasSixFacesOfItsOwn) {
    CreateWindowed();
    // Starts non-null so that the check below proves the refused call wrote null.
    IDirect3DCubeTexture8* cube = reinterpret_cast<IDirect3DCubeTexture8*>(1);
    // Only a device with cube maps makes them.
    EXPECT_EQ(m_device->CreateCubeTexture(8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3DERR_INVALIDCALL);
    EXPECT_EQ(cube, nullptr);
    m_device->Release();
    m_device = nullptr;
    // Cube maps are off by default. The switch is turned on between two devices, so the second one
    // is created with it.
    D3DRef_Profile().cubeTextures = true;
    CreateWindowed();
    // A cube with an edge of 8 has four levels, 8, 4, 2 and 1, so a fifth is refused. The 0 in the
    // next call asks for all four.
    EXPECT_EQ(m_device->CreateCubeTexture(8, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_device->CreateCubeTexture(8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
    EXPECT_EQ(cube->GetType(), D3DRTYPE_CUBETEXTURE);
    EXPECT_EQ(cube->GetLevelCount(), 4u);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(cube->GetLevelDesc(1, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 4u);
    // Each face keeps what is written into it.
    for (DWORD face = 0; face < 6; ++face) {
        IDirect3DSurface8* surface = nullptr;
        ASSERT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 2, &surface), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
        // Each face gets its own value, for example 0x103 for face 3, in the first pixel of level
        // 2, which is 2 x 2.
        static_cast<u32*>(locked.pBits)[0] = 0x100 + face;
        surface->UnlockRect();
        surface->Release();
    }
    // Reading starts only after all six faces are written. If faces shared storage, the earlier
    // ones would now show a later face's value, such as 0x105.
    for (DWORD face = 0; face < 6; ++face) {
        IDirect3DSurface8* surface = nullptr;
        ASSERT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 2, &surface), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(static_cast<const u32*>(locked.pBits)[0], 0x100 + face);
        surface->UnlockRect();
        surface->Release();
    }
    IDirect3DSurface8* none = nullptr;
    // Faces are numbered 0 to 5 and levels 0 to 3, so this call and the next each go one past the
    // end.
    EXPECT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(6), 0, &none), D3DERR_INVALIDCALL);
    EXPECT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_X, 4, &none), D3DERR_INVALIDCALL);
    // A stage takes it (it samples as no texture for now).
    EXPECT_EQ(m_device->SetTexture(0, cube), D3D_OK);
    // Takes the cube off the stage before its release, so that no binding can keep it alive and
    // the count reaches 0.
    EXPECT_EQ(m_device->SetTexture(0, nullptr), D3D_OK);
    EXPECT_EQ(cube->Release(), 0u);

    // Render-target cube maps live in video memory.
    ASSERT_EQ(m_device->CreateCubeTexture(16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &cube),
              D3D_OK);
    IDirect3DSurface8* face = nullptr;
    ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &face), D3D_OK);
    ASSERT_EQ(face->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
    // The face is given back before its cube, whose count is then expected to reach 0.
    face->Release();
    EXPECT_EQ(cube->Release(), 0u);
}

TEST_F(ResourceTest, OnlySystemAndManagedSurfacesLock) {
    CreateWindowed();
    IDirect3DTexture8* managed = nullptr;
    ASSERT_EQ(m_device->CreateTexture(16, 16, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &managed), D3D_OK);
    D3DLOCKED_RECT whole, part;
    ASSERT_EQ(managed->LockRect(0, &whole, nullptr, D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE | D3DLOCK_NOSYSLOCK),
              D3D_OK);
    // A level takes one lock at a time. Vertex buffers differ: their locks nest, as a later test
    // shows.
    EXPECT_EQ(managed->LockRect(0, &part, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
    ASSERT_EQ(managed->UnlockRect(0), D3D_OK);
    EXPECT_EQ(managed->UnlockRect(0), D3DERR_INVALIDCALL);
    const RECT sub{3, 2, 7, 9};
    ASSERT_EQ(managed->LockRect(0, &part, &sub, D3DLOCK_NOSYSLOCK), D3D_OK);
    EXPECT_EQ(part.Pitch, whole.Pitch);
    // The rectangle starts at left 3, top 2, so its first pixel lies two rows and three 2-byte
    // pixels into the level. The comparison uses the address from the earlier lock, so the level's
    // memory must stay in place between locks.
    EXPECT_EQ(static_cast<u8*>(part.pBits), static_cast<u8*>(whole.pBits) + 2 * whole.Pitch + 3 * 2);
    managed->UnlockRect(0);
    // In turn: a right edge beyond the width of 16, a rectangle with no width, and a negative left
    // edge.
    const RECT bad[] = {{0, 0, 17, 1}, {4, 4, 4, 8}, {-1, 0, 2, 2}};
    for (const RECT& r : bad) EXPECT_EQ(managed->LockRect(0, &part, &r, 0), D3DERR_INVALIDCALL);

    IDirect3DTexture8* target = nullptr;
    m_device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target);
    EXPECT_EQ(target->LockRect(0, &part, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(BackBuffer()->LockRect(&part, nullptr, 0), D3DERR_INVALIDCALL);
    IDirect3DSurface8* depth = nullptr;
    m_device->GetDepthStencilSurface(&depth);
    EXPECT_EQ(depth->LockRect(&part, nullptr, 0), D3DERR_INVALIDCALL);
    // GetDepthStencilSurface returned a counted reference, so it is given back here, before the
    // device is released.
    depth->Release();
    target->Release();
    managed->Release();

    // A back buffer asked for as lockable is.
    m_device->Release();
    m_device = nullptr;
    D3DPRESENT_PARAMETERS pp = Windowed();
    // The same LockRect call on a back buffer failed above; this creation flag is what makes it
    // succeed.
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(Create(pp), D3D_OK);
    EXPECT_EQ(BackBuffer()->LockRect(&part, nullptr, 0), D3D_OK);
    EXPECT_EQ(BackBuffer()->UnlockRect(), D3D_OK);
}

TEST_F(ResourceTest, AWriteOnlyBufferLockedAgainReturnsItsContents) {
    CreateWindowed();
    // The usage and pool apply to both buffers, and secondLock is used when the vertex buffer is
    // locked again. Even a discarding lock has to return the old contents here, and so does a
    // plain or no-overwrite one.
    struct Case {
        DWORD usage;
        D3DPOOL pool;
        DWORD secondLock;
    } cases[] = {
        {D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK},
        {D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, D3DPOOL_SYSTEMMEM, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK},
        {D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED, D3DLOCK_NOSYSLOCK},
    };
    for (const Case& c : cases) {
        IDirect3DVertexBuffer8* vb = nullptr;
        ASSERT_EQ(m_device->CreateVertexBuffer(256, c.usage, 0, c.pool, &vb), D3D_OK);
        IDirect3DIndexBuffer8* ib = nullptr;
        ASSERT_EQ(m_device->CreateIndexBuffer(64, c.usage, D3DFMT_INDEX16, c.pool, &ib), D3D_OK);
        BYTE* data = nullptr;
        // Locks 8 bytes from offset 16, so data[0] is byte 16 of the buffer and data[7] is byte
        // 23. The second lock starts at 0, which is why the values are looked up at 16 and 23.
        ASSERT_EQ(vb->Lock(16, 8, &data, 0), D3D_OK);
        for (int i = 0; i < 8; ++i) data[i] = static_cast<BYTE>(0xA0 + i);
        ASSERT_EQ(vb->Unlock(), D3D_OK);
        ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);  // size 0: the whole buffer
        // Byte 62 begins the last 16-bit index of the 64-byte buffer. The later lock starts at
        // that offset, so there the same byte is data[0].
        data[62] = 0x5C;
        ib->Unlock();

        ASSERT_EQ(vb->Lock(0, 0, &data, c.secondLock), D3D_OK);
        EXPECT_EQ(data[16], 0xA0);
        EXPECT_EQ(data[23], 0xA7);
        vb->Unlock();
        ASSERT_EQ(ib->Lock(62, 2, &data, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(data[0], 0x5C);
        ib->Unlock();
        EXPECT_EQ(vb->Release(), 0u);
        EXPECT_EQ(ib->Release(), 0u);
    }
}

TEST_F(ResourceTest, BufferLocksStayInsideTheBufferAndNest) {
    CreateWindowed();
    IDirect3DVertexBuffer8* vb = nullptr;
    // Room for four vertices of 28 bytes, 112 in all. The refused case of 27 bytes below uses the
    // same vertex format and is one byte too short for a single vertex.
    ASSERT_EQ(m_device->CreateVertexBuffer(28 * 4, D3DUSAGE_WRITEONLY, 0x144, D3DPOOL_MANAGED, &vb), D3D_OK);
    D3DVERTEXBUFFER_DESC desc;
    vb->GetDesc(&desc);
    EXPECT_EQ(desc.Size, 112u);
    EXPECT_EQ(desc.FVF, 0x144u);
    BYTE* data = nullptr;
    // 100 + 13 is 113, one byte past the end. The next call starts at 113, beyond the buffer, and
    // is refused even though its size is 0.
    EXPECT_EQ(vb->Lock(100, 13, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Lock(113, 0, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Lock(0, 0, nullptr, 0), D3DERR_INVALIDCALL);
    // The refused locks must not count as locks, so there is nothing to unlock yet.
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    // 100 + 12 ends exactly at 112, which is still inside.
    ASSERT_EQ(vb->Lock(100, 12, &data, 0), D3D_OK);
    // A second lock while the first is held is allowed. Each needs its own Unlock, so two succeed
    // below and the third fails.
    ASSERT_EQ(vb->Lock(0, 4, &data, 0), D3D_OK);
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    vb->Release();

    // Each row breaks one rule of buffer creation: no length, less than one vertex, a vertex
    // format that is not accepted, a dynamic buffer in the managed pool, or a usage that does not
    // belong to vertex buffers.
    struct Case {
        const char* name;
        UINT length;
        DWORD usage, fvf;
        D3DPOOL pool;
    } refused[] = {
        {"empty", 0, 0, 0, D3DPOOL_MANAGED},
        {"shorter than a vertex", 27, 0, 0x144, D3DPOOL_MANAGED},
        {"not a vertex format", 64, 0, 0x040, D3DPOOL_MANAGED},
        {"dynamic and managed", 64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_MANAGED},
        {"render target usage", 64, D3DUSAGE_RENDERTARGET, 0, D3DPOOL_DEFAULT},
    };
    for (const Case& c : refused) {
        // On the first pass vb still holds the address of the buffer released above, so the null
        // check shows that a refused creation clears the pointer.
        EXPECT_EQ(m_device->CreateVertexBuffer(c.length, c.usage, c.fvf, c.pool, &vb), D3DERR_INVALIDCALL) << c.name;
        EXPECT_EQ(vb, nullptr);
    }
    IDirect3DIndexBuffer8* ib = nullptr;
    EXPECT_EQ(m_device->CreateIndexBuffer(64, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &ib), D3DERR_INVALIDCALL);
    // One byte is too short to hold a single 16-bit index.
    EXPECT_EQ(m_device->CreateIndexBuffer(1, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3DERR_INVALIDCALL);
}

TEST_F(ResourceTest, VideoMemoryRunsOutUntilManagedResourcesAreDiscarded) {
    // Sets a budget of 1 MiB before the device is created, small enough for a few textures to use
    // up.
    D3DRef_Profile().videoMemoryBytes = 1u << 20;
    CreateWindowed(D3DFMT_UNKNOWN);  // 160 x 120 x 4 bytes of back buffer
    const UINT start = m_device->GetAvailableTextureMem();
    // The back buffer takes 76800 of the 1048576 bytes, which leaves 971776. A depth buffer would
    // lower this figure as well.
    EXPECT_EQ(start, (1u << 20) - 160 * 120 * 4);

    // Managed textures take the video memory that is left.
    IDirect3DTexture8* managed[4] = {};
    for (IDirect3DTexture8*& t : managed)
        ASSERT_EQ(m_device->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    // Each texture takes 262144 bytes. Three use 786432 and leave 185344, too little for the
    // fourth. Its creation still succeeds, because a managed texture can exist without a place in
    // video memory.
    EXPECT_EQ(m_device->GetAvailableTextureMem(), start - 3 * 256 * 256 * 4);  // the fourth did not fit

    IDirect3DTexture8* target = nullptr;
    // A render target has to be in video memory, so the 185344 bytes left are not enough and it
    // fails where the managed texture did not. The managed textures are not pushed out on their
    // own to make room.
    EXPECT_EQ(m_device->CreateTexture(256, 256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3DERR_OUTOFVIDEOMEMORY);
    IDirect3DSurface8* depth = nullptr;
    EXPECT_EQ(m_device->CreateDepthStencilSurface(256, 256, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, &depth),
              D3DERR_OUTOFVIDEOMEMORY);
    // An argument of 0 discards every managed resource, so the free memory returns to its starting
    // value and the same render target now fits.
    ASSERT_EQ(m_device->ResourceManagerDiscardBytes(0), D3D_OK);
    EXPECT_EQ(m_device->GetAvailableTextureMem(), start);
    ASSERT_EQ(m_device->CreateTexture(256, 256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3D_OK);

    // The discarded textures keep their pixels.
    D3DLOCKED_RECT lr;
    // A texture whose video memory was discarded must still accept a lock.
    ASSERT_EQ(managed[0]->LockRect(0, &lr, nullptr, 0), D3D_OK);
    managed[0]->UnlockRect(0);
    target->Release();
    // Releasing the render target gives its memory back at once, and the discarded textures have
    // not taken any of it again.
    EXPECT_EQ(m_device->GetAvailableTextureMem(), start);
    for (IDirect3DTexture8* t : managed) t->Release();
}

TEST_F(ResourceTest, ObjectsHeldPastTheDeviceAreCutFromIt) {
    CreateWindowed();
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    // The count reaches 0 although the texture is still held, so a texture keeps no counted
    // reference to its device.
    EXPECT_EQ(m_device->Release(), 0u);
    m_device = nullptr;
    // A non-null dummy again: with the device gone, GetDevice must both fail and write null.
    IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(1);
    EXPECT_EQ(texture->GetDevice(&device), D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
    D3DLOCKED_RECT lr;
    // The managed texture can still be locked without its device, and its own count still falls to
    // 0 below.
    EXPECT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
    texture->UnlockRect(0);
    EXPECT_EQ(texture->Release(), 0u);
}
