/*
 * Keeps the skin plug-in's shared state and the life of its skins. Attaching reserves a pointer in
 * each geometry for its skin and one in each atomic for its hierarchy; both offsets are -1 until
 * then, so the accessors work only afterwards. The first engine open creates the skin free list,
 * the palette and the pipeline, and the last close releases them. Skins come from that free list
 * with one separate block for their arrays, so they must be destroyed before the last close.
 */
#include "renderlib/plugin/skin2/skin.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "renderlib/plugin/skin2/skinplugin.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"

namespace {

constexpr i32 SkinsPerBlock = 20;
constexpr std::uintptr_t Alignment = 16;

// One record for the whole process, counted by openInstances; paletteAllocation is the pointer to
// free, palette the aligned address inside it.
struct SkinModule {
    i32 openInstances;
    Pipeline* pipeline;
    FreeList* skins;
    void* paletteAllocation;
    Matrix* palette;
};

SkinModule module;
i32 geometryOffset = -1;
i32 atomicOffset = -1;

template <typename T>
T Align(T pointer) {
    // Rounds up to the next multiple of 16 and leaves an aligned address alone: 0x1009 becomes
    // 0x1010, and 0x1010 stays.
    return reinterpret_cast<T>((reinterpret_cast<std::uintptr_t>(pointer) + Alignment - 1) & ~(Alignment - 1));
}

void* Close(void* instance, i32, i32) {
    // Only the last close releases anything. Each part is tested first because Open also comes
    // here when it could make only some of them.
    if (--module.openInstances > 0) return instance;
    if (module.pipeline) SkinPipelineDestroy(module.pipeline);
    if (module.skins) FreeListDestroy(module.skins);
    if (module.paletteAllocation) engineInstance->memoryFuncs.free(module.paletteAllocation);
    module = SkinModule{};
    return instance;
}

void* Open(void* instance, i32, i32) {
    if (module.openInstances++ > 0) return instance;
    module.skins = FreeListCreateAndPreallocate(static_cast<i32>(sizeof(Skin)), SkinsPerBlock, alignof(Skin), 1, nullptr);
    // The 15 spare bytes leave room to move the start up to a 16-byte boundary without losing the
    // last matrix.
    const std::size_t paletteBytes = SkinMaxBones * sizeof(Matrix) + Alignment - 1;
    module.paletteAllocation = engineInstance->memoryFuncs.alloc(paletteBytes);
    if (module.paletteAllocation) {
        std::memset(module.paletteAllocation, 0, paletteBytes);
        module.palette = Align(static_cast<Matrix*>(module.paletteAllocation));
    }
    module.pipeline = SkinPipelineCreate();
    if (module.skins && module.palette && module.pipeline) return instance;
    // The count is 1 at this point, so Close takes it to 0, frees whatever was made and leaves the
    // module ready for another try.
    Close(instance, 0, 0);
    return nullptr;
}

Skin*& GeometrySkin(void* geometry, i32 offset) { return *reinterpret_cast<Skin**>(static_cast<u8*>(geometry) + offset); }

HAnimHierarchy*& AtomicHierarchy(void* atomic, i32 offset) {
    return *reinterpret_cast<HAnimHierarchy**>(static_cast<u8*>(atomic) + offset);
}

void* ConstructGeometry(void* geometry, i32 offset, i32) {
    GeometrySkin(geometry, offset) = nullptr;
    return geometry;
}

// Destroys the skin attached at that moment. A skin that must outlive the geometry has to be
// detached first by setting a null skin.
void* DestructGeometry(void* geometry, i32 offset, i32) {
    Skin*& skin = GeometrySkin(geometry, offset);
    if (skin) SkinDestroy(skin);
    skin = nullptr;
    return geometry;
}

// Serves as both constructor and destructor: the atomic only points at the hierarchy and does not
// own it.
void* ClearAtomic(void* atomic, i32 offset, i32) {
    AtomicHierarchy(atomic, offset) = nullptr;
    return atomic;
}

void* CopyAtomic(void* destination, const void* source, i32 offset, i32) {
    // The copy points at the same hierarchy, so both atomics follow the same bones until one is
    // given another.
    AtomicHierarchy(destination, offset) = AtomicHierarchy(const_cast<void*>(source), offset);
    return destination;
}

// After an atomic is read: the skin pipeline when its geometry has a skin.
i32 AtomicAlways(void* object, i32, i32) {
    auto* atomic = static_cast<Atomic*>(object);
    if (atomic->geometry && SkinGeometryGetSkin(atomic->geometry)) SkinAtomicSetType(atomic, SkinTypeGeneric);
    return 1;
}

i32 AtomicRights(void* atomic, i32, i32, u32 type) {
    SkinAtomicSetType(static_cast<Atomic*>(atomic), static_cast<i32>(type));
    return 1;
}

// Atomics carry no skin data of their own any more: nothing is written.
Stream* AtomicWriteNothing(Stream* stream, i32, const void*, i32, i32) { return stream; }
i32 AtomicNoSize(const void*, i32, i32) { return 0; }

}  // namespace

