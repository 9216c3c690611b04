/*
 * Gives each test a reset reference profile, a registered window class, a 160 x 120 window and the
 * Direct3D object, but no device. The test body calls CreateWindowed or Create itself, so it can
 * first alter the profile, the window or the present parameters. TearDown undoes this in reverse,
 * device before object before windows, and fails the test if a reference to the device or the
 * object is left over.
 */
#pragma once
// A window, the Direct3D 8 object and a windowed device on it, made afresh
// for each test from the recommended profile.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "os/d3d8/d3d8.h"
#include "os/d3d8/surface.h"
#include "os/d3d8/testhooks.h"
#include "os/win32/message.h"
#include "os/win32/window.h"
#include "support/offscreen_video.h"

class DeviceTest : public ::testing::Test {
protected:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

    void SetUp() override {
        D3DRef_ResetProfile();
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "DeviceTestClass";
        ASSERT_NE(RegisterClassA(&wc), 0);
        m_window = MakeWindow(160, 120);
        m_d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(m_d3d, nullptr);
    }

    void TearDown() override {
        // A test that releases the device itself must set m_device to null, or it would be
        // released twice here.
        if (m_device) {
            EXPECT_EQ(m_device->Release(), 0u);
        }
        if (m_d3d) {
            EXPECT_EQ(m_d3d->Release(), 0u);
        }
        // The windows go first because a class cannot be unregistered while a window of it exists.
        for (HWND w : m_windows) DestroyWindow(w);
        MSG msg;
        // Messages still queued for this thread would otherwise reach the next test.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        UnregisterClassA("DeviceTestClass", nullptr);
        D3DRef_ResetProfile();
    }

    // A window whose client area is width x height.
    HWND MakeWindow(int width, int height) {
        // A popup style has no border or caption, so the window size is also the client size.
        HWND w = CreateWindowA("DeviceTestClass", "d3d8", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr,
                               nullptr);
        m_windows.push_back(w);
        return w;
    }

    // Present parameters for a windowed device at the window's client size.
    D3DPRESENT_PARAMETERS Windowed(D3DFORMAT depth = D3DFMT_D24S8) const {
        // Width and height stay zero, which leaves the back buffer size to the window's client
        // area.
        D3DPRESENT_PARAMETERS pp{};
        // Read at the time of the call, so a test changes the profile before calling this.
        pp.BackBufferFormat = D3DRef_Profile().desktopFormat;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.hDeviceWindow = m_window;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = depth != D3DFMT_UNKNOWN;
        pp.AutoDepthStencilFormat = depth;
        return pp;
    }

    HRESULT Create(D3DPRESENT_PARAMETERS pp, DWORD flags = D3DCREATE_HARDWARE_VERTEXPROCESSING) {
        return m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window, flags, &pp, &m_device);
    }

    void CreateWindowed(D3DFORMAT depth = D3DFMT_D24S8) { ASSERT_EQ(Create(Windowed(depth)), D3D_OK); }

    // Returns a borrowed pointer: callers don't release it, and need an AddRef to use it after the
    // device is gone.
    IDirect3DSurface8* BackBuffer() {
        IDirect3DSurface8* s = nullptr;
        EXPECT_EQ(m_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &s), D3D_OK);
        s->Release();  // the device keeps it
        return s;
    }

    // A size x size render-target texture and its level, each with a
    // reference for the caller.
    void MakeRenderTarget(UINT size, IDirect3DTexture8** texture, IDirect3DSurface8** level) {
        ASSERT_EQ(m_device->CreateTexture(size, size, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                          texture),
                  D3D_OK);
        (*texture)->GetSurfaceLevel(0, level);
    }

    // The pixels of a surface, read back through an image surface as the
    // driver does it.
    std::vector<u32> ReadBack(IDirect3DSurface8* surface) {
        // The result is packed without pitch: pixel (x, y) is element y * Width + x.
        D3DSURFACE_DESC desc;
        surface->GetDesc(&desc);
        IDirect3DSurface8* image = nullptr;
        EXPECT_EQ(m_device->CreateImageSurface(desc.Width, desc.Height, desc.Format, &image), D3D_OK);
        EXPECT_EQ(m_device->CopyRects(surface, nullptr, 0, image, nullptr), D3D_OK);
        std::vector<u32> pixels;
        D3DLOCKED_RECT lr;
        EXPECT_EQ(image->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        const UINT bytes = d3dref::AsSurface(image)->BytesPerPixel();
        for (UINT y = 0; y < desc.Height; ++y) {
            const u8* row = static_cast<const u8*>(lr.pBits) + y * lr.Pitch;
            for (UINT x = 0; x < desc.Width; ++x) {
                // Zeroed first because a 16-bit format fills only the low two bytes.
                u32 v = 0;
                std::memcpy(&v, row + x * bytes, bytes);
                pixels.push_back(v);
            }
        }
        image->UnlockRect();
        image->Release();
        return pixels;
    }

    // The window the next device uses. A test may replace it, since m_windows is what TearDown
    // destroys.
    HWND m_window = nullptr;
    std::vector<HWND> m_windows;
    IDirect3D8* m_d3d = nullptr;
    IDirect3DDevice8* m_device = nullptr;
};
