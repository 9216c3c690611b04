/*
 * Turns a mesh header into a block of instanced meshes, each with its own index buffer and with
 * vertices supplied by a per-mesh callback. The block is a resource entry, taken from the arena or
 * allocated on its own, and its destroy callback gives the buffers back. It is zeroed before
 * anything can fail, so that a half-built one can be torn down the same way as a finished one.
 * Later refills go through the same callback with the reinstance flag set and keep the index
 * buffers.
 */
#include "renderlib/world/pipe/p2/d3d8/d3d8instance.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8vbpool.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/resource.h"
#include "renderlib/world/mesh.h"

namespace {

using Triangle = std::array<u16, 3>;

// Works on a copy, so the sorted corners serve only as a key and the triangle keeps its winding.
Triangle SortedCorners(Triangle t) {
    std::sort(t.begin(), t.end());
    return t;
}

// Triangles ordered by their corners, smallest first, so that neighbours
// in the list share vertices.
void SortTriangles(u16* indices, u32 numIndices) {
    // Whole triangles only; one or two indices left over at the end stay where they are.
    std::vector<Triangle> triangles(numIndices / 3);
    std::memcpy(triangles.data(), indices, triangles.size() * sizeof(Triangle));
    // Triangles (7,2,5) and (3,2,9) compare as (2,5,7) and (2,3,9), so the second moves ahead with
    // its corners still in the order 3, 2, 9. Equal keys keep their order.
    std::stable_sort(triangles.begin(), triangles.end(),
                     [](const Triangle& a, const Triangle& b) { return SortedCorners(a) < SortedCorners(b); });
    std::memcpy(indices, triangles.data(), triangles.size() * sizeof(Triangle));
}

// The mesh's indices, less its lowest, into an index buffer of its own.
bool FillIndexBuffer(InstancedMesh* mesh, const u16* indices) {
    // If the lock below fails, the buffer stays in the mesh and is released when the entry is
    // destroyed.
    if (!D3D8IndexBufferCreate(mesh->numIndices, &mesh->indexBuffer)) return false;
    BYTE* data = nullptr;
    if (D3D8Failed(mesh->indexBuffer->Lock(0, mesh->numIndices * sizeof(u16), &data, 0))) return false;
    auto* to = reinterpret_cast<u16*>(data);
    // With lowest index 100, index 103 is stored as 3. The vertices must then be laid out from
    // minVertexIndex on, as the per-mesh callback does.
    for (u32 i = 0; i < mesh->numIndices; ++i) to[i] = static_cast<u16>(indices[i] - mesh->minVertexIndex);
    // Only a triangle list whose first triangle avoids relative vertex 0 is sorted. Strips and
    // fans depend on their index order and must not be.
    if (mesh->primType == D3DPT_TRIANGLELIST && mesh->numIndices >= 3 && to[0] && to[1] && to[2])
        SortTriangles(to, mesh->numIndices);
    mesh->indexBuffer->Unlock();
    return true;
}

}  // namespace

D3DPRIMITIVETYPE D3D8PrimitiveOfMeshFlags(u32 meshFlags) {
    switch (meshFlags & MeshHeaderPrimMask) {
    case MeshHeaderTriList: return D3DPT_TRIANGLELIST;
    case MeshHeaderTriStrip: return D3DPT_TRIANGLESTRIP;
    case MeshHeaderTriFan: return D3DPT_TRIANGLEFAN;
    case MeshHeaderLineList: return D3DPT_LINELIST;
    case MeshHeaderPolyLine: return D3DPT_LINESTRIP;
    case MeshHeaderPointList: return D3DPT_POINTLIST;
    // Zero is not a Direct3D primitive type, so it marks an unknown kind.
    default: return static_cast<D3DPRIMITIVETYPE>(0);
    }
}

ResourceEntry* D3D8PersistentEntryAlloc(void* owner, ResourceEntry** ownerRef, std::size_t size,
                                        ResourceEntryDestroyCallBack destroy) {
    // Entry head and data share one allocation, since InstancedData looks for the data right
    // behind the head. The data is not initialised here.
    auto* entry = static_cast<ResourceEntry*>(engineInstance->memoryFuncs.alloc(sizeof(ResourceEntry) + size));
    if (!entry) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, sizeof(ResourceEntry) + size);
        return nullptr;
    }
    // Outside the arena: no list link.
    *entry = ResourceEntry{{nullptr, nullptr}, size, owner, ownerRef, destroy};
    if (ownerRef) *ownerRef = entry;
    return entry;
}