i32 SkinGeometryOffset() { return geometryOffset; }
Matrix* SkinGetMatrixPalette() { return module.palette; }

// Stops at the first registration that fails and returns 0; those already made are not undone
// here.
i32 SkinPluginAttach() {
    if (EngineRegisterPlugin(0, SkinPluginId, Open, Close) < 0) return 0;
    atomicOffset = AtomicRegisterPlugin(static_cast<i32>(sizeof(HAnimHierarchy*)), SkinPluginId, ClearAtomic,
                                        ClearAtomic, CopyAtomic);
    if (atomicOffset < 0 || AtomicRegisterPluginStream(SkinPluginId, SkinAtomicStreamRead, AtomicWriteNothing,
                                                       AtomicNoSize) < 0 ||
        AtomicSetStreamAlwaysCallBack(SkinPluginId, AtomicAlways) < 0 ||
        AtomicSetStreamRightsCallBack(SkinPluginId, AtomicRights) < 0)
        return 0;
    geometryOffset = GeometryRegisterPlugin(static_cast<i32>(sizeof(Skin*)), SkinPluginId, ConstructGeometry,
                                            DestructGeometry, nullptr);
    if (geometryOffset < 0) return 0;
    return GeometryRegisterPluginStream(SkinPluginId, SkinGeometryStreamRead, SkinGeometryStreamWrite,
                                        SkinGeometryStreamGetSize) < 0
               ? 0
               : 1;
}

// Makes one block hold the used bones, the matrices, the indices and the weights, in that order.
// The counts fix the layout, so numBones and numVertices must not change afterwards, while
// numUsedBones may shrink.
Skin* SkinAllocate(i32 numVertices, i32 numBones, i32 numUsedBones) {
    if (!module.skins || numVertices < 0 || numBones < 0 || numBones > SkinMaxBones || numUsedBones < 0 ||
        numUsedBones > SkinMaxBones)
        return nullptr;
    auto* skin = static_cast<Skin*>(engineInstance->freeListAlloc(module.skins));
    if (!skin) return nullptr;
    *skin = Skin{};
    skin->numVertices = numVertices;
    skin->numBones = numBones;
    skin->numUsedBones = numUsedBones;
    skin->maxWeights = 1;
    const std::size_t vertices = static_cast<std::size_t>(numVertices);
    // Each vertex takes 20 bytes, 4 for the indices and 16 for the weights. The last 15 bytes
    // cover the padding before the matrices: with 5 used bones in a block that starts on a
    // boundary, the matrices begin at byte 16 and use 11 of them.
    const std::size_t bytes = static_cast<std::size_t>(numBones) * sizeof(Matrix) + vertices * (sizeof(u32) + 4 * sizeof(f32)) +
                              static_cast<std::size_t>(numUsedBones) + Alignment - 1;
    skin->block = engineInstance->memoryFuncs.alloc(bytes);
    if (!skin->block) {
        // The record goes back to the free list, or it would be lost with the failed block.
        engineInstance->freeListFree(module.skins, skin);
        ErrorReport(CoreModuleId, ErrOutOfMemory, bytes);
        return nullptr;
    }
    std::memset(skin->block, 0, bytes);
    skin->usedBones = static_cast<u8*>(skin->block);
    skin->inverseMatrices = Align(reinterpret_cast<Matrix*>(skin->usedBones + numUsedBones));
    skin->boneIndices = reinterpret_cast<u32*>(skin->inverseMatrices + numBones);
    skin->weights = reinterpret_cast<f32*>(skin->boneIndices + vertices);
    return skin;
}

void SkinCountWeightsAndBones(i32 numVertices, const f32* weights, const u32* indices, i32* maxWeights,
                              u8* usedBones, i32* numUsedBones) {
    // The count carries over from vertex to vertex, so only slots beyond the largest so far are
    // tested, and the search ends at 4. Weights of 0.5, 0.5, 0, 0 raise it from 1 to 2.
    i32 maximum = 1;
    for (i32 v = 0; v < numVertices && maximum < 4; ++v)
        while (maximum < 4 && weights[4 * v + maximum] != 0.0f) ++maximum;
    *maxWeights = maximum;
    bool used[SkinMaxBones] = {};
    *numUsedBones = 0;
    // Lists bones in order of first use; SkinSortWeights puts them in ascending order later. The
    // caller's array needs room for each distinct bone, at most 256 as an index is one byte.
    for (i32 v = 0; v < numVertices; ++v)
        for (i32 k = 0; k < maximum; ++k) {
            if (weights[4 * v + k] == 0.0f) continue;
            const u8 bone = static_cast<u8>(indices[v] >> (8 * k));
            if (used[bone]) continue;
            used[bone] = true;
            usedBones[(*numUsedBones)++] = bone;
        }
}

