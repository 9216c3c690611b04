/*
 * Exercises a Direct3D 8 device from creation to presentation: which parameters it accepts, how
 * clears and rectangle copies change pixels, how it holds its current targets, and which calls it
 * refuses. Every test creates its device in its own body, after any change to the profile, window
 * or parameters. Results are judged by return codes, surface descriptions, reference counts and
 * pixels, where pixel (x, y) of the 160-wide back buffer is element y * 160 + x.
 */
#include <gtest/gtest.h>

#include <functional>

#include "device_fixture.h"
#include "os/d3d8/device.h"

TEST_F(DeviceTest, AWindowedDeviceTakesTheClientSizeAndTheDesktopFormat) {
    CreateWindowed();
    D3DSURFACE_DESC desc;
    ASSERT_EQ(BackBuffer()->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 160u);
    EXPECT_EQ(desc.Height, 120u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(m_device->GetDepthStencilSurface(&depth), D3D_OK);
    depth->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_D24S8);
    EXPECT_EQ(desc.Width, 160u);
    depth->Release();
    // No viewport has been set yet, so these values are the device's own start: the whole target,
    // with depth reaching to 1.
    D3DVIEWPORT8 vp;
    m_device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 160u);
    EXPECT_EQ(vp.Height, 120u);
    EXPECT_EQ(vp.MaxZ, 1.0f);
}

TEST_F(DeviceTest, AWindowWithNoClientAreaGetsAOnePixelBackBuffer) {
    // Replaced before CreateWindowed, because the present parameters take their window from
    // m_window. The first window stays in m_windows and is still destroyed.
    m_window = MakeWindow(0, 0);
    CreateWindowed(D3DFMT_UNKNOWN);
    D3DSURFACE_DESC desc;
    BackBuffer()->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 1u);
    EXPECT_EQ(desc.Height, 1u);
    // A non-null junk value, so the test can tell that the failing call writes null instead of
    // leaving the output alone.
    IDirect3DSurface8* depth = reinterpret_cast<IDirect3DSurface8*>(1);
    EXPECT_EQ(m_device->GetDepthStencilSurface(&depth), D3DERR_NOTFOUND);
    EXPECT_EQ(depth, nullptr);
}

TEST_F(DeviceTest, CreationRefusesWhatTheDeviceCannotDo) {
    // Each change spoils one aspect of a request that is otherwise valid, so a refusal can be put
    // down to that aspect. The flags start with hardware vertex processing set, which is why
    // adding the software flag makes two kinds.
    struct Case {
        const char* name;
        std::function<void(D3DPRESENT_PARAMETERS&, DWORD&)> change;
    } cases[] = {
        {"no vertex processing", [](D3DPRESENT_PARAMETERS&, DWORD& f) { f = 0; }},
        {"two kinds of vertex processing",
         [](D3DPRESENT_PARAMETERS&, DWORD& f) { f |= D3DCREATE_SOFTWARE_VERTEXPROCESSING; }},
        {"pure device without the cap", [](D3DPRESENT_PARAMETERS&, DWORD& f) { f |= D3DCREATE_PUREDEVICE; }},
        {"not the desktop format", [](D3DPRESENT_PARAMETERS& p, DWORD&) { p.BackBufferFormat = D3DFMT_R5G6B5; }},
        {"multisampling",
         [](D3DPRESENT_PARAMETERS& p, DWORD&) { p.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES; }},
        {"unsupported depth", [](D3DPRESENT_PARAMETERS& p, DWORD&) { p.AutoDepthStencilFormat = D3DFMT_D24X4S4; }},
        {"copy with two back buffers", [](D3DPRESENT_PARAMETERS& p, DWORD&) { p.BackBufferCount = 2; }},
        {"unknown swap effect", [](D3DPRESENT_PARAMETERS& p, DWORD&) { p.SwapEffect = static_cast<D3DSWAPEFFECT>(7); }},
        {"windowed refresh rate", [](D3DPRESENT_PARAMETERS& p, DWORD&) { p.FullScreen_RefreshRateInHz = 60; }},
        {"full screen mode not listed",
         [](D3DPRESENT_PARAMETERS& p, DWORD&) {
             p.Windowed = FALSE;
             p.BackBufferWidth = 700;
             p.BackBufferHeight = 500;
         }},
        {"no window", [](D3DPRESENT_PARAMETERS& p, DWORD&) { p.hDeviceWindow = reinterpret_cast<HWND>(0x42); }},
    };
    for (const Case& c : cases) {
        // Fresh parameters and flags for each case keep one change from carrying into the next.
        D3DPRESENT_PARAMETERS pp = Windowed();
        DWORD flags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
        c.change(pp, flags);
        EXPECT_EQ(Create(pp, flags), D3DERR_INVALIDCALL) << c.name;
        EXPECT_EQ(m_device, nullptr) << c.name;
    }
    // The change takes effect although the Direct3D object already exists. The default hardware
    // flag is now refused with unchanged parameters, while software vertex processing still gives
    // a device.
    D3DRef_Profile().hardwareTnL = false;
    EXPECT_EQ(Create(Windowed()), D3DERR_INVALIDCALL);
    EXPECT_EQ(Create(Windowed(), D3DCREATE_SOFTWARE_VERTEXPROCESSING), D3D_OK);
}

