// Skin weight lists, their "bwl" cache file and the skin built from them.
#include "engine/assets/skinweights.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/assets/mesh_internal.h"
#include "engine/core/blockpool.h"
#include "engine/core/datacache.h"
#include "engine/core/filesys.h"
#include "engine/core/fsstream.h"
#include "engine/core/memory.h"
#include "engine/objects/framenode.h"
#include "engine/objects/matrix.h"
#include "os/win32/file.h"
#include "renderlib/plugin/hanim/hanim.h"
#include "renderlib/plugin/skin2/skin.h"
#include "renderlib/src/engine.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"

namespace {

constexpr u32 kPathCapacity = 260;
constexpr u32 kMaxBlend = 4;
// The lists may not outgrow what the allocator takes in one block.
constexpr u64 kMaxListBytes = 0x7FFFFFF0u;

BlockPool* g_pool = nullptr;

template <typename T>
T* AllocZeroed(u64 count, u32 alignment = 16) {
    // The product is formed in 64 bits and checked before it is narrowed to u32, so a huge table
    // fails instead of wrapping to a small size. A count of zero also gives null, which callers
    // treat like a failed allocation.
    const u64 bytes = count * sizeof(T);
    if (count == 0 || bytes > kMaxListBytes) return nullptr;
    return static_cast<T*>(Mem_CallocAligned(static_cast<u32>(bytes), alignment));
}

// Takes the pointer by reference and clears it, because the other functions here read a null array
// as "not present".
template <typename T>
void FreeArray(T*& array) {
    Mem_FreeAligned(array);
    array = nullptr;
}

u32 GeometryVertexCount(const Mesh* mesh) {
    const Geometry* geometry = mesh && mesh->atomic ? AtomicGetGeometry(mesh->atomic) : nullptr;
    return geometry ? static_cast<u32>(geometry->numVertices) : 0;
}

// Skins and hierarchies exist only when both plug-ins were attached.
bool SkinningAvailable() {
    return GeometryGetPluginOffset(SkinPluginId) >= 0 && EngineGetPluginOffset(HAnimPluginId) >= 0;
}

// The lists are one flat table with a row of boneCount entries for each vertex. With 20 bones,
// vertex 3 starts at entry 60.
SkinWeightEntry* ListOf(const SkinWeights* weights, u32 vertex) {
    return weights->vertexLists + u64{vertex} * weights->boneCount;
}

bool CachePath(char (&out)[kPathCapacity], const char* objectName, const char* extension) {
    char logical[kPathCapacity];
    // snprintf returns the length it needed, so a result of the buffer size or more means the name
    // was cut. Such a name is refused, since a cut one could lead to another object's cache file.
    if (std::snprintf(logical, sizeof logical, "%s.lwo", objectName) >= static_cast<int>(sizeof logical)) return false;
    return Cache_MakePath(out, sizeof out, logical, 0, "%s", extension) != 0;
}

// Takes the first three columns of each row and drops the fourth. The fields are written directly,
// so the matrix has to be marked as changed afterwards.
void CopyRows(Matrix* out, const Matrix4* m) {
    out->right = Vector3{m->m[0][0], m->m[0][1], m->m[0][2]};
    out->up = Vector3{m->m[1][0], m->m[1][1], m->m[1][2]};
    out->at = Vector3{m->m[2][0], m->m[2][1], m->m[2][2]};
    out->pos = Vector3{m->m[3][0], m->m[3][1], m->m[3][2]};
    MatrixMarkChanged(out);
}

// The four heaviest entries of a vertex normalised, and their bones packed a
// byte each. A vertex with fewer bones is padded with weight 0 on bone 0; one
// whose weights add up to nothing hangs wholly on its first bone.
void BlendOf(const SkinWeightEntry* list, u32 boneCount, f32* weights, u32* packed) {
    // Reads only the front of the list, so SkinWeights_Sort must have run before or heavier bones
    // further back are lost.
    const u32 used = std::min(boneCount, kMaxBlend);
    f32 sum = 0.0f;
    for (u32 k = 0; k < used; ++k) sum += list[k].weight;
    *packed = 0;
    for (u32 k = 0; k < kMaxBlend; ++k) {
        weights[k] = 0.0f;
        if (k >= used) continue;
        // Dividing by the sum of the kept entries makes up for the bones left out. Kept weights
        // 0.4, 0.2, 0.1 and 0.1 add up to 0.8 and become 0.5, 0.25, 0.125 and 0.125. Their bones
        // 3, 7, 0 and 1 pack to 0x01000703, the heaviest in the lowest byte.
        weights[k] = sum > 0.0f ? list[k].weight / sum : (k == 0 ? 1.0f : 0.0f);
        *packed |= (list[k].bone & 0xFF) << (8 * k);
    }
}

}  // namespace

