#include <benchmark/benchmark.h>

#include "bench/offscreen_window.h"

namespace {

// An off-screen window with a windowed device at width x height.
struct Frame : OffscreenDevice {
    Frame(int width, int height) : OffscreenDevice("BenchClass", width, height) {}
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
