#pragma once
// Worlds: the space cameras look into and atomics and lights live in. A
// binary tree of axis-aligned planes divides the world's box; its leaves are
// world sectors, which may hold static geometry and keep ties to the atomics
// and lights that overlap them. The world library's attach lives here too.
#include "base/types.h"
#include "renderlib/src/plcore/bbox.h"
#include "renderlib/src/plcore/color.h"
#include "renderlib/src/plcore/freelist.h"
#include "renderlib/src/plcore/linklist.h"
#include "renderlib/src/plcore/plugin.h"
#include "renderlib/src/plcore/vector.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/material.h"

struct MeshHeader;
struct Pipeline;
struct ResourceEntry;
struct World;
struct WorldSector;

// World private flags.
enum : u8 {
    WorldSinglePlaneSector = 0x01,  // the sector tree lives in one block with the world
};

enum : u32 {
    WorldRenderFrontToBack = 1,  // the camera's side of each plane first
    WorldRenderBackToFront = 2,
};

// First word of a sector-tree node: a sector, or the axis of a plane node as
// the byte offset of the axis in a vector.
enum : i32 {
    SectorNodeSector = -1,
    SectorNodePlaneX = 0,
    SectorNodePlaneY = 4,
    SectorNodePlaneZ = 8,
};

struct SectorNode {
    i32 type;
};

struct PlaneSector {
    i32 type;  // 0, 4 or 8
    f32 value;
    SectorNode* leftSubTree;
    SectorNode* rightSubTree;
    f32 leftValue;   // extent of the left side
    f32 rightValue;  // extent of the right side
};

struct WorldSectorPolygon {
    u16 matIndex;  // relative to the sector's material base
    u16 vertIndex[3];
};

struct PackedNormal {
    i8 x;  // value / 128
    i8 y;
    i8 z;
    u8 pad;
};

using WorldSectorCallBackRender = WorldSector* (*)(WorldSector* sector);

struct WorldSector {
    i32 type;  // -1
    WorldSectorPolygon* polygons;
    Vector3* vertices;
    PackedNormal* normals;
    TexCoords* texCoords[MaxTexCoordSets];
    RGBA* preLitLum;
    ResourceEntry* repEntry;
    LLLink collAtomicsInWorldSector;    // ties of atomics with flag 0x01
    LLLink noCollAtomicsInWorldSector;  // ties of the other atomics
    LLLink lightsInWorldSector;
    BBox boundingBox;
    BBox tightBoundingBox;
    MeshHeader* mesh;
    Pipeline* pipeline;
    u16 matListWindowBase;
    u16 numVertices;
    u16 numPolygons;
};

struct World {
    u8 type;  // 7
    u8 subType;
    u8 flags;
    u8 privateFlags;
    void* parent;
    u32 formatFlags;  // as a geometry's
    u32 renderOrder;
    MaterialList matList;
    SectorNode* rootSector;
    i32 numPolygons;
    i32 numClumpsInWorld;
    LLLink clumpList;
    LLLink localLightList;        // lights of sub-type 128 and above
    LLLink directionalLightList;  // the others
    BBox boundingBox;
    WorldSectorCallBackRender renderCallBack;
    Pipeline* pipeline;
};

// A world of one empty sector covering the box; null when out of memory.
World* WorldCreate(const BBox* box);
// Objects should have left the world; ties still there are freed.
i32 WorldDestroy(World* world);
// The world whose tree holds the sector, or null.
World* WorldFindSectorOwner(const WorldSector* sector);

inline const BBox* WorldGetBBox(const World* world) { return &world->boundingBox; }
inline i32 WorldGetNumMaterials(const World* world) { return world->matList.numMaterials; }
inline SectorNode* WorldGetRootSector(const World* world) { return world->rootSector; }

using WorldSectorCallBack = WorldSector* (*)(WorldSector* sector, void* data);
// Every sector, depth first; stops when the callback gives null.
// The game does not call it; part of the library's interface.
World* WorldForAllWorldSectors(World* world, WorldSectorCallBack callBack, void* data);

i32 WorldRegisterPlugin(i32 size, u32 pluginId, PluginObjectConstructor constructor, PluginObjectDestructor destructor,
                        PluginObjectCopy copy);
i32 WorldRegisterPluginStream(u32 pluginId, PluginDataChunkReadCallBack read, PluginDataChunkWriteCallBack write,
                              PluginDataChunkGetSizeCallBack getSize);
i32 WorldSectorRegisterPlugin(i32 size, u32 pluginId, PluginObjectConstructor constructor,
                              PluginObjectDestructor destructor, PluginObjectCopy copy);
i32 WorldSectorRegisterPluginStream(u32 pluginId, PluginDataChunkReadCallBack read,
                                    PluginDataChunkWriteCallBack write, PluginDataChunkGetSizeCallBack getSize);
// The game does not call it; part of the library's interface.
const PluginRegistry* WorldSectorRegistry();

// Registers the world library's engine modules and object extensions; 1 on
// success.
i32 WorldLibraryAttach();

struct WorldGlobals {
    FreeList* worldListFreeList;
    LLLink worlds;  // a record for each world
};

void* WorldModuleOpen(void* instance, i32 offset, i32 size);
void* WorldModuleClose(void* instance, i32 offset, i32 size);