void SkinWeights_Init() {
    if (g_pool) return;
    g_pool = BlockPool_Create(sizeof(SkinWeights), 8);
    if (g_pool) BlockPool_SetCapacity(g_pool, SKINWEIGHTS_CAPACITY);
}

void SkinWeights_Shutdown() {
    if (g_pool) BlockPool_Release(g_pool);
    g_pool = nullptr;
}

// Returns the set the mesh already has, whatever its boneCount, and creates one only when there is
// none. A boneCount of 0 therefore just asks for the existing set. Only the count and the bone
// matrices are filled in here; the later null tests on the other arrays rely on the pool handing
// out zeroed blocks.
SkinWeights* SkinWeights_Get(FrameNode* sceneObject, u32 boneCount) {
    Mesh* mesh = sceneObject ? FrameNode_GetMesh(sceneObject) : nullptr;
    if (!mesh) return nullptr;
    if (mesh->boneSet || !g_pool || boneCount == 0) return mesh->boneSet;
    auto* weights = static_cast<SkinWeights*>(BlockPool_Alloc(g_pool));
    if (!weights) return nullptr;
    weights->boneCount = boneCount;
    weights->boneMatrices = AllocZeroed<Matrix>(boneCount);
    if (!weights->boneMatrices) {
        BlockPool_Free(g_pool, weights);
        return nullptr;
    }
    mesh->boneSet = weights;
    return weights;
}

// Makes a set for another instance of the same skinned object. It copies the slot map but leaves
// the frames empty, to be filled through SkinWeights_BindSlot, and gets a hierarchy of its own so
// that each instance has its own bone matrices. Vertex lists, flags and inverse matrices are not
// copied, since they only serve to build the skin. An array that could not be allocated stays
// null, and the binding and update functions test for that.
SkinWeights* SkinWeights_Clone(SkinWeights* source) {
    if (!source || !g_pool) return nullptr;
    auto* clone = static_cast<SkinWeights*>(BlockPool_Alloc(g_pool));
    if (!clone) return nullptr;
    clone->boneCount = source->boneCount;
    clone->vertexCount = source->vertexCount;
    clone->nextSlot = source->nextSlot;
    if (source->slotOfBone && (clone->slotOfBone = AllocZeroed<u32>(source->boneCount)))
        std::memcpy(clone->slotOfBone, source->slotOfBone, source->boneCount * sizeof(u32));
    clone->slotFrames = AllocZeroed<FrameNode*>(source->boneCount);
    if (source->hierarchy && SkinningAvailable())
        clone->hierarchy = HAnimHierarchyCreateFromHierarchy(source->hierarchy, source->hierarchy->flags, 0);
    return clone;
}

