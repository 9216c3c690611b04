/*
 * Creates, finds and destroys worlds, each a tree of sectors with a mesh per sector, and registers
 * the library's modules with the engine. WorldLibraryAttach comes first; WorldModuleOpen then sets
 * up the free list and the ring of live worlds that Globals gives access to. WorldCreate enters a
 * world there through a WorldRecord, runs the plug-in constructors and has BuildSectorMesh fill in
 * the meshes; WorldDestroy takes all this down again. Worlds and sectors are allocated at the size
 * held by their plug-in registries, not at the size of their structs.
 */
#include "renderlib/world/world.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/pluginstream.h"
#include "renderlib/src/plcore/resource.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/light.h"
#include "renderlib/world/mesh.h"
#include "renderlib/world/meshkeys.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8lights.h"
#include "renderlib/world/pipe/p2/wrldpipe.h"
#include "renderlib/world/sectorwalk.h"
#include "renderlib/world/tristrip.h"
#include "renderlib/world/atomicmodule.h"
#include "renderlib/world/worldids.h"
#include "renderlib/world/worldobj.h"

namespace {

constexpr i32 WorldRecordsPerBlock = 8;

struct WorldRecord {
    World* world;
    std::size_t blockSize;
    LLLink link;
};

PluginRegistry worldRegistry = PluginRegistryMake(static_cast<i32>(sizeof(World)));
PluginRegistry sectorRegistry = PluginRegistryMake(static_cast<i32>(sizeof(WorldSector)));
FreeList worldListFreeListDescriptor;
i32 worldModuleOffset = -1;
// Globals uses the module offset only while this is above zero, since closing leaves the offset
// set.
i32 worldModuleOpenCount = 0;
i32 worldLibraryOpenCount = 0;

struct WorldModule {
    i32 id;
    i32 globalsSize;
    PluginObjectConstructor open;
    PluginObjectDestructor close;
};

template <typename T>
constexpr i32 GlobalsSize() {
    return static_cast<i32>(sizeof(T));
}

// The world library's own module only counts its opens.
void* WorldLibraryModuleOpen(void* instance, i32, i32) {
    ++worldLibraryOpenCount;
    return instance;
}

void* WorldLibraryModuleClose(void* instance, i32, i32) {
    --worldLibraryOpenCount;
    return instance;
}

// The world library's own module only counts its opens.
WorldGlobals* Globals() {
    return worldModuleOpenCount > 0 ? EngineModuleGlobals<WorldGlobals>(worldModuleOffset) : nullptr;
}

WorldRecord* RecordOf(LLLink* link) { return LLLinkGetData<WorldRecord>(link, offsetof(WorldRecord, link)); }

WorldRecord* FindRecord(const World* world) {
    WorldGlobals* globals = Globals();
    // The list is a ring whose head is globals->worlds, and an empty ring points back at the head.
    // The module has to be open, as globals is not tested here.
    for (LLLink* link = globals->worlds.next; link != &globals->worlds; link = link->next)
        if (RecordOf(link)->world == world) return RecordOf(link);
    return nullptr;
}

// The mesh of a sector's polygons, built the way a geometry builds its own.
MeshHeader* BuildSectorMesh(const World* world, const WorldSector* sector) {
    // An empty sector still gets a header, as WorldCreate takes a null mesh for a failure.
    if (sector->numPolygons == 0) return MeshHeaderGetEmpty();
    const i32 materials = world->matList.numMaterials;
    // Without materials the build mesh has no triangles, the loop is skipped, and MeshBuildConvert
    // returns the empty header.
    BuildMesh* build = BuildMeshCreate(materials > 0 ? sector->numPolygons : 0);
    if (!build) return nullptr;
    RenderStateKeys keys;
    for (u32 i = 0; materials > 0 && i < sector->numPolygons; ++i) {
        const WorldSectorPolygon& polygon = sector->polygons[i];
        // Polygons number their materials from the sector's window into the world's list: base 4
        // and matIndex 2 mean material 6.
        const i32 index = sector->matListWindowBase + polygon.matIndex;
        const u16* v = polygon.vertIndex;
        // One index at or past its count rejects the whole sector, before the polygon reaches the
        // build mesh.
        if (index >= materials || v[0] >= sector->numVertices || v[1] >= sector->numVertices ||
            v[2] >= sector->numVertices) {
            ErrorReport(CoreModuleId, ErrInvalidEnum);
            BuildMeshDestroy(build);
            return nullptr;
        }
        if (!keys.Add(build, world->matList.materials[index], v[0], v[1], v[2], static_cast<u16>(index))) {
            BuildMeshDestroy(build);
            return nullptr;
        }
    }
    MeshHeader* header = MeshBuildConvert(build, (world->formatFlags & GeometryTriStrip) ? 1 : 0);
    // MeshBuildConvert frees the build mesh only when it succeeds, so after a failure it is still
    // owned here.
    if (!header) BuildMeshDestroy(build);
    return header;
}

void FreeSector(WorldSector* sector) {
    if (sector->repEntry) ResourceEntryFree(sector->repEntry);
    WorldSectorFreeTies(sector);
    // Plug-in destructors run while the sector's arrays are still there to read. The mesh is not
    // freed here; WorldDestroy has done that in an earlier walk.
    PluginRegistryDeInitObject(&sectorRegistry, sector);
    for (void* array : {static_cast<void*>(sector->polygons), static_cast<void*>(sector->vertices),
                        static_cast<void*>(sector->normals), static_cast<void*>(sector->preLitLum)})
        if (array) engineInstance->memoryFuncs.free(array);
    for (TexCoords* set : sector->texCoords)
        if (set) engineInstance->memoryFuncs.free(set);
    engineInstance->memoryFuncs.free(sector);
}

// Plane nodes after their children.
void FreeTree(SectorNode* node, i32 depth) {
    if (node->type == SectorNodeSector) {
        FreeSector(reinterpret_cast<WorldSector*>(node));
        return;
    }
    auto* plane = reinterpret_cast<PlaneSector*>(node);
    if (depth < SectorWalkDepth) {
        FreeTree(plane->leftSubTree, depth + 1);
        FreeTree(plane->rightSubTree, depth + 1);
    }
    engineInstance->memoryFuncs.free(plane);
}

}  // namespace

