// Skin weight lists ("bwl" files in the data cache) from arbitrary bytes,
// read for a three-bone skin of the sample box: reading refuses a file of
// other counts, a short one or one naming a bone the skin lacks, or gives
// lists whose every entry can be read and sorted.
#include <cstdint>
#include <filesystem>

#include "engine/assets/lwobject.h"
#include "engine/assets/mesh.h"
#include "engine/assets/meshload.h"
#include "engine/assets/skinweights.h"
#include "engine/objects/framenode.h"
#include "fuzz_folder.h"

namespace {

constexpr u32 kBones = 3;

Mesh* g_mesh;

// The box's weight record. It is written to the cache as the engine writes
// it, before the first input takes its place: that file is this target's
// seed.
SkinWeights* BoxWeights() {
    FrameNode_Init();
    LwoObject_Init();
    Mesh_Init();
    SkinWeights_Init();
    std::filesystem::create_directories("Data/Fuzz");
    std::filesystem::copy_file(ORX_SOURCE_DIR "/fuzz/corpus/lwo/box.lwo", "Data/Fuzz/Box.lwo",
                               std::filesystem::copy_options::overwrite_existing);
    g_mesh = Mesh_Load("Fuzz\\Box", MESH_LOAD_UNCACHED | MESH_LOAD_SKINNED);
    FrameNode* node = g_mesh ? FrameNode_Create(nullptr) : nullptr;
    if (!node) return nullptr;
    FrameNode_SetMesh(node, g_mesh);
    SkinWeights* weights = SkinWeights_Get(node, kBones);
    if (!weights || !SkinWeights_AllocLists(weights, g_mesh, 0)) return nullptr;
    for (u32 v = 0; v < weights->vertexCount; ++v) {
        for (u32 b = 0; b < kBones; ++b) SkinWeights_SetWeight(weights, v, b, static_cast<f32>((v + b) % kBones) / 2.0f);
    }
    SkinWeights_Sort(weights);
    SkinWeights_WriteCache(weights, "Fuzz\\Box");
    return weights;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Fuzz_Start()) return 0;
    static SkinWeights* weights = BoxWeights();
    if (!weights) return 0;
    Fuzz_WriteFile(Fuzz_CacheFile("Fuzz\\Box.lwo", "bwl"), data, size);
    if (!SkinWeights_ReadCache(weights, g_mesh, "Fuzz\\Box")) return 0;
    SkinWeights_Sort(weights);
    for (u32 v = 0; v < weights->vertexCount; ++v) {
        for (u32 b = 0; b < kBones; ++b) SkinWeights_GetWeight(weights, v, b);
    }
    return 0;
}
