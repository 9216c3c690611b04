#pragma once
// Geometry: the shape atomics draw. Vertices with optional prelight colours
// and up to eight texture-coordinate sets, triangles with a material index
// each, a material list, one or more morph targets (positions, normals and a
// bounding sphere each) and the mesh header built from the triangles when the
// geometry is unlocked. Geometries count references and travel in geometry
// chunks (0x0F).
#include "base/types.h"
#include "renderlib/src/plcore/bbox.h"
#include "renderlib/src/plcore/color.h"
#include "renderlib/src/plcore/plugin.h"
#include "renderlib/src/plcore/vector.h"
#include "renderlib/world/material.h"

struct MeshHeader;
struct ResourceEntry;
struct Stream;
struct Geometry;

constexpr u32 ChunkGeometry = 0x0F;
constexpr i32 MaxTexCoordSets = 8;
constexpr i32 MaxGeometryVertices = 65535;
constexpr u16 NoMaterialIndex = 0xFFFF;

// Format flags.
enum : u32 {
    GeometryTriStrip = 0x00000001,
    GeometryPositions = 0x00000002,
    GeometryTextured = 0x00000004,
    GeometryPrelit = 0x00000008,
    GeometryNormals = 0x00000010,
    GeometryLight = 0x00000020,
    GeometryModulateMaterialColor = 0x00000040,
    GeometryTextured2 = 0x00000080,
    GeometryTexCoordSetsMask = 0x00FF0000,  // set count, on creation and in the stream
    GeometryNative = 0x01000000,
    GeometryNativeInstance = 0x02000000,
    GeometryKeptFlagsMask = 0x0F000000,
};

// Lock flags: what changed since the last instancing.
enum : u16 {
    GeometryLockPolygons = 0x0001,
    GeometryLockVertices = 0x0002,
    GeometryLockNormals = 0x0004,
    GeometryLockPrelight = 0x0008,
    GeometryLockTexCoords1 = 0x0010,  // set i: 0x0010 << i
    GeometryLockTexCoordsAll = 0x0FF0,
    GeometryLockAll = 0x0FFF,
};

// Texture-coordinate sets named by format flags: bits 16-23, else flag 0x80
// (two) or 0x04 (one).
inline i32 GeometryTexCoordSetCount(u32 flags) {
    const u32 fromBits = (flags & GeometryTexCoordSetsMask) >> 16;
    if (fromBits != 0) return static_cast<i32>(fromBits);
    if (flags & GeometryTextured2) return 2;
    return (flags & GeometryTextured) ? 1 : 0;
}

inline u16 GeometryLockTexCoordsIndex(i32 set) { return static_cast<u16>(GeometryLockTexCoords1 << set); }

struct TexCoords {
    f32 u;
    f32 v;
};

struct GeometryTriangle {
    u16 vertIndex[3];
    u16 matIndex;  // into the geometry's material list; 0xFFFF: none
};

struct MorphTarget {
    Geometry* parentGeom;
    Sphere boundingSphere;
    Vector3* verts;    // null for a native geometry
    Vector3* normals;  // with GeometryNormals
};

struct Geometry {
    u8 type;  // 8
    u8 subType;
    u8 objectFlags;
    u8 privateFlags;
    void* parent;
    u32 flags;  // format flags
    u16 lockedSinceLastInst;
    i16 refCount;
    i32 numTriangles;
    i32 numVertices;
    i32 numMorphTargets;
    i32 numTexCoordSets;
    MaterialList matList;
    GeometryTriangle* triangles;
    RGBA* preLitLum;
    TexCoords* texCoords[MaxTexCoordSets];
    MeshHeader* mesh;  // null while the polygons are locked
    ResourceEntry* repEntry;  // the driver's instanced form
    MorphTarget* morphTarget;
};

// Null for a negative count, 65536 or more vertices (error 6 of the
// geometry module) or no memory.
Geometry* GeometryCreate(i32 numVertices, i32 numTriangles, u32 formatFlags);
Geometry* GeometryAddRef(Geometry* geometry);
// Drops one reference; the last frees everything.
i32 GeometryDestroy(Geometry* geometry);

