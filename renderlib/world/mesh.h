#pragma once
// Mesh headers: the drawable form of a geometry's or a world sector's
// triangles, one mesh of 16-bit vertex indices per material, all of one
// primitive kind. A header is one block: the header, its meshes, then every
// mesh's indices in mesh order. Build meshes collect triangles with their
// sort keys before they are turned into a header (tristrip.h).
#include <cstddef>

#include "base/types.h"
#include "renderlib/src/plcore/freelist.h"

struct Material;
struct MaterialList;
struct Stream;

// Mesh kinds (header flags).
enum : u32 {
    MeshHeaderTriList = 0x00,
    MeshHeaderTriStrip = 0x01,
    MeshHeaderTriFan = 0x02,
    MeshHeaderLineList = 0x04,
    MeshHeaderPolyLine = 0x08,
    MeshHeaderPointList = 0x10,
    MeshHeaderPrimMask = 0xFF,
    MeshHeaderUnindexed = 0x100,
};

// Primitive numbers of the drawing code.
enum : i32 {
    PrimTypeNone = 0,
    PrimTypeLineList = 1,
    PrimTypePolyLine = 2,
    PrimTypeTriList = 3,
    PrimTypeTriStrip = 4,
    PrimTypeTriFan = 5,
    PrimTypePointList = 6,
};

struct MeshEntry {
    u16* indices;  // into the header's index area
    u32 numIndices;
    Material* material;
};

struct MeshHeader {
    u32 flags;
    u16 numMeshes;
    u16 serialNum;  // changes whenever the header is rebuilt
    u32 totalIndicesInMesh;
    u32 firstMeshOffset;
};

inline MeshEntry* MeshHeaderGetMeshes(MeshHeader* header) { return reinterpret_cast<MeshEntry*>(header + 1); }
inline const MeshEntry* MeshHeaderGetMeshes(const MeshHeader* header) {
    return reinterpret_cast<const MeshEntry*>(header + 1);
}
inline u16* MeshHeaderGetIndices(MeshHeader* header) {
    return reinterpret_cast<u16*>(MeshHeaderGetMeshes(header) + header->numMeshes);
}
// Bytes of a header block with these meshes and indices.
inline std::size_t MeshHeaderBlockSize(std::size_t numMeshes, std::size_t numIndices) {
    return sizeof(MeshHeader) + numMeshes * sizeof(MeshEntry) + numIndices * sizeof(u16);
}

// The header every geometry or sector without triangles shares; all zero.
MeshHeader* MeshHeaderGetEmpty();
// An allocated header block with its meshes zeroed and a new serial number;
// null (0x80000013) when out of memory.
MeshHeader* MeshHeaderCreate(u32 flags, u32 numMeshes, u32 numIndices);
// Frees the header unless it is the shared empty one.
i32 MeshHeaderDestroy(MeshHeader* header);

using MeshCallBack = MeshEntry* (*)(MeshEntry* mesh, MeshHeader* header, void* data);
// Stops when the callback gives null.
// The game does not call it; part of the library's interface.
MeshHeader* MeshHeaderForAllMeshes(MeshHeader* header, MeshCallBack callBack, void* data);

// Primitive number of a mesh kind, and back (0 / none for unknown values).
// The game calls neither of these two; part of the library's interface.
i32 MeshGetPrimitiveType(u32 meshFlags);
u32 MeshGetFlagsFromPrimitiveType(i32 primType);

struct BuildMeshTriangle {
    u16 vertIndex[3];
    Material* material;
    u16 matIndex;
    u16 textureIndex;
    u16 rasterIndex;
    u16 pipelineIndex;
};

struct BuildMesh {
    u32 triangleBufferSize;  // capacity
    u32 numTriangles;
    BuildMeshTriangle* meshTriangles;
};

BuildMesh* BuildMeshCreate(u32 triangleCapacity);
BuildMesh* BuildMeshAddTriangle(BuildMesh* mesh, Material* material, u32 first, u32 second, u32 third,
                                u16 matIndex, u16 textureIndex, u16 rasterIndex, u16 pipelineIndex);
i32 BuildMeshDestroy(BuildMesh* mesh);

// The mesh-header extension (plug-in 0x50E) of an owner with this material
// list; a native owner's header carries no indices.
i32 MeshHeaderStreamGetSize(const MeshHeader* header, i32 native);
Stream* MeshHeaderStreamWrite(const MeshHeader* header, const MaterialList* materials, i32 native, Stream* stream);
// Reads exactly `length` bytes. Null for a damaged header: sizes that do not
// add up, a material index outside the list, a vertex index not below
// numVertices.
MeshHeader* MeshHeaderStreamRead(Stream* stream, i32 length, const MaterialList* materials, i32 native,
                                 i32 numVertices);

struct MeshGlobals {
    u16 nextSerialNum;
    i32 meshFlagsToPrimType[17];
    u32 primTypeToMeshFlags[7];
    FreeList* buildMeshFreeList;
};

void* MeshModuleOpen(void* instance, i32 offset, i32 size);
void* MeshModuleClose(void* instance, i32 offset, i32 size);