// Has to run before SkinWeights_Shutdown, because the block goes back to g_pool.
void SkinWeights_Free(Mesh* mesh) {
    if (!mesh || !mesh->boneSet) return;
    SkinWeights* weights = mesh->boneSet;
    if (weights->hierarchy && SkinningAvailable()) {
        // The atomic is detached first, or it would keep pointing at a destroyed hierarchy. One
        // that uses a different hierarchy is left alone.
        if (mesh->atomic && SkinAtomicGetHAnimHierarchy(mesh->atomic) == weights->hierarchy)
            SkinAtomicSetHAnimHierarchy(mesh->atomic, nullptr);
        HAnimHierarchyDestroy(weights->hierarchy);
    }
    FreeArray(weights->boneMatrices);
    FreeArray(weights->vertexLists);
    FreeArray(weights->slotOfBone);
    FreeArray(weights->slotFlags);
    FreeArray(weights->slotFrames);
    BlockPool_Free(g_pool, weights);
    mesh->boneSet = nullptr;
}

// Throws away the old lists and sizes new ones by the geometry's current vertex count. That count
// is stored even when the allocation fails, so readers must test vertexLists before trusting it. A
// mesh without geometry has no vertices and gives 0.
u32 SkinWeights_AllocLists(SkinWeights* weights, Mesh* mesh, u32) {
    if (!weights) return 0;
    FreeArray(weights->vertexLists);
    weights->vertexCount = GeometryVertexCount(mesh);
    weights->vertexLists = AllocZeroed<SkinWeightEntry>(u64{weights->vertexCount} * weights->boneCount);
    return weights->vertexLists != nullptr;
}

// Uses the bone number as the position in the row, which holds only until SkinWeights_Sort
// reorders the rows.
f32 SkinWeights_GetWeight(const SkinWeights* weights, u32 vertex, u32 bone) {
    if (!weights || !weights->vertexLists || vertex >= weights->vertexCount || bone >= weights->boneCount) return 0.0f;
    return ListOf(weights, vertex)[bone].weight;
}

void SkinWeights_SetWeight(SkinWeights* weights, u32 vertex, u32 bone, f32 w) {
    if (!weights || !weights->vertexLists || vertex >= weights->vertexCount || bone >= weights->boneCount) return;
    SkinWeightEntry& entry = ListOf(weights, vertex)[bone];
    entry.weight = w;
    // The row starts zeroed, so every entry names bone 0 until it is set. The number is stored
    // with the weight because sorting and slot numbering later separate it from the position.
    entry.bone = bone;
}

void SkinWeights_Sort(SkinWeights* weights) {
    if (!weights || !weights->vertexLists) return;
    for (u32 v = 0; v < weights->vertexCount; ++v) {
        SkinWeightEntry* list = ListOf(weights, v);
        // The stable sort keeps equal weights in their earlier order, so the choice of the four
        // kept bones is repeatable. Weights 0.2, 0.5 and 0.2 on bones 0, 1 and 2 come out as bones
        // 1, 0 and 2.
        std::stable_sort(list, list + weights->boneCount,
                         [](const SkinWeightEntry& a, const SkinWeightEntry& b) { return a.weight > b.weight; });
    }
}

// The file holds the vertex and bone counts, then three words per entry: the assigned mark, the
// bits of the weight and the bone. It is written under a temporary name and published only after
// every write succeeded, so a broken write does not replace a good cache file.
u32 SkinWeights_WriteCache(const SkinWeights* weights, const char* objectName) {
    if (!weights || !weights->vertexLists || !objectName) return 0;
    char path[kPathCapacity], temporary[kPathCapacity];
    if (!CachePath(path, objectName, "bwl") || !CachePath(temporary, objectName, "bwl~")) return 0;
    Stream* stream = Fs_OpenStream(temporary, "w");
    if (!stream) return 0;
    const u32 counts[2] = {weights->vertexCount, weights->boneCount};
    bool ok = Fs_WriteInt32Array(stream, counts, 2) != 0;
    const u64 entries = u64{weights->vertexCount} * weights->boneCount;
    for (u64 i = 0; ok && i < entries; ++i) {
        const SkinWeightEntry& e = weights->vertexLists[i];
        const u32 words[3] = {e.assigned, std::bit_cast<u32>(e.weight), e.bone};
        ok = Fs_WriteInt32Array(stream, words, 3) != 0;
    }
    // The stream is closed before the file is published or deleted, since Windows normally refuses
    // to delete a file that is still open.
    Fs_CloseStream(stream);
    if (ok) Mesh_PublishCacheFile(temporary, path);
    else DeleteFileA(Fs_ResolvePath(temporary, 0));
    return ok ? 1 : 0;
}