World* WorldCreate(const BBox* box) {
    WorldGlobals* globals = Globals();
    if (!globals) return nullptr;
    const std::size_t worldBytes = static_cast<std::size_t>(worldRegistry.sizeOfStruct);
    auto* world = static_cast<World*>(engineInstance->memoryFuncs.alloc(worldBytes));
    if (!world) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, worldBytes);
        return nullptr;
    }
    std::memset(world, 0, worldBytes);
    world->type = WorldObjectType;
    world->renderOrder = WorldRenderBackToFront;
    MaterialListInitialize(&world->matList);
    LLLinkInitialize(&world->clumpList);
    LLLinkInitialize(&world->localLightList);
    LLLinkInitialize(&world->directionalLightList);
    world->boundingBox = *box;
    world->renderCallBack = WorldSectorRender;

    const std::size_t sectorBytes = static_cast<std::size_t>(sectorRegistry.sizeOfStruct);
    auto* sector = static_cast<WorldSector*>(engineInstance->memoryFuncs.alloc(sectorBytes));
    // Both allocations are made before either is tested, so one branch can release whichever
    // succeeded.
    auto* record = static_cast<WorldRecord*>(engineInstance->freeListAlloc(globals->worldListFreeList));
    if (!sector || !record) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, sectorBytes);
        if (sector) engineInstance->memoryFuncs.free(sector);
        if (record) engineInstance->freeListFree(globals->worldListFreeList, record);
        engineInstance->memoryFuncs.free(world);
        return nullptr;
    }
    // Zeroing gives the sector no polygons, no arrays and no mesh, and clears the room beyond the
    // struct as well.
    std::memset(sector, 0, sectorBytes);
    sector->type = SectorNodeSector;
    LLLinkInitialize(&sector->collAtomicsInWorldSector);
    LLLinkInitialize(&sector->noCollAtomicsInWorldSector);
    LLLinkInitialize(&sector->lightsInWorldSector);
    sector->boundingBox = *box;
    sector->tightBoundingBox = *box;
    world->rootSector = reinterpret_cast<SectorNode*>(sector);
    *record = WorldRecord{world, worldBytes, {}};
    // The world is listed before the constructors run, so WorldFindSectorOwner can already find it
    // from inside one.
    LLLinkAddAfter(&record->link, &globals->worlds);

    bool ok = PluginRegistryInitObject(&worldRegistry, world) != nullptr;
    // When the sector's plug-ins fail, the world's have already been constructed and must be
    // undone before the memory goes.
    if (ok && !PluginRegistryInitObject(&sectorRegistry, sector)) {
        PluginRegistryDeInitObject(&worldRegistry, world);
        ok = false;
    }
    if (!ok) {
        LLLinkRemove(&record->link);
        engineInstance->freeListFree(globals->worldListFreeList, record);
        engineInstance->memoryFuncs.free(sector);
        engineInstance->memoryFuncs.free(world);
        return nullptr;
    }
    // A mesh that a constructor has set is kept. A sector without polygons gets the shared empty
    // header, so the walk goes on.
    const bool built = SectorWalk(world->rootSector, [world](WorldSector* s) {
        if (!s->mesh) s->mesh = BuildSectorMesh(world, s);
        return s->mesh != nullptr;
    });
    if (!built) {
        // WorldDestroy can take a half-built world, as it skips sectors whose mesh is null.
        WorldDestroy(world);
        return nullptr;
    }
    return world;
}