TEST_F(DeviceTest, AFullScreenDeviceChangesTheDisplayModeUntilItIsReleased) {
    D3DPRESENT_PARAMETERS pp = Windowed();
    pp.Windowed = FALSE;
    pp.BackBufferWidth = 800;
    pp.BackBufferHeight = 600;
    // Differs from the desktop format, which a windowed device refuses. Full screen, the display
    // mode itself switches to this format.
    pp.BackBufferFormat = D3DFMT_R5G6B5;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    pp.SwapEffect = D3DSWAPEFFECT_FLIP;
    pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(Create(pp), D3D_OK);
    D3DDISPLAYMODE mode;
    m_d3d->GetAdapterDisplayMode(0, &mode);
    EXPECT_EQ(mode.Width, 800u);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    // The window was made at 160 x 120, so the device must have resized it to the mode.
    RECT client;
    GetClientRect(m_window, &client);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    // A count of zero means the device is really destroyed, and that is what brings the desktop
    // mode back. The Direct3D object lives on and reports it.
    EXPECT_EQ(m_device->Release(), 0u);
    m_device = nullptr;
    m_d3d->GetAdapterDisplayMode(0, &mode);
    EXPECT_EQ(mode.Width, 1024u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
}

TEST_F(DeviceTest, ClearFillsTheViewportOrItsRectanglesInTheTargetsFormat) {
    struct Case {
        D3DFORMAT desktop;
        D3DCOLOR color;
        // The stored value. X8R8G8B8 gets 0xFF in its unused byte even though the colour's alpha
        // is 0. In R5G6B5, 0xFFFF8000 has red 0xFF cut to 31, green 0x80 to 32 and blue 0: 31 <<
        // 11 | 32 << 5 = 0xF800 | 0x0400 = 0xFC00.
        u32 pixel;
    } cases[] = {
        {D3DFMT_X8R8G8B8, 0x00123456, 0xFF123456},
        {D3DFMT_R5G6B5, 0xFFFF8000, 0xFC00},
    };
    for (const Case& c : cases) {
        // Must come before CreateWindowed, which copies the desktop format into the present
        // parameters.
        D3DRef_Profile().desktopFormat = c.desktop;
        CreateWindowed();
        // Done while the viewport still covers the whole target, so that pixels outside the
        // smaller viewport have a known value to keep.
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
        // Covers x 10 to 109 and y 20 to 69.
        D3DVIEWPORT8 vp{10, 20, 100, 50, 0.0f, 1.0f};
        ASSERT_EQ(m_device->SetViewport(&vp), D3D_OK);
        // One rectangle inside the viewport, one cut by it, one outside.
        const D3DRECT rects[] = {{12, 22, 14, 24}, {100, 60, 200, 200}, {0, 0, 5, 5}};
        // Right and bottom edges are exclusive: the first rectangle fills columns 12 and 13 but
        // not 14. The second is cut to x 100 to 109 and y 60 to 69, and the third leaves no trace.
        ASSERT_EQ(m_device->Clear(3, rects, D3DCLEAR_TARGET, c.color, 1.0f, 0), D3D_OK);
        const std::vector<u32> pixels = ReadBack(BackBuffer());
        auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 160 + x]; };
        const u32 black = c.desktop == D3DFMT_R5G6B5 ? 0u : 0xFF000000u;
        EXPECT_EQ(at(12, 22), c.pixel);
        EXPECT_EQ(at(13, 23), c.pixel);
        EXPECT_EQ(at(14, 24), black);
        EXPECT_EQ(at(100, 60), c.pixel);
        EXPECT_EQ(at(109, 69), c.pixel);
        EXPECT_EQ(at(110, 69), black);  // right of the viewport
        EXPECT_EQ(at(109, 70), black);  // below it
        EXPECT_EQ(at(2, 2), black);

        // With no rectangles the clear fills the viewport, not the whole surface, so row 19 just
        // above it stays black.
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, c.color, 1.0f, 0), D3D_OK);
        const std::vector<u32> whole = ReadBack(BackBuffer());
        EXPECT_EQ(whole[20 * 160 + 10], c.pixel);
        EXPECT_EQ(whole[69 * 160 + 109], c.pixel);
        EXPECT_EQ(whole[19 * 160 + 10], black);
        // The next pass needs a device of another format, and Create would overwrite this pointer.
        EXPECT_EQ(m_device->Release(), 0u);
        m_device = nullptr;
    }
}