u32 SkinWeights_ReadCache(SkinWeights* weights, Mesh* mesh, const char* objectName) {
    if (!weights || !objectName) return 0;
    char path[kPathCapacity];
    if (!CachePath(path, objectName, "bwl")) return 0;
    Stream* stream = Fs_OpenStream(path, "r");
    if (!stream) return 0;
    u32 counts[2] = {0, 0};
    // A file written for another mesh or skeleton would be read with the
    // wrong stride: it is stale, and the weights are computed again.
    bool ok = Fs_ReadInt32Array(stream, counts, 2) && counts[0] == GeometryVertexCount(mesh) &&
              counts[1] == weights->boneCount && SkinWeights_AllocLists(weights, mesh, 0);
    const u64 entries = u64{weights->vertexCount} * weights->boneCount;
    for (u64 i = 0; ok && i < entries; ++i) {
        u32 words[3];
        ok = Fs_ReadInt32Array(stream, words, 3) != 0;
        weights->vertexLists[i] = SkinWeightEntry{words[0], std::bit_cast<f32>(words[1]), words[2]};
        // The bone must lie inside the skeleton, because it is later used as a bone number in the
        // skin. One bad entry rejects the whole file.
        ok = ok && words[2] < weights->boneCount;
    }
    Fs_CloseStream(stream);
    // The caller gets a full table or none. Lists held before the call are dropped too when the
    // header does not match.
    if (!ok) FreeArray(weights->vertexLists);
    return ok ? 1 : 0;
}

// Gives the bone the next free slot and moves its data over to that number. Slots follow the order
// of the calls, which becomes the node order of the hierarchy made in SkinWeights_BuildSkin. The
// vertex lists must be filled before this, since weights set afterwards keep their old bone
// numbers.
void SkinWeights_AddBone(SkinWeights* weights, u32 bone, FrameNode* frame, const Matrix4* matrix, u32 hasChild,
                         u32 hasSibling) {
    if (!weights || bone >= weights->boneCount || weights->nextSlot >= weights->boneCount) return;
    if (!weights->slotOfBone) {
        weights->slotOfBone = AllocZeroed<u32>(weights->boneCount);
        weights->slotFlags = AllocZeroed<u32>(weights->boneCount);
        weights->slotFrames = AllocZeroed<FrameNode*>(weights->boneCount);
        // If one array is missing, all three are released. Otherwise the next call would find
        // slotOfBone set and skip the allocation.
        if (!weights->slotOfBone || !weights->slotFlags || !weights->slotFrames) {
            FreeArray(weights->slotOfBone);
            FreeArray(weights->slotFlags);
            FreeArray(weights->slotFrames);
            return;
        }
    }
    const u32 slot = weights->nextSlot++;
    weights->slotOfBone[bone] = slot;
    if (weights->boneMatrices && matrix) CopyRows(&weights->boneMatrices[slot], matrix);
    weights->slotFrames[slot] = frame;
    const u64 entries = weights->vertexLists ? u64{weights->vertexCount} * weights->boneCount : 0;
    for (u64 i = 0; i < entries; ++i) {
        SkinWeightEntry& e = weights->vertexLists[i];
        // The assigned mark keeps an entry from being renumbered twice. If bone 5 is added first,
        // its entries become slot 0; when bone 0 is added next as slot 1, those entries also read
        // 0 and would be moved along without the mark.
        if (e.bone == bone && !e.assigned) {
            e.bone = slot;
            e.assigned = 1;
        }
    }
    weights->slotFlags[slot] = (hasChild ? 0u : static_cast<u32>(SKINSLOT_POP_PARENT)) | (hasSibling ? 0u : static_cast<u32>(SKINSLOT_PUSH_PARENT));
}