void D3D8InstancedMeshReleaseVertices(InstancedMesh* mesh) {
    if (!mesh->vertexBuffer) return;
    // The pool is told the size as stride times vertex count, so neither may have changed since
    // the space was taken.
    if (mesh->sharedPool)
        D3D8VertexBufferPoolDestroy(mesh->vertexFormat, mesh->stride * mesh->numVertices, mesh->vertexBuffer,
                                    mesh->baseVertex);
    else
        D3D8DynamicVertexBufferDestroy(mesh->vertexBuffer);
    // Makes a second release do nothing.
    mesh->vertexBuffer = nullptr;
}

// Releases the buffers but not the entry's memory. Null buffers are skipped, so it also works on a
// block whose instancing stopped midway.
void D3D8InstancedDataDestroy(ResourceEntry* entry) {
    InstancedMeshHeader* header = InstancedData(entry);
    InstancedMesh* meshes = InstancedMeshes(header);
    for (u16 i = 0; i < header->numMeshes; ++i) {
        if (meshes[i].indexBuffer) meshes[i].indexBuffer->Release();
        meshes[i].indexBuffer = nullptr;
        D3D8InstancedMeshReleaseVertices(&meshes[i]);
    }
}

InstancedMeshHeader* D3D8InstanceMeshHeader(void* object, void* arenaOwner, ResourceEntry** entrySlot,
                                            const MeshHeader* meshHeader, D3D8InstanceMeshCallBack perMesh,
                                            i32 persistent) {
    return D3D8InstanceMeshHeaderWith(object, arenaOwner, entrySlot, meshHeader, perMesh, persistent, 0,
                                      D3D8InstancedDataDestroy);
}

InstancedMeshHeader* D3D8InstanceMeshHeaderWith(void* object, void* arenaOwner, ResourceEntry** entrySlot,
                                                const MeshHeader* meshHeader, D3D8InstanceMeshCallBack perMesh,
                                                i32 persistent, std::size_t extraBytes,
                                                ResourceEntryDestroyCallBack destroy) {
    const std::size_t size =
        sizeof(InstancedMeshHeader) + sizeof(InstancedMesh) * meshHeader->numMeshes + extraBytes;
    // A persistent entry comes from the engine's allocator and stays out of the arena's list.
    ResourceEntry* entry = persistent ? D3D8PersistentEntryAlloc(arenaOwner, entrySlot, size, destroy)
                                      : ResourceEntryAlloc(arenaOwner, entrySlot, size, destroy);
    if (!entry) return nullptr;
    InstancedMeshHeader* header = InstancedData(entry);
    // Must precede the loop: the destroy callback relies on null pointers for meshes not reached
    // yet.
    std::memset(header, 0, size);
    header->serialNum = meshHeader->serialNum;
    header->numMeshes = meshHeader->numMeshes;

    const MeshEntry* sources = MeshHeaderGetMeshes(meshHeader);
    InstancedMesh* meshes = InstancedMeshes(header);
    const bool unindexed = (meshHeader->flags & MeshHeaderUnindexed) != 0;
    const D3DPRIMITIVETYPE primType = D3D8PrimitiveOfMeshFlags(meshHeader->flags);
    u32 runningOffset = 0;
    for (u16 i = 0; i < header->numMeshes; ++i) {
        const MeshEntry& source = sources[i];
        InstancedMesh& mesh = meshes[i];
        mesh.meshIndex = i;
        mesh.numIndices = source.numIndices;
        mesh.material = source.material;
        mesh.primType = primType;
        // Unindexed meshes lie one after another in the vertex arrays. Meshes of 6 and 9 vertices
        // start at 0 and 6, and a third would start at 15.
        if (unindexed) {
            mesh.numVertices = source.numIndices;
            mesh.minVertexIndex = runningOffset;
            runningOffset += source.numIndices;
        } else {
            D3D8IndexRange(source.indices, source.numIndices, &mesh.numVertices, &mesh.minVertexIndex);
        }
        const bool made = unindexed || mesh.numIndices == 0 || FillIndexBuffer(&mesh, source.indices);
        // The callback needs the index buffer and range already set, as it may renumber them. A
        // mesh without vertices is left without a vertex buffer.
        if (!made || (mesh.numVertices > 0 && !perMesh(object, &mesh, 0))) {
            ResourceEntryFree(entry);
            return nullptr;
        }
    }
    return header;
}

// Stops at the first failure; meshes before it stay refilled.
i32 D3D8ReinstanceMeshes(void* object, InstancedMeshHeader* instanced, const MeshHeader*,
                         D3D8InstanceMeshCallBack perMesh) {
    InstancedMesh* meshes = InstancedMeshes(instanced);
    for (u16 i = 0; i < instanced->numMeshes; ++i)
        if (meshes[i].numVertices > 0 && !perMesh(object, &meshes[i], 1)) return 0;
    return 1;
}