TEST_F(DeviceTest, DepthAndStencilClearKeepEachOthersBits) {
    CreateWindowed(D3DFMT_D24S8);
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(m_device->GetDepthStencilSurface(&depth), D3D_OK);
    // The device still holds its depth buffer, so the pointer stays usable below.
    depth->Release();
    const d3dref::Surface* s = d3dref::AsSurface(depth);
    // Reads the raw 32-bit word, with depth in the upper 24 bits and stencil in the low 8.
    auto at = [&](int x, int y) {
        s->Owner()->FinishDraws();  // the clears are queued
        u32 v;
        std::memcpy(&v, s->Bits() + y * s->Pitch() + x * 4, 4);
        return v;
    };
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0x5A), D3D_OK);
    EXPECT_EQ(at(0, 0), 0xFFFFFF5Au);
    const D3DRECT rect{4, 4, 8, 8};
    // The stencil argument 0x77 is ignored because its flag is not given. Depth 0.5 * 0xFFFFFF is
    // 8388607.5, which is stored rounded up as 0x800000.
    ASSERT_EQ(m_device->Clear(1, &rect, D3DCLEAR_ZBUFFER, 0, 0.5f, 0x77), D3D_OK);
    EXPECT_EQ(at(5, 5), (0x800000u << 8) | 0x5A);  // 0.5 of the 24-bit range, stencil kept
    EXPECT_EQ(at(3, 3), 0xFFFFFF5Au);
    // Here the depth argument 0.0 is the ignored one, and 0x301 & 0xFF leaves 0x01.
    ASSERT_EQ(m_device->Clear(1, &rect, D3DCLEAR_STENCIL, 0, 0.0f, 0x301), D3D_OK);
    EXPECT_EQ(at(5, 5), (0x800000u << 8) | 0x01);  // masked to 8 bits, depth kept

    // A count without rectangles is refused, and so is a clear that names no buffer.
    EXPECT_EQ(m_device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // A null target keeps the current one, while a null depth surface detaches the depth buffer,
    // so the depth clear that follows has nothing to work on.
    ASSERT_EQ(m_device->SetRenderTarget(nullptr, nullptr), D3D_OK);
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, StencilClearNeedsStencilBits) {
    CreateWindowed(D3DFMT_D16);
    // D16 spends all its bits on depth, so there is no stencil to clear, yet a depth clear on the
    // same surface works.
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0), D3D_OK);
}