// Index of the first new target, or -1 (geometry unchanged).
i32 GeometryAddMorphTargets(Geometry* geometry, i32 count);
i32 GeometryAddMorphTarget(Geometry* geometry);
MorphTarget* MorphTargetCalcBoundingSphere(MorphTarget* morphTarget, Sphere* sphere);

inline MorphTarget* GeometryGetMorphTarget(const Geometry* geometry, i32 index) {
    return &geometry->morphTarget[index];
}
inline i32 GeometryGetNumMorphTargets(const Geometry* geometry) { return geometry->numMorphTargets; }
inline i32 GeometryGetNumVertices(const Geometry* geometry) { return geometry->numVertices; }
inline i32 GeometryGetNumTriangles(const Geometry* geometry) { return geometry->numTriangles; }
inline i32 GeometryGetNumTexCoordSets(const Geometry* geometry) { return geometry->numTexCoordSets; }
inline u32 GeometryGetFlags(const Geometry* geometry) { return geometry->flags; }
inline GeometryTriangle* GeometryGetTriangles(const Geometry* geometry) { return geometry->triangles; }
inline RGBA* GeometryGetPreLightColors(const Geometry* geometry) { return geometry->preLitLum; }
inline TexCoords* GeometryGetVertexTexCoords(const Geometry* geometry, i32 set) { return geometry->texCoords[set]; }
inline Material* GeometryGetMaterial(const Geometry* geometry, i32 index) {
    return MaterialListGetMaterial(&geometry->matList, index);
}
inline i32 GeometryGetNumMaterials(const Geometry* geometry) { return geometry->matList.numMaterials; }
inline MeshHeader* GeometryGetMesh(const Geometry* geometry) { return geometry->mesh; }
inline Vector3* MorphTargetGetVertices(const MorphTarget* target) { return target->verts; }
inline Vector3* MorphTargetGetVertexNormals(const MorphTarget* target) { return target->normals; }

Geometry* GeometryTriangleSetVertexIndices(Geometry* geometry, GeometryTriangle* triangle, u16 first, u16 second,
                                           u16 third);
// Null material: no material. Adds the material to the list when it is new.
Geometry* GeometryTriangleSetMaterial(Geometry* geometry, GeometryTriangle* triangle, Material* material);

// 1 when every triangle names existing vertices and an existing material
// (or none, in a geometry without materials).
i32 GeometryTrianglesInRange(const Geometry* geometry);

using MaterialCallBack = Material* (*)(Material* material, void* data);
Geometry* GeometryForAllMaterials(Geometry* geometry, MaterialCallBack callBack, void* data);

// Locking the polygons drops the mesh header; unlocking rebuilds it. Null
// when a triangle's vertex or material index is out of range, or no memory.
Geometry* GeometryLock(Geometry* geometry, u32 lockFlags);
Geometry* GeometryUnlock(Geometry* geometry);

i32 GeometryRegisterPlugin(i32 size, u32 pluginId, PluginObjectConstructor constructor,
                           PluginObjectDestructor destructor, PluginObjectCopy copy);
i32 GeometryRegisterPluginStream(u32 pluginId, PluginDataChunkReadCallBack read, PluginDataChunkWriteCallBack write,
                                 PluginDataChunkGetSizeCallBack getSize);
i32 GeometryGetPluginOffset(u32 pluginId);
const PluginRegistry* GeometryRegistry();

// Bytes of the geometry chunk's body.
u32 GeometryStreamGetSize(const Geometry* geometry);
// The whole geometry chunk, header included.
const Geometry* GeometryStreamWrite(const Geometry* geometry, Stream* stream);
// The body of a geometry chunk whose header was read.
Geometry* GeometryStreamRead(Stream* stream);

void* GeometryModuleOpen(void* instance, i32 offset, i32 size);
void* GeometryModuleClose(void* instance, i32 offset, i32 size);
