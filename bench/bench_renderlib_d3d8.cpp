// The Direct3D 8 driver's per-draw costs on the reference device: the
// render states of a mesh set and flushed (half of them changing from the
// mesh before), and a run of vertices appended to the shared vertex buffers;
// and a 1024 x 1024 image converted into a texture and back.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/offscreen_window.h"
#include "renderlib/driver/d3d8/d3d8device.h"
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/image.h"
#include "renderlib/src/imageraster.h"
#include "renderlib/src/raster.h"

namespace {

// The engine started on the driver, in an off-screen window.
struct StartedDriver : OffscreenWindow {
    StartedDriver() : OffscreenWindow("DriverBenchClass", 640, 480) {
        EngineSetDriver(D3D8GetDevice, D3D8RasterPluginAttach);
        EngineInit(nullptr, 0, 0);
        const EngineOpenParams params{window};
        EngineOpen(&params);
        EngineStart();
    }
    ~StartedDriver() {
        EngineStop();
        EngineClose();
        EngineTerm();
    }
};

void MeshStates(benchmark::State& state) {
    StartedDriver driver;
    // Blend, cull, z write, fog colour and vertex alpha alternate between two
    // meshes; shade mode, z test and addressing stay.
    const std::uintptr_t meshes[2][8] = {{5, 6, 2, 1, 0x00000000, 0, 2, 1}, {2, 1, 1, 0, 0xFF808080, 1, 2, 1}};
    const i32 codes[8] = {10, 11, 20, 8, 15, 12, 7, 2};
    int mesh = 0;
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) D3D8RenderStateSetEngine(codes[i], meshes[mesh][i]);
        D3D8SetRenderState(D3DRS_LIGHTING, static_cast<u32>(mesh));
        D3D8SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        D3D8RenderStateFlush();
        mesh ^= 1;
    }
}
BENCHMARK(MeshStates);

void SharedVertexRuns(benchmark::State& state) {
    StartedDriver driver;
    const UINT count = static_cast<UINT>(state.range(0));
    for (auto _ : state) {
        IDirect3DVertexBuffer8* buffer = nullptr;
        void* memory = nullptr;
        UINT base = 0;
        D3D8DynamicVertexBufferLock(28, count, &buffer, &memory, &base);
        benchmark::DoNotOptimize(memory);
        D3D8DynamicVertexBufferUnlock(buffer);
    }
}
BENCHMARK(SharedVertexRuns)->Arg(4)->Arg(600);

// Pixels encoded into 8888 and 565 textures.
void ImageIntoTexture(benchmark::State& state) {
    StartedDriver driver;
    Image* image = ImageCreate(1024, 1024, 32);
    ImageAllocatePixels(image);
    for (i32 i = 0; i < 1024 * 1024 * 4; ++i) image->pixels[i] = static_cast<u8>(i * 7 / 3);
    Raster* raster = RasterCreate(1024, 1024, 0, static_cast<i32>(RasterTypeTexture | state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(RasterSetFromImage(raster, image));
    RasterDestroy(raster);
    ImageDestroy(image);
}
BENCHMARK(ImageIntoTexture)->Arg(RasterFormat8888)->Arg(RasterFormat565)->Unit(benchmark::kMillisecond);

void TextureIntoImage(benchmark::State& state) {
    StartedDriver driver;
    Image* image = ImageCreate(1024, 1024, 32);
    ImageAllocatePixels(image);
    Raster* raster = RasterCreate(1024, 1024, 0, RasterTypeTexture | RasterFormat565);
    for (auto _ : state) benchmark::DoNotOptimize(ImageSetFromRaster(image, raster));
    RasterDestroy(raster);
    ImageDestroy(image);
}
BENCHMARK(TextureIntoImage)->Unit(benchmark::kMillisecond);

}  // namespace