TEST_F(DeviceTest, CopyRectsMovesPixelsBetweenSurfacesOfOneFormat) {
    CreateWindowed();
    const D3DRECT left{0, 0, 80, 120};
    // All blue first, then the left half red, which puts the colour edge between x 79 and x 80.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    m_device->Clear(1, &left, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);

    // Back buffer to a render-target texture, to an image surface and back.
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture),
              D3D_OK);
    IDirect3DSurface8* level = nullptr;
    texture->GetSurfaceLevel(0, &level);
    const RECT source{70, 10, 90, 20};
    // Where the source's top left corner lands: (70, 10) goes to (1, 2), so (x, y) goes to (x -
    // 69, y - 8). The edge at x 80 thus moves to x 11, and the last pixel (89, 19) to (20, 11).
    const POINT to{1, 2};
    ASSERT_EQ(m_device->CopyRects(BackBuffer(), &source, 1, level, &to), D3D_OK);
    std::vector<u32> pixels = ReadBack(level);
    EXPECT_EQ(pixels[2 * 64 + 1], 0xFFFF0000u);    // from x 70
    EXPECT_EQ(pixels[2 * 64 + 10], 0xFFFF0000u);   // from x 79
    EXPECT_EQ(pixels[2 * 64 + 11], 0xFF0000FFu);   // from x 80
    EXPECT_EQ(pixels[11 * 64 + 20], 0xFF0000FFu);  // from (89, 19)
    EXPECT_EQ(pixels[12 * 64 + 20], 0u);           // outside the copy

    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(m_device->CreateImageSurface(64, 64, D3DFMT_X8R8G8B8, &image), D3D_OK);
    ASSERT_EQ(m_device->CopyRects(level, nullptr, 0, image, nullptr), D3D_OK);
    const RECT back{0, 0, 20, 10};
    // The 20 x 10 block ends flush with the back buffer's corner: 140 + 20 = 160 and 110 + 10 =
    // 120.
    const POINT corner{140, 110};
    ASSERT_EQ(m_device->CopyRects(image, &back, 1, BackBuffer(), &corner), D3D_OK);
    pixels = ReadBack(BackBuffer());
    // This pixel was 0xFF0000FF before, so the zero shows that the copy moves the stored bits as
    // they are, unused byte included.
    EXPECT_EQ(pixels[110 * 160 + 140], 0u);            // (0, 0) of the texture was never written
    EXPECT_EQ(pixels[112 * 160 + 141], 0xFFFF0000u);   // (1, 2)
    EXPECT_EQ(pixels[112 * 160 + 151], 0xFF0000FFu);   // (11, 2)

    // Refused: another format, out of bounds, a locked surface, a surface onto itself.
    IDirect3DSurface8* small = nullptr;
    ASSERT_EQ(m_device->CreateImageSurface(8, 8, D3DFMT_R5G6B5, &small), D3D_OK);
    EXPECT_EQ(m_device->CopyRects(image, nullptr, 0, small, nullptr), D3DERR_INVALIDCALL);
    // 150 + 20 = 170 runs past the width of 160: a copy that does not fit is refused, not clipped.
    const POINT far{150, 0};
    EXPECT_EQ(m_device->CopyRects(image, &back, 1, BackBuffer(), &far), D3DERR_INVALIDCALL);
    // The image is 64 x 64, so this time it is the source rectangle that sticks out.
    const RECT outside{60, 60, 70, 70};
    EXPECT_EQ(m_device->CopyRects(image, &outside, 1, BackBuffer(), nullptr), D3DERR_INVALIDCALL);
    D3DLOCKED_RECT lr;
    image->LockRect(&lr, nullptr, 0);
    EXPECT_EQ(m_device->CopyRects(image, &back, 1, BackBuffer(), nullptr), D3DERR_INVALIDCALL);
    // Unlocked before the next check, so that the refusal there comes from using one surface as
    // both source and destination.
    image->UnlockRect();
    EXPECT_EQ(m_device->CopyRects(image, &back, 1, image, &to), D3DERR_INVALIDCALL);
    small->Release();
    image->Release();
    level->Release();
    // Zero shows that neither the copies nor the released level left a reference on the texture.
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(DeviceTest, TheDeviceKeepsItsCurrentTargetsAlive) {
    CreateWindowed();
    IDirect3DSurface8* target = nullptr;
    ASSERT_EQ(m_device->GetRenderTarget(&target), D3D_OK);
    EXPECT_EQ(target, BackBuffer());
    target->Release();  // as the driver does: the pointer stays valid
    D3DSURFACE_DESC desc;
    EXPECT_EQ(target->GetDesc(&desc), D3D_OK);

    // A texture level as the target outlives the program's texture reference.
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture),
              D3D_OK);
    IDirect3DSurface8* level = nullptr;
    texture->GetSurfaceLevel(0, &level);
    IDirect3DSurface8* depth = nullptr;
    m_device->GetDepthStencilSurface(&depth);
    // The 32 x 32 target is accepted with the 160 x 120 depth buffer, since a depth buffer may be
    // larger than its target.
    ASSERT_EQ(m_device->SetRenderTarget(level, depth), D3D_OK);
    D3DVIEWPORT8 vp;
    m_device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 32u);  // the viewport covers the new target
    EXPECT_EQ(level->Release(), 2u);  // the texture's own and the device's
    // The reference left over comes from the device, whose hold on the level keeps the whole
    // texture alive.
    EXPECT_EQ(texture->Release(), 1u);
    // The program owns no reference to the target any more, so this clear and the read after it
    // depend on the device's own.
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00, 1.0f, 0), D3D_OK);
    EXPECT_EQ(ReadBack(level)[0], 0xFF00FF00u);
    // Back to the back buffer: the device lets go of the texture.
    ASSERT_EQ(m_device->SetRenderTarget(target, depth), D3D_OK);
    depth->Release();
}

