/*
 * Drives a Direct3D 8 device through loss, regain and Reset, and checks which calls fail at each
 * stage and what a Reset keeps. The D3DRef_ calls bring the loss about, so no real mode switch is
 * needed. A device goes from D3DERR_DEVICELOST, where Reset fails too, to D3DERR_DEVICENOTRESET,
 * and a successful Reset makes it usable again. The tests build on the fixture's device, window
 * and default parameters.
 */
#include <gtest/gtest.h>

#include <functional>

#include "device_fixture.h"

using LossTest = DeviceTest;

TEST_F(LossTest, ALostDeviceWaitsToBeRegainedThenForReset) {
    CreateWindowed();
    D3DPRESENT_PARAMETERS pp = Windowed();
    D3DRef_LoseDevice(m_device);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // Reset cannot cut the wait short: while the device is still lost it gives the same error as
    // Present.
    EXPECT_EQ(m_device->Reset(&pp), D3DERR_DEVICELOST);
    // Other calls go on, drawing nothing.
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    // The clear to white returned D3D_OK, yet the first pixel reads 0, which shows that nothing
    // was drawn.
    EXPECT_EQ(ReadBack(BackBuffer())[0], 0u);

    D3DRef_RegainDevice(m_device);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Regaining the device changes the cooperative level but not Present, which goes on reporting
    // the loss until Reset succeeds.
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    ASSERT_EQ(m_device->Reset(&pp), D3D_OK);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(LossTest, ResetFailsWhileVideoMemoryResourcesLive) {
    CreateWindowed();
    D3DPRESENT_PARAMETERS pp = Windowed();
    // Each maker returns its object as IUnknown so that one loop can release them all. The
    // std::function type is needed because the swap chain maker captures the fixture to reach its
    // window helpers.
    struct Case {
        const char* name;
        std::function<IUnknown*(IDirect3DDevice8*)> make;
    } cases[] = {
        {"vertex buffer",
         [](IDirect3DDevice8* d) {
             IDirect3DVertexBuffer8* b = nullptr;
             d->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &b);
             return static_cast<IUnknown*>(b);
         }},
        {"index buffer",
         [](IDirect3DDevice8* d) {
             IDirect3DIndexBuffer8* b = nullptr;
             d->CreateIndexBuffer(64, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &b);
             return static_cast<IUnknown*>(b);
         }},
        {"render-target texture",
         [](IDirect3DDevice8* d) {
             IDirect3DTexture8* t = nullptr;
             d->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &t);
             return static_cast<IUnknown*>(t);
         }},
        {"depth surface",
         [](IDirect3DDevice8* d) {
             IDirect3DSurface8* s = nullptr;
             d->CreateDepthStencilSurface(16, 16, D3DFMT_D16, D3DMULTISAMPLE_NONE, &s);
             return static_cast<IUnknown*>(s);
         }},
        {"swap chain",
         [this](IDirect3DDevice8* d) {
             D3DPRESENT_PARAMETERS extra = Windowed(D3DFMT_UNKNOWN);
             extra.hDeviceWindow = MakeWindow(32, 32);
             IDirect3DSwapChain8* s = nullptr;
             d->CreateAdditionalSwapChain(&extra, &s);
             return static_cast<IUnknown*>(s);
         }},
    };
    for (const Case& c : cases) {
        IUnknown* resource = c.make(m_device);
        ASSERT_NE(resource, nullptr) << c.name;
        EXPECT_EQ(m_device->Reset(&pp), D3DERR_INVALIDCALL) << c.name;
        // A refused Reset leaves the device needing one, even though it was never lost here. The
        // Reset after the release therefore also puts the device right for the next case.
        EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET) << c.name;
        EXPECT_EQ(resource->Release(), 0u) << c.name;
        EXPECT_EQ(m_device->Reset(&pp), D3D_OK) << c.name;
    }
    // A vertex buffer bound to the device lives through it until Reset unbinds it.
    IDirect3DVertexBuffer8* vb = nullptr;
    m_device->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &vb);
    m_device->SetStreamSource(0, vb, 16);
    // This drops the test's own reference. The stream binding still keeps the buffer alive, so
    // Reset fails until SetStreamSource with null lets it go.
    vb->Release();
    EXPECT_EQ(m_device->Reset(&pp), D3DERR_INVALIDCALL);
    m_device->SetStreamSource(0, nullptr, 0);
    EXPECT_EQ(m_device->Reset(&pp), D3D_OK);
}