// Needs the world module open, since FindRecord reads the globals. The record goes first, so
// WorldFindSectorOwner no longer reaches a world that is being taken apart.
i32 WorldDestroy(World* world) {
    WorldGlobals* globals = Globals();
    if (WorldRecord* record = FindRecord(world)) {
        LLLinkRemove(&record->link);
        engineInstance->freeListFree(globals->worldListFreeList, record);
    }
    WorldObjectsLeave(world);
    // Mesh entries point at materials, so the meshes go before the material list. Clearing the
    // pointer keeps the sector's plug-in destructors from seeing a freed mesh.
    SectorWalk(world->rootSector, [](WorldSector* s) {
        if (s->mesh) MeshHeaderDestroy(s->mesh);
        s->mesh = nullptr;
        return true;
    });
    MaterialListDeinitialize(&world->matList);
    // Sector plug-ins are torn down before the world's, the reverse of the order in WorldCreate.
    FreeTree(world->rootSector, 0);
    PluginRegistryDeInitObject(&worldRegistry, world);
    engineInstance->memoryFuncs.free(world);
    return 1;
}

World* WorldFindSectorOwner(const WorldSector* sector) {
    WorldGlobals* globals = Globals();
    if (!globals) return nullptr;
    for (LLLink* link = globals->worlds.next; link != &globals->worlds; link = link->next) {
        World* world = RecordOf(link)->world;
        // The visitor returns false on the wanted sector, which ends the walk and makes it return
        // false too. A sector does not point to its world, so the search goes through the worlds
        // one by one.
        if (!SectorWalk(world->rootSector, [sector](WorldSector* s) { return s != sector; })) return world;
    }
    return nullptr;
}

World* WorldForAllWorldSectors(World* world, WorldSectorCallBack callBack, void* data) {
    // A null from the callback ends the walk early; the caller gets the world back either way.
    SectorWalk(world->rootSector, [&](WorldSector* s) { return callBack(s, data) != nullptr; });
    return world;
}

// WorldCreate reads the registry's size at the time of the call, so plug-ins belong before the
// first world; one added later has no room in worlds already made.
i32 WorldRegisterPlugin(i32 size, u32 pluginId, PluginObjectConstructor constructor, PluginObjectDestructor destructor,
                        PluginObjectCopy copy) {
    return PluginRegistryAddPlugin(&worldRegistry, size, static_cast<i32>(pluginId), constructor, destructor, copy);
}