TEST_F(DeviceTest, TargetsAndViewportsMustFit) {
    CreateWindowed();
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(m_device->CreateDepthStencilSurface(64, 64, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
    EXPECT_EQ(m_device->SetRenderTarget(nullptr, depth), D3DERR_INVALIDCALL);  // smaller than the back buffer
    IDirect3DSurface8* image = nullptr;
    m_device->CreateImageSurface(64, 64, D3DFMT_X8R8G8B8, &image);
    EXPECT_EQ(m_device->SetRenderTarget(image, nullptr), D3DERR_INVALIDCALL);  // not a render target
    IDirect3DTexture8* texture = nullptr;
    m_device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &texture);
    IDirect3DSurface8* level = nullptr;
    texture->GetSurfaceLevel(0, &level);
    // The depth buffer refused against the 160 x 120 back buffer is accepted with this 64 x 64
    // target.
    EXPECT_EQ(m_device->SetRenderTarget(level, depth), D3D_OK);  // render target and depth sizes may differ
    // Viewports are checked against the current target, so the back buffer has to be in place
    // before the table below, which assumes 160 x 120.
    EXPECT_EQ(m_device->SetRenderTarget(BackBuffer(), nullptr), D3D_OK);

    // An exact fit passes, as 100 + 60 = 160, and one pixel more fails. 0xFFFFFFFF + 2 wraps to 1
    // in 32 bits, so a plain sum would wrongly seem to fit. The last case fails on its depth
    // range, which ends above 1.
    struct {
        D3DVIEWPORT8 vp;
        HRESULT expected;
    } viewports[] = {
        {{0, 0, 160, 120, 0.0f, 1.0f}, D3D_OK},
        {{100, 100, 60, 20, 0.0f, 1.0f}, D3D_OK},
        {{100, 100, 61, 20, 0.0f, 1.0f}, D3DERR_INVALIDCALL},
        {{0, 0, 160, 121, 0.0f, 1.0f}, D3DERR_INVALIDCALL},
        {{0xFFFFFFFFu, 0, 2, 1, 0.0f, 1.0f}, D3DERR_INVALIDCALL},
        {{0, 0, 10, 10, 0.0f, 1.5f}, D3DERR_INVALIDCALL},
    };
    for (const auto& c : viewports) EXPECT_EQ(m_device->SetViewport(&c.vp), c.expected) << c.vp.X << " " << c.vp.Width;
    level->Release();
    texture->Release();
    image->Release();
    depth->Release();
}

TEST_F(DeviceTest, ScenesDoNotNest) {
    CreateWindowed();
    // No scene is open on a new device, so there is nothing to end.
    EXPECT_EQ(m_device->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->BeginScene(), D3D_OK);
    // The refused call leaves the open scene as it was: the single EndScene below still succeeds.
    EXPECT_EQ(m_device->BeginScene(), D3DERR_INVALIDCALL);
    // Presenting is refused while a scene is open, and the same call succeeds once the scene has
    // ended.
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->EndScene(), D3D_OK);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}
