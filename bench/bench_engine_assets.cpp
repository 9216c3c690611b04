// Loading the sample track scene's meshes (the track, crates, cones and a
// glass pane) on the reference device: converted from their LightWave
// objects, and read back from the mesh cache as a later run does.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/offscreen_window.h"
#include "engine/assets/lwobject.h"
#include "engine/assets/mesh.h"
#include "engine/assets/meshload.h"
#include "engine/core/datacache.h"
#include "engine/core/filesys.h"
#include "renderlib/driver/d3d8/d3d8device.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/imageformat.h"
#include "renderlib/tool/bmp/bmp.h"
#include "renderlib/tool/png/png.h"
#include "renderlib/world/world.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kModels[] = {"Tracks\\Test\\Track.lwo", "Tracks\\Test\\Crate.lwo", "Tracks\\Test\\Cone.lwo",
                                   "Tracks\\Test\\T_Glass.lwo"};

struct AssetBench : OffscreenWindow {
    AssetBench() : OffscreenWindow("EngineAssetBenchClass", 64, 64) {
        EngineSetDriver(D3D8GetDevice, D3D8RasterPluginAttach);
        const EngineOpenParams params{window};
        started = EngineInit(nullptr, 0, 0x300000) && WorldLibraryAttach() && EngineOpen(&params) && EngineStart();
        if (!started) return;
        ImageRegisterFormat("bmp", BMPImageRead, BMPImageWrite);
        ImageRegisterFormat("png", PNGImageRead, PNGImageWrite);
        folder = fs::temp_directory_path() / "orx-bench-assets";
        fs::remove_all(folder);
        fs::create_directories(folder / "Data/Tracks/Test");
        fs::copy(fs::path(ORX_BINARY_DIR) / "game/Data/Tracks/Test", folder / "Data/Tracks/Test",
                 fs::copy_options::recursive);
        previous = fs::current_path();
        fs::current_path(folder);
        Fs_Init();
        Cache_Init(6);
        LwoObject_Init();
        Mesh_Init();
    }
    ~AssetBench() {
        if (!started) return;
        Mesh_Shutdown();
        Fs_Shutdown();
        fs::current_path(previous);
        fs::remove_all(folder);
        EngineStop();
        EngineClose();
        EngineTerm();
        EngineSetDriver(nullptr, nullptr);
    }
    // Loads and frees every model; uncached: converted from the objects.
    void LoadAll(u32 flags) {
        for (const char* model : kModels) Mesh_Destroy(Mesh_Load(model, flags));
    }
    fs::path folder, previous;
    bool started = false;
};

void BM_LoadFromObjects(benchmark::State& state) {
    AssetBench bench;
    if (!bench.started) return state.SkipWithError("no device");
    for (auto _ : state) {
        // A first run: no cache files yet.
        state.PauseTiming();
        fs::remove_all("Data/Cache");
        Cache_Init(6);
        state.ResumeTiming();
        bench.LoadAll(MESH_LOAD_UNCACHED);
    }
}
BENCHMARK(BM_LoadFromObjects)->Unit(benchmark::kMillisecond);

void BM_LoadFromTheMeshCache(benchmark::State& state) {
    AssetBench bench;
    if (!bench.started) return state.SkipWithError("no device");
    bench.LoadAll(0);  // writes the cache files
    for (auto _ : state) bench.LoadAll(0);
}
BENCHMARK(BM_LoadFromTheMeshCache)->Unit(benchmark::kMillisecond);

}  // namespace
