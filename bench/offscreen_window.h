#pragma once
// An off-screen window of its own class for a benchmark, and a windowed
// reference device on one, with a 32-bit back buffer and a depth buffer.
#include <cstdlib>

#include "os/d3d8/d3d8.h"
#include "os/win32/message.h"
#include "os/win32/window.h"

class OffscreenWindow {
public:
    OffscreenWindow(const char* className, int width, int height) : className_(className) {
        setenv("ORX_VIDEO", "offscreen", 0);
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = className;
        RegisterClassA(&wc);
        window = CreateWindowA(className, "bench", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
    }
    ~OffscreenWindow() {
        DestroyWindow(window);
        UnregisterClassA(className_, nullptr);
    }
    OffscreenWindow(const OffscreenWindow&) = delete;
    OffscreenWindow& operator=(const OffscreenWindow&) = delete;

    HWND window = nullptr;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

    const char* className_;
};

// device stays null when the reference device cannot be made.
class OffscreenDevice : public OffscreenWindow {
public:
    OffscreenDevice(const char* className, int width, int height) : OffscreenWindow(className, width, height) {
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.hDeviceWindow = window;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
    }
    ~OffscreenDevice() {
        if (pixel_) pixel_->Release();
        if (device) device->Release();
        d3d->Release();
    }

    // Returns once every draw so far is in the back buffer, as glFinish
    // does: the device queues draws until the target is read or shown, so a
    // frame timed without this would leave its drawing to a later one.
    void Finish() {
        IDirect3DSurface8* back = nullptr;
        if (!pixel_) device->CreateImageSurface(1, 1, D3DFMT_X8R8G8B8, &pixel_);
        if (pixel_ && SUCCEEDED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back))) {
            const RECT one{0, 0, 1, 1};
            const POINT at{0, 0};
            device->CopyRects(back, &one, 1, pixel_, &at);
            back->Release();
        }
    }

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;

private:
    IDirect3DSurface8* pixel_ = nullptr;  // where Finish reads one pixel to
};
