// The world pipelines on the reference device: 500 lit, textured atomics
// of 200 triangles each drawn at 640 x 480, every frame cleared, drawn and
// shown; reported as frames per second. Argument 0: the atomics share one
// geometry (instanced once); 1: each has its own (500 instanced meshes in
// the vertex-buffer pool).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/offscreen_window.h"
#include "renderlib/driver/d3d8/d3d8device.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/src/engine.h"
#include "support/world_scene.h"

namespace {

constexpr int Width = 640;
constexpr int Height = 480;
constexpr int Atomics = 500;
constexpr int GridSide = 10;  // 2 x 10 x 10 = 200 triangles

struct WorldBench : OffscreenWindow {
    WorldBench() : OffscreenWindow("WorldPipelinesBenchClass", Width, Height) {
        EngineSetDriver(D3D8GetDevice, D3D8RasterPluginAttach);
        const EngineOpenParams params{window};
        started = EngineInit(nullptr, 0, 0x300000) && WorldLibraryAttach() && EngineOpen(&params) && EngineStart() &&
                  scene.Begin(window, Width, Height);
    }
    ~WorldBench() {
        scene.Finish();
        EngineStop();
        EngineClose();
        EngineTerm();
        EngineSetDriver(nullptr, nullptr);
    }

    WorldScene scene;
    bool started = false;
};

void DrawAtomics(benchmark::State& state) {
    WorldBench bench;
    if (!bench.started) {
        state.SkipWithError("the engine did not start on the reference device");
        return;
    }
    WorldScene& scene = bench.scene;
    scene.AddLight(LightAmbient, {0.3f, 0.3f, 0.3f, 1}, scene.NewFrame());
    scene.AddLight(LightDirectional, {0.8f, 0.8f, 0.7f, 1}, WorldScene::Place(scene.NewFrame(), {0, 0, 0}, {1, -1, 0}, 30));
    Texture* texture = scene.Checker(0xFFC06030, 0xFFF0E0C0);
    Geometry* shared = scene.Grid(GridSide, texture, {255, 255, 255, 255});
    for (int i = 0; i < Atomics; ++i) {
        Geometry* geometry = state.range(0) ? scene.Grid(GridSide, texture, {255, 255, 255, 255}) : shared;
        const Vector3 at{-3.6f + 0.3f * static_cast<f32>(i % 25), -2.7f + 0.27f * static_cast<f32>(i / 25), 5.0f};
        Frame* frame = WorldScene::Place(scene.NewFrame(), at, {0, 1, 0}, static_cast<f32>(i % 40));
        const Vector3 small{0.13f, 0.13f, 0.13f};
        MatrixScale(&frame->modelling, &small, CombinePreConcat);
        FrameUpdateObjects(frame);
        scene.Add(geometry, frame);
    }
    for (auto _ : state)
        if (!scene.Render()) {
            state.SkipWithError("a draw failed");
            break;
        }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] = Atomics * 2 * GridSide * GridSide;
}
// Frames per second by the wall clock: the device rasterizes on worker threads.
BENCHMARK(DrawAtomics)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
