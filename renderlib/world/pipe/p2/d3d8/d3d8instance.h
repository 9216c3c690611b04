#pragma once
// Instanced data: a mesh header turned into Direct3D 8 index and vertex
// buffers, one instanced mesh per mesh. It lives in a resource-arena entry
// owned by a geometry, an atomic or a world sector (and is then thrown out
// when the arena needs room), or for native data in a block of its own that
// is freed alike but never thrown out.
#include <cstddef>

#include "base/types.h"
#include "os/d3d8/d3d8.h"
#include "renderlib/src/plcore/resource.h"

struct Material;
struct MeshHeader;

struct InstancedMesh {
    u32 minVertexIndex;  // lowest index the mesh uses, or the running offset of an unindexed mesh
    u32 stride;
    u32 numVertices;  // highest index - lowest + 1, or the vertices used after compaction
    u32 numIndices;
    Material* material;
    DWORD vertexFormat;
    D3DPRIMITIVETYPE primType;
    IDirect3DIndexBuffer8* indexBuffer;  // 16-bit indices relative to minVertexIndex; null unindexed
    IDirect3DVertexBuffer8* vertexBuffer;
    u32 baseVertex;  // of the mesh's vertices in the vertex buffer
    u8 vertexAlpha;  // some prelight alpha below 255
    u8 sharedPool;   // the vertex space comes from the vertex-buffer pool
    u8 compacted;    // the vertices were renumbered in order of first use
    u32 meshIndex;   // of the mesh in its mesh header
    u32 fillReset;   // the driver's reset count when a buffer of its own was filled
};

// Aligned so that the meshes after it are.
struct alignas(alignof(void*)) InstancedMeshHeader {
    u16 serialNum;  // the mesh header's when instanced
    u16 numMeshes;
};

inline InstancedMesh* InstancedMeshes(InstancedMeshHeader* header) {
    return reinterpret_cast<InstancedMesh*>(header + 1);
}
inline InstancedMeshHeader* InstancedData(ResourceEntry* entry) {
    return reinterpret_cast<InstancedMeshHeader*>(reinterpret_cast<u8*>(entry) + sizeof(*entry));
}

// Fills the vertices of one instanced mesh of the object; reinstance is 0
// the first time, 1 when only what changed is refilled.
using D3D8InstanceMeshCallBack = i32 (*)(void* object, InstancedMesh* mesh, i32 reinstance);

// The header and the index buffers, then the per-mesh callback on each
// mesh; stored in *entrySlot. Null (nothing left behind) on failure.
InstancedMeshHeader* D3D8InstanceMeshHeader(void* object, void* arenaOwner, ResourceEntry** entrySlot,
                                            const MeshHeader* meshHeader, D3D8InstanceMeshCallBack perMesh,
                                            i32 persistent);
// The same with extraBytes of the caller's after the meshes (zeroed) and
// the caller's destroy callback for the entry.
InstancedMeshHeader* D3D8InstanceMeshHeaderWith(void* object, void* arenaOwner, ResourceEntry** entrySlot,
                                                const MeshHeader* meshHeader, D3D8InstanceMeshCallBack perMesh,
                                                i32 persistent, std::size_t extraBytes,
                                                ResourceEntryDestroyCallBack destroy);
// The caller's bytes after the meshes.
inline void* InstancedExtra(InstancedMeshHeader* header) { return InstancedMeshes(header) + header->numMeshes; }
// The per-mesh callback with the reinstance flag on every mesh; 0 at the
// first failure.
i32 D3D8ReinstanceMeshes(void* object, InstancedMeshHeader* instanced, const MeshHeader* meshHeader,
                         D3D8InstanceMeshCallBack perMesh);

// A block for instanced data of size bytes outside the arena, with an entry
// head of its own; null when out of memory.
ResourceEntry* D3D8PersistentEntryAlloc(void* owner, ResourceEntry** ownerRef, std::size_t size,
                                        ResourceEntryDestroyCallBack destroy);
// The entries' destroy callback: releases the buffers of every mesh.
void D3D8InstancedDataDestroy(ResourceEntry* entry);
// Gives a mesh's vertex space back: to the pool, or its own buffer.
void D3D8InstancedMeshReleaseVertices(InstancedMesh* mesh);

// The Direct3D primitive of a mesh header's kind.
D3DPRIMITIVETYPE D3D8PrimitiveOfMeshFlags(u32 meshFlags);
