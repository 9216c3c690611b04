#include <benchmark/benchmark.h>

#include <cstdlib>

#include "os/d3d8/d3d8.h"
#include "os/win32/message.h"
#include "os/win32/window.h"

namespace {

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// An off-screen window with a windowed device at width x height.
struct Frame {
    Frame(int width, int height) {
        setenv("ORX_VIDEO", "offscreen", 0);
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "BenchClass";
        RegisterClassA(&wc);
        window = CreateWindowA("BenchClass", "bench", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr,
                               nullptr);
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
    ~Frame() {
        if (device) device->Release();
        d3d->Release();
        DestroyWindow(window);
        UnregisterClassA("BenchClass", nullptr);
    }
    HWND window = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
};

// The fixed cost of every frame: clearing target and depth, then presenting.
void BM_ClearAndPresent(benchmark::State& state) {
    Frame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!frame.device) {
        state.SkipWithError("no device");
        return;
    }
    for (auto _ : state) {
        frame.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF102030, 1.0f, 0);
        frame.device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClearAndPresent)->Args({640, 480})->Args({1024, 768});

// Reading a frame back as the driver does for camera locks.
void BM_CopyBackBufferToImage(benchmark::State& state) {
    Frame frame(1024, 768);
    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* image = nullptr;
    frame.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    frame.device->CreateImageSurface(1024, 768, D3DFMT_X8R8G8B8, &image);
    for (auto _ : state) frame.device->CopyRects(back, nullptr, 0, image, nullptr);
    state.SetBytesProcessed(state.iterations() * 1024 * 768 * 4);
    image->Release();
    back->Release();
}
BENCHMARK(BM_CopyBackBufferToImage);

}  // namespace
