/*
 * Allocates mesh headers as single blocks and build meshes as free-list objects with a separate
 * triangle array, and translates between mesh kinds and primitive numbers. The module's globals
 * hold the serial counter, both translation tables and the free list, so MeshModuleOpen must
 * succeed before anything is created. Until then the create functions return null and the
 * translations give 0. A build mesh is created, filled one triangle at a time and destroyed before
 * the module closes.
 */
#include "renderlib/world/mesh.h"

#include <cstring>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"

namespace {

constexpr i32 BuildMeshesPerBlock = 50;

MeshHeader emptyMeshHeader{};
FreeList buildMeshFreeListDescriptor;
i32 meshModuleOffset = -1;
i32 meshModuleOpenCount = 0;

// The open count, not the offset, decides whether the globals may be used: the offset is already
// set while opening can still fail.
MeshGlobals* Globals() {
    return meshModuleOpenCount > 0 ? EngineModuleGlobals<MeshGlobals>(meshModuleOffset) : nullptr;
}

}  // namespace

MeshHeader* MeshHeaderGetEmpty() { return &emptyMeshHeader; }

MeshHeader* MeshHeaderCreate(u32 flags, u32 numMeshes, u32 numIndices) {
    MeshGlobals* globals = Globals();
    if (!globals) return nullptr;
    const std::size_t bytes = MeshHeaderBlockSize(numMeshes, numIndices);
    auto* header = static_cast<MeshHeader*>(engineInstance->memoryFuncs.alloc(bytes));
    if (!header) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, bytes);
        return nullptr;
    }
    // Only the header and the mesh entries are cleared. The index area keeps whatever the
    // allocator left there, and the caller has to fill it and point each mesh's indices into it.
    std::memset(header, 0, sizeof(MeshHeader) + numMeshes * sizeof(MeshEntry));
    header->flags = flags;
    // The count is kept in 16 bits, so numMeshes must not exceed 65535; the index area is located
    // from this field.
    header->numMeshes = static_cast<u16>(numMeshes);
    // Instanced data is matched to its header by this number, so a rebuilt header needs a new one.
    header->serialNum = globals->nextSerialNum++;
    header->totalIndicesInMesh = numIndices;
    return header;
}

i32 MeshHeaderDestroy(MeshHeader* header) {
    // The empty header is static storage and must not reach the allocator. Null is accepted, and
    // the result is 1 in every case.
    if (header && header != &emptyMeshHeader) engineInstance->memoryFuncs.free(header);
    return 1;
}

MeshHeader* MeshHeaderForAllMeshes(MeshHeader* header, MeshCallBack callBack, void* data) {
    MeshEntry* meshes = MeshHeaderGetMeshes(header);
    for (u32 i = 0; i < header->numMeshes; ++i)
        if (!callBack(&meshes[i], header, data)) break;
    return header;
}

i32 MeshGetPrimitiveType(u32 meshFlags) {
    const MeshGlobals* globals = Globals();
    const u32 kind = meshFlags & MeshHeaderPrimMask;
    // Flags 0x101 are masked to kind 1, which gives PrimTypeTriStrip. The table ends at 16, and
    // kinds in between that have no entry, such as 3, read as PrimTypeNone.
    return globals && kind <= 16 ? globals->meshFlagsToPrimType[kind] : PrimTypeNone;
}

u32 MeshGetFlagsFromPrimitiveType(i32 primType) {
    const MeshGlobals* globals = Globals();
    // The 0 for an unknown number is also the value of MeshHeaderTriList, so the result alone
    // cannot tell the two apart.
    return globals && primType >= PrimTypeLineList && primType <= PrimTypePointList
               ? globals->primTypeToMeshFlags[primType]
               : 0;
}

BuildMesh* BuildMeshCreate(u32 triangleCapacity) {
    MeshGlobals* globals = Globals();
    if (!globals) return nullptr;
    auto* mesh = static_cast<BuildMesh*>(engineInstance->freeListAlloc(globals->buildMeshFreeList));
    if (!mesh) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, sizeof(BuildMesh));
        return nullptr;
    }
    *mesh = BuildMesh{triangleCapacity, 0, nullptr};
    // A capacity of 0 leaves the array null, and the first added triangle allocates it.
    if (triangleCapacity != 0) {
        const std::size_t bytes = std::size_t{triangleCapacity} * sizeof(BuildMeshTriangle);
        mesh->meshTriangles = static_cast<BuildMeshTriangle*>(engineInstance->memoryFuncs.alloc(bytes));
        if (!mesh->meshTriangles) {
            ErrorReport(CoreModuleId, ErrOutOfMemory, bytes);
            // The mesh goes back to the free list, since the caller gets no pointer with which to
            // release it.
            engineInstance->freeListFree(globals->buildMeshFreeList, mesh);
            return nullptr;
        }
    }
    return mesh;
}