TEST_F(LossTest, ManagedResourcesSurviveResetAndStatesDoNot) {
    CreateWindowed();
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT lr;
    texture->LockRect(0, &lr, nullptr, 0);
    static_cast<u32*>(lr.pBits)[5] = 0x12345678;
    texture->UnlockRect(0);
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
    BYTE* bytes = nullptr;
    vb->Lock(0, 0, &bytes, 0);
    // The last byte of the 64, so the check after the reset reaches the end of the buffer.
    bytes[63] = 0x99;
    vb->Unlock();

    // Each state set from here on differs from the value expected after the reset, so a state that
    // was carried over would show up below.
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    m_device->SetTexture(0, texture);
    D3DMATRIX view{};
    view._11 = 2.0f;
    m_device->SetTransform(D3DTS_VIEW, &view);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    m_device->SetLight(3, &light);
    m_device->LightEnable(3, TRUE);
    D3DVIEWPORT8 vp{1, 1, 10, 10, 0.0f, 1.0f};
    m_device->SetViewport(&vp);

    D3DRef_LoseDevice(m_device);
    D3DRef_RegainDevice(m_device);
    D3DPRESENT_PARAMETERS pp = Windowed();
    ASSERT_EQ(m_device->Reset(&pp), D3D_OK);

    DWORD value = 0;
    m_device->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CCW));
    m_device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_DISABLE));
    // Starts as a non-null dummy, so the null check passes only if GetTexture itself writes null.
    IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(1);
    m_device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    D3DMATRIX m;
    m_device->GetTransform(D3DTS_VIEW, &m);
    EXPECT_EQ(m._11, 1.0f);
    // Light 3 was defined before the reset. The failure shows that its definition is gone, not
    // just its enabled flag.
    EXPECT_EQ(m_device->GetLight(3, &light), D3DERR_INVALIDCALL);
    m_device->GetViewport(&vp);
    EXPECT_EQ(vp.X, 0u);
    // The viewport is back to the full back buffer width of 160, not the 10 set above.
    EXPECT_EQ(vp.Width, 160u);

    texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY);
    EXPECT_EQ(static_cast<u32*>(lr.pBits)[5], 0x12345678u);
    texture->UnlockRect(0);
    vb->Lock(0, 0, &bytes, D3DLOCK_READONLY);
    EXPECT_EQ(bytes[63], 0x99);
    vb->Unlock();
    EXPECT_EQ(vb->Release(), 0u);
    EXPECT_EQ(texture->Release(), 0u);  // the reset let go of the stage binding
}

TEST_F(LossTest, ADesktopFormatChangeFailsTheOldResetOnce) {
    CreateWindowed();
    D3DPRESENT_PARAMETERS pp = Windowed();
    D3DRef_SetDesktopFormat(D3DFMT_R5G6B5);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    D3DRef_RegainDevice(m_device);
    ASSERT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // The parameters were filled in before the desktop changed, so they are refused. This failure
    // leaves the device open to another Reset, which the retry below relies on.
    EXPECT_EQ(m_device->Reset(&pp), D3DERR_INVALIDCALL);

    // The driver reads the desktop mode again and retries with its format.
    D3DDISPLAYMODE desktop;
    m_d3d->GetAdapterDisplayMode(0, &desktop);
    EXPECT_EQ(desktop.Format, D3DFMT_R5G6B5);
    pp.BackBufferFormat = desktop.Format;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    ASSERT_EQ(m_device->Reset(&pp), D3D_OK);
    D3DSURFACE_DESC desc;
    BackBuffer()->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
}

TEST_F(LossTest, ResetTakesTheNewClientSize) {
    CreateWindowed();
    SetWindowPos(m_window, nullptr, 0, 0, 320, 200, SWP_NOMOVE | SWP_NOZORDER);
    D3DPRESENT_PARAMETERS pp = Windowed();
    IDirect3DSurface8* old = BackBuffer();
    // Reset drops the device's hold on the old surface, which leaves this reference as the last
    // one. That is why the final Release gives 0. Holding the back buffer does not make Reset
    // fail, unlike the resources in the test above.
    old->AddRef();  // the program may hold the old back buffer
    ASSERT_EQ(m_device->Reset(&pp), D3D_OK);
    D3DSURFACE_DESC desc;
    BackBuffer()->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 320u);
    EXPECT_EQ(desc.Height, 200u);
    // Comparing addresses means something only because the old surface is still held; a freed one
    // could have its address used again.
    EXPECT_NE(BackBuffer(), old);
    old->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 160u);
    EXPECT_EQ(old->Release(), 0u);
}