void SkinSortWeights(Skin* skin) {
    for (i32 v = 0; v < skin->numVertices; ++v) {
        f32* w = &skin->weights[4 * v];
        // A vertex wholly on its first slot is already in order.
        if (w[0] >= 1.0f) continue;
        u8 bones[4];
        for (i32 k = 0; k < 4; ++k) bones[k] = static_cast<u8>(skin->boneIndices[v] >> (8 * k));
        // Only a weight strictly greater than the one before it moves up: a NaN
        // weight compares false either way and stays where it is, so the passes
        // end (a swap-on-not-greater-or-equal would swap a NaN back and forth
        // for ever).
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (i32 k = 0; k < 3; ++k) {
                // Weight and bone move together. Weights 0.2, 0.5, 0.3, 0 with bones 7, 4, 9, 0
                // end as 0.5, 0.3, 0.2, 0 with bones 4, 9, 7, 0, packed below as 0x00070904.
                if (!(w[k + 1] > w[k])) continue;
                std::swap(w[k], w[k + 1]);
                std::swap(bones[k], bones[k + 1]);
                swapped = true;
            }
        }
        skin->boneIndices[v] = u32{bones[0]} | u32{bones[1]} << 8 | u32{bones[2]} << 16 | u32{bones[3]} << 24;
    }
    std::sort(skin->usedBones, skin->usedBones + skin->numUsedBones);
}

Skin* SkinCreate(i32 numVertices, i32 numBones, const f32* vertexWeights, const u32* vertexBoneIndices,
                 const Matrix* inverseBoneMatrices) {
    if (numVertices < 0 || numBones < 0 || numBones > SkinMaxBones) return nullptr;
    i32 maxWeights = 1;
    // Counted into a local array first, because SkinAllocate must know the number of used bones to
    // lay out the block.
    u8 usedBones[SkinMaxBones];
    i32 numUsedBones = 0;
    if (vertexWeights && vertexBoneIndices)
        SkinCountWeightsAndBones(numVertices, vertexWeights, vertexBoneIndices, &maxWeights, usedBones, &numUsedBones);
    Skin* skin = SkinAllocate(numVertices, numBones, numUsedBones);
    if (!skin) return nullptr;
    skin->maxWeights = maxWeights;
    const std::size_t vertices = static_cast<std::size_t>(numVertices);
    std::memcpy(skin->usedBones, usedBones, static_cast<std::size_t>(numUsedBones));
    if (inverseBoneMatrices) std::memcpy(skin->inverseMatrices, inverseBoneMatrices, sizeof(Matrix) * numBones);
    if (vertexBoneIndices) std::memcpy(skin->boneIndices, vertexBoneIndices, sizeof(u32) * vertices);
    if (vertexWeights) std::memcpy(skin->weights, vertexWeights, 4 * sizeof(f32) * vertices);
    return skin;
}

// Needs a non-null skin. The split data has its own block, freed apart from the main one. A
// geometry still pointing at the skin is not told.
i32 SkinDestroy(Skin* skin) {
    if (skin->split.block) engineInstance->memoryFuncs.free(skin->split.block);
    if (skin->block) engineInstance->memoryFuncs.free(skin->block);
    engineInstance->freeListFree(module.skins, skin);
    return 1;
}

Geometry* SkinGeometrySetSkin(Geometry* geometry, Skin* skin) {
    Skin*& current = GeometrySkin(geometry, geometryOffset);
    // Setting the same skin again skips the sort. Otherwise the sort changes the skin in place, so
    // anything else that holds it sees the new order too.
    if (current == skin) return geometry;
    current = skin;
    if (skin) SkinSortWeights(skin);
    return geometry;
}

Skin* SkinGeometryGetSkin(const Geometry* geometry) {
    return GeometrySkin(const_cast<Geometry*>(geometry), geometryOffset);
}

Atomic* SkinAtomicSetHAnimHierarchy(Atomic* atomic, HAnimHierarchy* hierarchy) {
    AtomicHierarchy(atomic, atomicOffset) = hierarchy;
    return atomic;
}

HAnimHierarchy* SkinAtomicGetHAnimHierarchy(const Atomic* atomic) {
    return AtomicHierarchy(const_cast<Atomic*>(atomic), atomicOffset);
}

// Every type draws through the one skin pipeline.
Atomic* SkinAtomicSetType(Atomic* atomic, i32) { return AtomicSetPipeline(atomic, module.pipeline); }