BuildMesh* BuildMeshAddTriangle(BuildMesh* mesh, Material* material, u32 first, u32 second, u32 third,
                                u16 matIndex, u16 textureIndex, u16 rasterIndex, u16 pipelineIndex) {
    if (mesh->numTriangles >= mesh->triangleBufferSize) {
        // Past its capacity the array grows by one triangle: with room for 2, the third makes it 3
        // and the fourth 4. A good estimate at creation saves a realloc per triangle. On failure
        // the mesh keeps its old count.
        const std::size_t bytes = (std::size_t{mesh->numTriangles} + 1) * sizeof(BuildMeshTriangle);
        void* grown = mesh->meshTriangles ? engineInstance->memoryFuncs.realloc(mesh->meshTriangles, bytes)
                                          : engineInstance->memoryFuncs.alloc(bytes);
        if (!grown) {
            ErrorReport(CoreModuleId, ErrOutOfMemory, bytes);
            return nullptr;
        }
        mesh->meshTriangles = static_cast<BuildMeshTriangle*>(grown);
        mesh->triangleBufferSize = mesh->numTriangles + 1;
    }
    // Vertex numbers are stored in 16 bits and must be below 65536. The material pointer is stored
    // without adding a reference, so the material has to outlive the build mesh.
    mesh->meshTriangles[mesh->numTriangles++] =
        BuildMeshTriangle{{static_cast<u16>(first), static_cast<u16>(second), static_cast<u16>(third)},
                          material,
                          matIndex,
                          textureIndex,
                          rasterIndex,
                          pipelineIndex};
    return mesh;
}

i32 BuildMeshDestroy(BuildMesh* mesh) {
    if (mesh->meshTriangles) engineInstance->memoryFuncs.free(mesh->meshTriangles);
    // Globals() is used unchecked here: the module must still be open.
    engineInstance->freeListFree(Globals()->buildMeshFreeList, mesh);
    return 1;
}

void* MeshModuleOpen(void* instance, i32 offset, i32 /*size*/) {
    meshModuleOffset = offset;
    MeshGlobals* globals = EngineModuleGlobals<MeshGlobals>(offset);
    *globals = MeshGlobals{};
    // Counting starts at 1, while the shared empty header has serial number 0.
    globals->nextSerialNum = 1;
    // Both tables were just cleared, so an entry not set below reads as 0.
    globals->meshFlagsToPrimType[MeshHeaderTriList] = PrimTypeTriList;
    globals->meshFlagsToPrimType[MeshHeaderTriStrip] = PrimTypeTriStrip;
    globals->meshFlagsToPrimType[MeshHeaderTriFan] = PrimTypeTriFan;
    globals->meshFlagsToPrimType[MeshHeaderLineList] = PrimTypeLineList;
    globals->meshFlagsToPrimType[MeshHeaderPolyLine] = PrimTypePolyLine;
    globals->meshFlagsToPrimType[MeshHeaderPointList] = PrimTypePointList;
    globals->primTypeToMeshFlags[PrimTypeLineList] = MeshHeaderLineList;
    globals->primTypeToMeshFlags[PrimTypePolyLine] = MeshHeaderPolyLine;
    globals->primTypeToMeshFlags[PrimTypeTriList] = MeshHeaderTriList;
    globals->primTypeToMeshFlags[PrimTypeTriStrip] = MeshHeaderTriStrip;
    globals->primTypeToMeshFlags[PrimTypeTriFan] = MeshHeaderTriFan;
    globals->primTypeToMeshFlags[PrimTypePointList] = MeshHeaderPointList;
    globals->buildMeshFreeList =
        FreeListCreateAndPreallocate(static_cast<i32>(sizeof(BuildMesh)), BuildMeshesPerBlock,
                                     static_cast<i32>(alignof(BuildMesh)), 1, &buildMeshFreeListDescriptor);
    if (!globals->buildMeshFreeList) return nullptr;
    // Counted only once the free list exists; after a failed first open Globals() still gives
    // null.
    ++meshModuleOpenCount;
    return instance;
}

void* MeshModuleClose(void* instance, i32 offset, i32 /*size*/) {
    MeshGlobals* globals = EngineModuleGlobals<MeshGlobals>(offset);
    // Build meshes live in this list's memory, so none may be in use any more.
    FreeListDestroy(globals->buildMeshFreeList);
    globals->buildMeshFreeList = nullptr;
    --meshModuleOpenCount;
    return instance;
}
