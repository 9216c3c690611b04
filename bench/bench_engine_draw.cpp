// The engine's drawing of effects on the reference device at 640 x 480: a
// frame of 2,000 batched quads in three groups of states, and a frame of
// the particle limit's 400 live particles stepped, respawned and drawn
// through the batch (the live limit of the particle detail setting keeps
// particles below 1,000). Each frame is cleared, drawn by one full-screen
// view and shown; reported as frames per second. Then the view effects of
// a race's one view: the copy of the view shrunk to an eighth, blurred and
// added back as a glow, whole and pass by pass.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/offscreen_window.h"
#include "engine/draw/app_fake.h"
#include "engine/draw/camera.h"
#include "engine/draw/image.h"
#include "engine/draw/imageblur.h"
#include "engine/draw/particle.h"
#include "engine/draw/quadbatch.h"
#include "engine/draw/sprite3d.h"
#include "engine/objects/framenode.h"
#include "renderlib/driver/d3d8/d3d8device.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/frame.h"
#include "renderlib/tool/2d/toolkit2d.h"
#include "renderlib/world/world.h"

namespace {

constexpr u32 Width = 640;
constexpr u32 Height = 480;
constexpr u32 Quads = 2000;

struct DrawBench : OffscreenWindow {
    DrawBench() : OffscreenWindow("EngineDrawBenchClass", Width, Height) {
        g_fakeWindow = window;
        EngineSetDriver(D3D8GetDevice, D3D8RasterPluginAttach);
        const EngineOpenParams params{window};
        started = EngineInit(nullptr, 0, 0x300000) && WorldLibraryAttach() && EngineOpen(&params) && EngineStart();
        if (!started) return;
        FrameNode_Init();
        g_fakeRootFrame = FrameCreate();
        Camera_Init(Width, Height);
        Image_Init(Width, Height);
        Sprite3d_Init();
        QuadBatch_Create(Quads);
        Particle_Init();
        view = Camera_Create(0, 0, Width, Height, 0.5f, 100.0f);
        eye = FrameNode_Create(FrameNode_Create(nullptr));
        const Vector3d back = {0.0f, 0.0f, -10.0f};
        FrameNode_SetPosition(eye, &back);
        started = view != nullptr;
    }
    ~DrawBench() {
        Particle_Reset();
        Sprite3d_Shutdown();
        Image_Shutdown();
        Camera_Shutdown();
        Toolkit2dClose();
        FrameNode_Shutdown();
        FrameDestroyHierarchy(g_fakeRootFrame);
        EngineStop();
        EngineClose();
        EngineTerm();
        EngineSetDriver(nullptr, nullptr);
    }

    void Frame() {
        Camera_BeginMain(1);
        Camera_Clear(Camera_GetMainCamera(), 1, 1);
        Camera_Render(view, Camera_GetWorld(), eye);
        Camera_BeginMain(0);
        Camera_ShowMain();
        QuadBatch_Clear();
    }

    // Untextured, alpha-blended materials that differ in their blend.
    Sprite3d materials[3] = {{nullptr, nullptr, 1, 1, 1, 1, 5, 6, 0, 0, 1},
                             {nullptr, nullptr, 1, 1, 1, 1, 2, 2, 0, 0, 1},
                             {nullptr, nullptr, 1, 1, 1, 1, 5, 2, 0, 0, 1}};
    ViewCamera* view = nullptr;
    FrameNode* eye = nullptr;
    bool started = false;
};

void BatchedQuads(benchmark::State& state) {
    DrawBench bench;
    if (!bench.started) {
        state.SkipWithError("the engine did not start on the reference device");
        return;
    }
    const f32 size[2] = {0.25f, 0.25f};
    for (auto _ : state) {
        for (u32 i = 0; i < Quads; ++i) {
            const f32 at[3] = {-4.0f + 0.2f * static_cast<f32>(i % 40), -3.0f + 0.12f * static_cast<f32>(i / 40), 0.0f};
            QuadBatch_AddQuad(nullptr, &bench.materials[i % 3], at, 255, 200, 100, 128, 0.1f * i, size, 0);
        }
        bench.Frame();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["quads"] = Quads;
}
BENCHMARK(BatchedQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

void LiveParticles(benchmark::State& state) {
    DrawBench bench;
    if (!bench.started) {
        state.SkipWithError("the engine did not start on the reference device");
        return;
    }
    const f32 gravity[3] = {0.0f, -4.0f, 0.0f};
    const f32 size[2] = {0.3f, 0.3f};
    u32 made = 0;
    for (auto _ : state) {
        while (Particle_GetLiveCount() < Particle_GetLimit()) {
            const f32 angle = 0.618f * static_cast<f32>(made++) * 6.2831853f;
            const f32 at[3] = {0.0f, -3.0f, 0.0f};
            const f32 velocity[3] = {1.5f * std::cos(angle), 5.0f, std::sin(angle)};
            Particle* p = Particle_Create(nullptr, &bench.materials[made % 3], at, velocity, size, 1, 0.6f, 0.2f, 1,
                                          1.0f + 0.1f * static_cast<f32>(made % 10));
            Particle_SetAcceleration(p, gravity);
            Particle_SetSpin(p, 2.0f);
        }
        Particle_UpdateAll(1.0f / 60.0f);
        bench.Frame();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["particles"] = Particle_GetLimit();
}
BENCHMARK(LiveParticles)->Unit(benchmark::kMillisecond)->UseRealTime();

// The view's copy refreshed with the glow, as a race's one view takes it
// every frame: the view locked, shrunk, blurred and glowed over, unlocked.
void ViewEffects(benchmark::State& state) {
    DrawBench bench;
    if (!bench.started) {
        state.SkipWithError("the engine did not start on the reference device");
        return;
    }
    ImageQuad* copy = Image_CreateFromSource(bench.view, 4);
    Image_SetColour(copy, 0.45f, 0.45f, 0.45f, 1.0f);
    bench.Frame();
    for (auto _ : state) Image_RefreshWithGlow(copy);
    Image_Destroy(copy);
}
BENCHMARK(ViewEffects)->Unit(benchmark::kMillisecond)->UseRealTime();

// The passes alone on a 640 x 480 picture and its 80 x 60 copy: 0 the
// shrink, 1 the eight rounds of the blur, 2 the glow.
void ViewEffectPass(benchmark::State& state) {
    constexpr i32 kWork = 8;
    std::vector<u8> view(4 * Width * Height), small(4 * Width * Height / (kWork * kWork)), work(small.size());
    for (std::size_t i = 0; i < view.size(); ++i) view[i] = static_cast<u8>(i * 2654435761u >> 24);
    const PixelRows full{view.data(), Width, Height, 4 * Width};
    const PixelRows copy{small.data(), Width / kWork, Height / kWork, 4 * Width / kWork};
    const PixelRows spare{work.data(), Width / kWork, Height / kWork, 4 * Width / kWork};
    ImageBlur_Shrink(full, copy);
    for (auto _ : state) {
        switch (state.range(0)) {
            case 0:
                ImageBlur_Shrink(full, copy);
                break;
            case 1:
                for (int i = 0; i < 8; ++i) ImageBlur_Round(copy, spare);
                break;
            default:
                ImageBlur_Glow(copy, 0xFF737373u, full);
                break;
        }
        benchmark::DoNotOptimize(view.data());
    }
}
BENCHMARK(ViewEffectPass)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