i32 WorldRegisterPluginStream(u32 pluginId, PluginDataChunkReadCallBack read, PluginDataChunkWriteCallBack write,
                              PluginDataChunkGetSizeCallBack getSize) {
    return PluginRegistryAddPluginStream(&worldRegistry, static_cast<i32>(pluginId), read, write, getSize);
}

i32 WorldSectorRegisterPlugin(i32 size, u32 pluginId, PluginObjectConstructor constructor,
                              PluginObjectDestructor destructor, PluginObjectCopy copy) {
    return PluginRegistryAddPlugin(&sectorRegistry, size, static_cast<i32>(pluginId), constructor, destructor, copy);
}

i32 WorldSectorRegisterPluginStream(u32 pluginId, PluginDataChunkReadCallBack read,
                                    PluginDataChunkWriteCallBack write, PluginDataChunkGetSizeCallBack getSize) {
    return PluginRegistryAddPluginStream(&sectorRegistry, static_cast<i32>(pluginId), read, write, getSize);
}

const PluginRegistry* WorldSectorRegistry() { return &sectorRegistry; }

i32 WorldLibraryAttach() {
    const WorldModule modules[] = {
        {MaterialModuleId, GlobalsSize<MaterialGlobals>(), MaterialModuleOpen, MaterialModuleClose},
        {MeshModuleId, GlobalsSize<MeshGlobals>(), MeshModuleOpen, MeshModuleClose},
        {GeometryModuleId, 0, GeometryModuleOpen, GeometryModuleClose},
        {AtomicModuleId, GlobalsSize<AtomicGlobals>(), AtomicModuleOpen, AtomicModuleClose},
        {LightModuleId, GlobalsSize<LightGlobals>(), LightModuleOpen, LightModuleClose},
        {WorldLibraryModuleId, 0, WorldLibraryModuleOpen, WorldLibraryModuleClose},
        {WorldModuleId, GlobalsSize<WorldGlobals>(), WorldModuleOpen, WorldModuleClose},
        {WorldPipelineModuleId, GlobalsSize<WorldPipelineGlobals>(), WorldPipelineModuleOpen,
         WorldPipelineModuleClose},
    };
    // Modules are registered in table order, and the first negative result ends the attach; the
    // ones before it are not taken back here.
    for (const WorldModule& module : modules)
        if (EngineRegisterPlugin(module.globalsSize, module.id, module.open, module.close) < 0) return 0;
    // Each attach runs only if the one before it succeeded.
    return WorldObjectsAttach() && ClumpLinksAttach() && D3D8LightsAttach() ? 1 : 0;
}

void* WorldModuleOpen(void* instance, i32 offset, i32 /*size*/) {
    worldModuleOffset = offset;
    WorldGlobals* globals = EngineModuleGlobals<WorldGlobals>(offset);
    globals->worldListFreeList =
        FreeListCreateAndPreallocate(static_cast<i32>(sizeof(WorldRecord)), WorldRecordsPerBlock,
                                     static_cast<i32>(alignof(WorldRecord)), 1, &worldListFreeListDescriptor);
    if (!globals->worldListFreeList) return nullptr;
    LLLinkInitialize(&globals->worlds);
    if (!WorldPipelinesOpen()) {
        FreeListDestroy(globals->worldListFreeList);
        globals->worldListFreeList = nullptr;
        return nullptr;
    }
    // Raised last, so on a first open Globals stays null until everything is set up, and after a
    // failure too.
    ++worldModuleOpenCount;
    return instance;
}

void* WorldModuleClose(void* instance, i32 offset, i32 /*size*/) {
    // Closing runs in the reverse order of opening. Worlds still alive are not destroyed here, and
    // WorldDestroy needs the globals, so they have to be destroyed first.
    WorldPipelinesClose();
    WorldGlobals* globals = EngineModuleGlobals<WorldGlobals>(offset);
    FreeListDestroy(globals->worldListFreeList);
    globals->worldListFreeList = nullptr;
    --worldModuleOpenCount;
    return instance;
}