// Runs after the lists are sorted and every bone is added. When a condition fails, no skin is
// made, but the working arrays are still freed. A second call builds nothing, since slotFlags is
// gone by then.
void SkinWeights_BuildSkin(SkinWeights* weights, Mesh* mesh) {
    if (!weights || !mesh) return;
    Geometry* geometry = mesh->atomic ? AtomicGetGeometry(mesh->atomic) : nullptr;
    if (weights->vertexLists && weights->slotFlags && geometry && weights->boneCount <= SkinMaxBones &&
        SkinningAvailable()) {
        f32* blend = AllocZeroed<f32>(u64{weights->vertexCount} * kMaxBlend);
        u32* packed = AllocZeroed<u32>(weights->vertexCount);
        weights->slotFlags[0] &= ~u32{SKINSLOT_PUSH_PARENT};  // the root pushes no parent matrix
        // A geometry that already has a skin keeps it, and only a missing hierarchy is made for
        // this set.
        Skin* skin = SkinGeometryGetSkin(geometry);
        if (!skin && blend && packed) {
            for (u32 v = 0; v < weights->vertexCount; ++v)
                BlendOf(ListOf(weights, v), weights->boneCount, blend + kMaxBlend * v, packed + v);
            skin = SkinCreate(static_cast<i32>(weights->vertexCount), static_cast<i32>(weights->boneCount), blend,
                              packed, weights->boneMatrices);
        }
        if (skin && !weights->hierarchy) {
            std::vector<i32> flags(weights->slotFlags, weights->slotFlags + weights->boneCount);
            weights->hierarchy = HAnimHierarchyCreate(static_cast<i32>(weights->boneCount), flags.data(), nullptr, 0, 0);
        }
        if (skin) {
            SkinGeometrySetSkin(geometry, skin);
            SkinAtomicSetType(mesh->atomic, SkinTypeGeneric);
        }
        // Freeing these here, and boneMatrices below, relies on SkinCreate having taken its own
        // copies.
        Mem_FreeAligned(blend);
        Mem_FreeAligned(packed);
    }
    // The slot map stays: other instances bind their own bone frames by it.
    FreeArray(weights->vertexLists);
    FreeArray(weights->slotFlags);
    FreeArray(weights->boneMatrices);
}

// Callers number bones as they did for SkinWeights_AddBone, and the map turns that into the slot.
// Bind only bones that were added there: the map starts zeroed, so an unknown bone would land on
// slot 0.
void SkinWeights_BindSlot(SkinWeights* weights, u32 bone, FrameNode* frame) {
    if (!weights || !weights->slotOfBone || !weights->slotFrames || bone >= weights->boneCount) return;
    weights->slotFrames[weights->slotOfBone[bone]] = frame;
}

// Copies the current world matrices of the bone frames into the hierarchy, so it has to run again
// after the frames move.
void SkinWeights_UpdateBones(Mesh* mesh) {
    SkinWeights* weights = mesh ? mesh->boneSet : nullptr;
    if (!weights || !mesh->atomic || !weights->hierarchy || !weights->slotFrames) return;
    SkinAtomicSetHAnimHierarchy(mesh->atomic, weights->hierarchy);
    Matrix* matrices = HAnimHierarchyGetMatrixArray(weights->hierarchy);
    // The frames have boneCount elements and the matrices numNodes, so the smaller count keeps
    // both within bounds.
    const u32 count = std::min<u32>(weights->boneCount, static_cast<u32>(weights->hierarchy->numNodes));
    for (u32 slot = 0; matrices && slot < count; ++slot) {
        // A slot with no frame bound stays at identity instead of keeping an old matrix.
        MatrixSetIdentity(&matrices[slot]);
        if (weights->slotFrames[slot]) FrameNode_GetWorldRenderMatrix(weights->slotFrames[slot], &matrices[slot]);
        MatrixMarkChanged(&matrices[slot]);
    }
}
