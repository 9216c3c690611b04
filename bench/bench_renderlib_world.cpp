/*
 * Times the conversion of a triangle grid into a mesh header, with strips or without. Each
 * iteration builds a new grid and destroys the resulting header while the timer is paused, so the
 * conversion is what gets measured. One material serves the whole run and is destroyed before the
 * engine stops.
 */
#include <benchmark/benchmark.h>

#include "renderlib/src/engine.h"
#include "renderlib/world/material.h"
#include "renderlib/world/mesh.h"
#include "renderlib/world/tristrip.h"
#include "renderlib/world/world.h"
#include "support/started_engine.h"

namespace {

bool StartWorldEngine() { return StartAcceptingEngine(WorldLibraryAttach); }

void StopWorldEngine() { StopAcceptingEngine(); }

// A terrain-like grid of 2 x side x side triangles of one material.
BuildMesh* GridMesh(Material* material, int side) {
    BuildMesh* mesh = BuildMeshCreate(static_cast<u32>(2 * side * side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Each row has side + 1 vertices. With side 100, x 0 and y 1, the corners are a 101, b
            // 102, c 202 and d 203; both triangles share edge b-c and wind the same way.
            const u32 a = static_cast<u32>(y * (side + 1) + x), b = a + 1;
            const u32 c = a + static_cast<u32>(side) + 1, d = c + 1;
            BuildMeshAddTriangle(mesh, material, a, b, c, 0, 0, 0, 0);
            BuildMeshAddTriangle(mesh, material, c, b, d, 0, 0, 0, 0);
        }
    return mesh;
}

// Mesh building for a 20,000-triangle mesh (a 100 x 100 grid), as strips
// (range 1) and as a triangle list (range 0).
void BM_MeshBuild20000Triangles(benchmark::State& state) {
    if (!StartWorldEngine()) {
        state.SkipWithError("engine did not start");
        return;
    }
    Material* material = MaterialCreate();
    const i32 strips = static_cast<i32>(state.range(0));
    u32 indices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BuildMesh* mesh = GridMesh(material, 100);
        state.ResumeTiming();
        MeshHeader* header = MeshBuildConvert(mesh, strips);
        state.PauseTiming();
        // Read before the header is destroyed; the counter reports the last iteration's value.
        indices = header->totalIndicesInMesh;
        MeshHeaderDestroy(header);
        state.ResumeTiming();
    }
    state.counters["indices"] = indices;
    // 20000 is 2 x 100 x 100, so it must change with the side passed to GridMesh.
    state.SetItemsProcessed(state.iterations() * 20000);
    MaterialDestroy(material);
    StopWorldEngine();
}
BENCHMARK(BM_MeshBuild20000Triangles)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
