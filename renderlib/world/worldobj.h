#pragma once
// Cameras, atomics, clumps and lights in worlds. Each gets a world extension;
// atomics and local lights keep ties to every sector their bounds overlap,
// rebuilt when their frame changes; a camera in a world keeps the sectors in
// its frustum. Also the re-ordering of a geometry's vertices by material.
#include "base/types.h"
#include "renderlib/src/camera.h"
#include "renderlib/src/plcore/freelist.h"
#include "renderlib/src/plcore/linklist.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/light.h"
#include "renderlib/world/world.h"

// A tie between an atomic and a sector it overlaps.
struct AtomicSectorTie {
    LLLink lWorldSector;  // in the sector's atomic list
    Atomic* apAtom;
    LLLink lAtomic;  // in the atomic's tie list
    WorldSector* worldSector;
};

// A tie between a local light and a sector in its radius.
struct LightSectorTie {
    LLLink lWorldSector;  // in the sector's light list
    Light* light;
    LLLink lLight;  // in the light's tie list
    WorldSector* worldSector;
};

struct CameraWorldExt {
    WorldSector** frustumSectors;
    i32 space;
    i32 numSectors;
    World* world;
    CameraBeginUpdateFunction savedBeginUpdate;
    CameraEndUpdateFunction savedEndUpdate;
    ObjectHasFrameSyncFunction savedSync;
};

struct AtomicWorldExt {
    World* world;
    ObjectHasFrameSyncFunction savedSync;
};

struct ClumpWorldExt {
    World* world;
    i32 counter;
};

struct LightWorldExt {
    World* world;
    ObjectHasFrameSyncFunction savedSync;
};

struct WorldObjectGlobals {
    FreeList* atomicTieFreeList;
    FreeList* lightTieFreeList;
    i32 clumpCounter;
    World* curWorld;      // the world of the camera being updated
    u16 renderFrame;      // counts camera updates; 1 at open
    u16 lightFrame;       // visit stamp of the drawing code
};

// Null while the module is not open.
WorldObjectGlobals* WorldObjectModuleGlobals();
// The render-frame counter (0 while the module is not open).
u16 WorldGetRenderFrame();
// The world of the camera whose update is in progress, or null.
World* WorldGetCurrent();

World* WorldAddCamera(World* world, Camera* camera);
World* WorldRemoveCamera(World* world, Camera* camera);
World* CameraGetWorld(const Camera* camera);
// The sectors found in the camera's frustum at its last synchronisation.
// The game does not call it; part of the library's interface.
WorldSector** CameraGetVisibleSectors(const Camera* camera, i32* count);

World* WorldAddAtomic(World* world, Atomic* atomic);
World* WorldRemoveAtomic(World* world, Atomic* atomic);
World* AtomicGetWorld(const Atomic* atomic);

World* WorldAddLight(World* world, Light* light);
World* WorldRemoveLight(World* world, Light* light);
World* LightGetWorld(const Light* light);

// The game adds no clump to a world; part of the library's interface.
World* WorldAddClump(World* world, Clump* clump);
World* WorldRemoveClump(World* world, Clump* clump);
// The game does not call it; part of the library's interface.
World* ClumpGetWorld(const Clump* clump);

using AtomicSectorCallBack = Atomic* (*)(Atomic* atomic, void* data);
using LightSectorCallBack = Light* (*)(Light* light, void* data);
// The atomics and lights tied to a sector; each stops when the callback gives null.
WorldSector* WorldSectorForAllAtomics(WorldSector* sector, AtomicSectorCallBack callBack, void* data);
WorldSector* WorldSectorForAllLights(WorldSector* sector, LightSectorCallBack callBack, void* data);
// The sectors an atomic is tied to.
Atomic* AtomicForAllWorldSectors(Atomic* atomic, WorldSectorCallBack callBack, void* data);

// Tells the caller each new vertex's old index while the copy is made.
using GeometrySortByMaterialCallBack = void (*)(Geometry* oldGeometry, Geometry* newGeometry, u16* remapTable,
                                                u16 numberOfEntries);
// A copy whose vertices are grouped by material (vertices shared by two
// materials are duplicated); null on failure, the old geometry unchanged.
// The game does not call it; part of the library's interface.
Geometry* GeometrySortByMaterial(Geometry* geometry, GeometrySortByMaterialCallBack callBack);

// Registers the world-object module, the world extensions and the stream
// extensions; 1 on success.
i32 WorldObjectsAttach();
// The stream extensions alone: mesh headers, native data and rights.
i32 WorldStreamExtensionsAttach();

// For a world's destruction: objects still in the world leave it, and the
// ties of a sector are freed.
void WorldObjectsLeave(World* world);
void WorldSectorFreeTies(WorldSector* sector);

void* WorldObjectModuleOpen(void* instance, i32 offset, i32 size);
void* WorldObjectModuleClose(void* instance, i32 offset, i32 size);
