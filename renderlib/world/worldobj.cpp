/*
 * Keeps cameras, atomics, lights and clumps attached to a world, and records which sectors an
 * atomic or a local light overlaps. Joining a world mainly stores the world in the object's
 * plug-in extension and marks its frame; the sector work is done later, in sync hooks that the
 * extension constructors wrap around the ones they find. An atomic's or light's sync rebuilds its
 * ties, records linked into both the sector's list and the object's, so either side can be walked
 * or cleared. A camera's sync instead fills an array with the sectors its frustum may touch. Ties
 * come from two free lists that exist only while the module is open, so the extension destructors
 * and world teardown test WorldObjectModuleGlobals() before touching them.
 */
#include "renderlib/world/worldobj.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/resource.h"
#include "renderlib/world/listwalk.h"
#include "renderlib/world/sectorwalk.h"
#include "renderlib/world/worldids.h"

namespace {

constexpr i32 TiesPerBlock = 100;
// Slots added when a camera's visible-sector array is full: a camera seeing 120 sectors grows it
// to 50, then 100, then 150.
constexpr i32 VisibleSectorGrowth = 50;

FreeList atomicTieFreeListDescriptor;
FreeList lightTieFreeListDescriptor;
i32 worldObjectModuleOffset = -1;
i32 worldObjectModuleOpenCount = 0;
// Byte offsets of the extensions inside their objects, set by WorldObjectsAttach. The accessors
// below add them unchecked, so they need a successful attach first.
i32 cameraExtOffset = -1;
i32 atomicExtOffset = -1;
i32 clumpExtOffset = -1;
i32 lightExtOffset = -1;

// Casts const away, so an accessor given a const object still hands out a writable extension.
template <typename T>
T* Ext(const void* object, i32 offset) {
    return reinterpret_cast<T*>(const_cast<u8*>(static_cast<const u8*>(object)) + offset);
}
CameraWorldExt* CameraExt(const Camera* camera) { return Ext<CameraWorldExt>(camera, cameraExtOffset); }
AtomicWorldExt* AtomicExt(const Atomic* atomic) { return Ext<AtomicWorldExt>(atomic, atomicExtOffset); }
ClumpWorldExt* ClumpExt(const Clump* clump) { return Ext<ClumpWorldExt>(clump, clumpExtOffset); }
LightWorldExt* LightExt(const Light* light) { return Ext<LightWorldExt>(light, lightExtOffset); }

// A tie sits in two lists through two different links, and the offset has to match the list the
// link was reached by. The wrong helper would give a pointer that misses the start of the tie.
AtomicSectorTie* AtomicTieInSector(LLLink* link) {
    return LLLinkGetData<AtomicSectorTie>(link, offsetof(AtomicSectorTie, lWorldSector));
}
AtomicSectorTie* AtomicTieOfAtomic(LLLink* link) {
    return LLLinkGetData<AtomicSectorTie>(link, offsetof(AtomicSectorTie, lAtomic));
}
LightSectorTie* LightTieInSector(LLLink* link) {
    return LLLinkGetData<LightSectorTie>(link, offsetof(LightSectorTie, lWorldSector));
}
LightSectorTie* LightTieOfLight(LLLink* link) {
    return LLLinkGetData<LightSectorTie>(link, offsetof(LightSectorTie, lLight));
}
Light* LightInWorld(LLLink* link) { return LLLinkGetData<Light>(link, offsetof(Light, inWorld)); }
Clump* ClumpInWorld(LLLink* link) { return LLLinkGetData<Clump>(link, offsetof(Clump, inWorldLink)); }

// An object may join a world before it has a frame; there is then nothing to mark.
void MarkFrame(Frame* frame) {
    if (frame) FrameUpdateObjects(frame);
}

// Both links come out before the record goes back to the free list; otherwise the sector's or the
// atomic's list would run through a freed tie. The globals are used unchecked, so the module must
// be open.
void FreeAtomicTie(AtomicSectorTie* tie) {
    LLLinkRemove(&tie->lWorldSector);
    LLLinkRemove(&tie->lAtomic);
    engineInstance->freeListFree(WorldObjectModuleGlobals()->atomicTieFreeList, tie);
}

void FreeLightTie(LightSectorTie* tie) {
    LLLinkRemove(&tie->lWorldSector);
    LLLinkRemove(&tie->lLight);
    engineInstance->freeListFree(WorldObjectModuleGlobals()->lightTieFreeList, tie);
}

// Takes the head until the list is empty. Freeing a tie unlinks it, so each pass shortens the list
// and no pointer to a next tie is kept across a free.
void FreeAtomicTies(Atomic* atomic) {
    while (!LLLinkIsEmpty(&atomic->llWorldSectorsInAtomic))
        FreeAtomicTie(AtomicTieOfAtomic(atomic->llWorldSectorsInAtomic.next));
}

void FreeLightTies(Light* light) {
    while (!LLLinkIsEmpty(&light->WorldSectorsInLight)) FreeLightTie(LightTieOfLight(light->WorldSectorsInLight.next));
}

// The upper corner comes first: a centre x of 10 with radius 2 gives 12 there and 8 in the second
// corner. The box is larger than the sphere, so an object can be tied to a sector that only a
// corner of the box reaches.
BBox BoxAround(const Vector3& centre, f32 radius) {
    return BBox{{centre.x + radius, centre.y + radius, centre.z + radius},
                {centre.x - radius, centre.y - radius, centre.z - radius}};
}

// Out of ties the walk stops; the object then lacks some sectors.
bool TieAtomic(Atomic* atomic, WorldSector* sector) {
    auto* tie = static_cast<AtomicSectorTie*>(
        engineInstance->freeListAlloc(WorldObjectModuleGlobals()->atomicTieFreeList));
    if (!tie) return false;
    tie->apAtom = atomic;
    tie->worldSector = sector;
    // The flag is read as the tie is made, so the choice of list reflects its value at that sync.
    LLLink* list = (atomic->object.flags & AtomicCollisionTest) ? &sector->collAtomicsInWorldSector
                                                                 : &sector->noCollAtomicsInWorldSector;
    LLLinkAddAfter(&tie->lWorldSector, list);
    LLLinkAddAfter(&tie->lAtomic, &atomic->llWorldSectorsInAtomic);
    return true;
}

bool TieLight(Light* light, WorldSector* sector) {
    auto* tie =
        static_cast<LightSectorTie*>(engineInstance->freeListAlloc(WorldObjectModuleGlobals()->lightTieFreeList));
    if (!tie) return false;
    tie->light = light;
    tie->worldSector = sector;
    LLLinkAddAfter(&tie->lWorldSector, &sector->lightsInWorldSector);
    LLLinkAddAfter(&tie->lLight, &light->WorldSectorsInLight);
    return true;
}

// The saved sync runs first, and its failure leaves the old ties alone. After that the ties are
// rebuilt from nothing rather than compared with the old ones.
ObjectHasFrame* AtomicWorldSync(ObjectHasFrame* object) {
    // The cast relies on the ObjectHasFrame part standing at the very start of the atomic.
    auto* atomic = reinterpret_cast<Atomic*>(object);
    const AtomicWorldExt* ext = AtomicExt(atomic);
    if (ext->savedSync && !ext->savedSync(object)) return nullptr;
    if (!ext->world) return object;
    // Must come before the walk, or the atomic would be tied twice to each sector it still
    // overlaps.
    FreeAtomicTies(atomic);
    const Sphere* sphere = AtomicGetWorldBoundingSphere(atomic);
    SectorWalkBox(ext->world->rootSector, BoxAround(sphere->center, sphere->radius),
                  [atomic](WorldSector* sector) { return TieAtomic(atomic, sector); });
    return object;
}

ObjectHasFrame* LightWorldSync(ObjectHasFrame* object) {
    auto* light = reinterpret_cast<Light*>(object);
    const LightWorldExt* ext = LightExt(light);
    if (ext->savedSync && !ext->savedSync(object)) {
        ErrorReport(CoreModuleId, ErrNullArgument);
        return nullptr;
    }
    // Directional lights get no ties; they are found through the world's own list. Without a frame
    // there is no position to build the box from.
    if (!LightIsLocal(light) || !ext->world || !light->object.frame) return object;
    FreeLightTies(light);
    const Matrix* ltm = FrameGetLTM(light->object.frame);
    SectorWalkBox(ext->world->rootSector, BoxAround(ltm->pos, light->radius),
                  [light](WorldSector* sector) { return TieLight(light, sector); });
    return object;
}

// A box lies outside a plane when even its corner least along the normal is.
bool OutsidePlane(const BBox& box, const FrustumPlane& plane) {
    // Each flag has to be set where the normal's component is positive, so that the smaller
    // coordinate is taken there. With normal (1, 0, 0) and distance 4, a box from x 5 to 8 gives 5
    // and is outside; one from 3 to 8 gives 3 and is kept.
    const Vector3 nearest{plane.closestX ? box.inf.x : box.sup.x, plane.closestY ? box.inf.y : box.sup.y,
                          plane.closestZ ? box.inf.z : box.sup.z};
    const Vector3& n = plane.normal;
    return n.x * nearest.x + n.y * nearest.y + n.z * nearest.z > plane.distance;
}

// The array outlives a single search: only the count is reset between syncs, so memory is asked
// for again only when a search finds more sectors than there is space for.
bool AppendVisible(CameraWorldExt* ext, WorldSector* sector) {
    if (ext->numSectors == ext->space) {
        const i32 space = ext->space + VisibleSectorGrowth;
        const std::size_t bytes = sizeof(WorldSector*) * static_cast<std::size_t>(space);
        void* grown = ext->frustumSectors ? engineInstance->memoryFuncs.realloc(ext->frustumSectors, bytes)
                                          : engineInstance->memoryFuncs.alloc(bytes);
        // The pointer and the space change only after success, so on failure they still match each
        // other and the sectors gathered so far stay listed.
        if (!grown) {
            ErrorReport(CoreModuleId, ErrOutOfMemory, bytes);
            return false;
        }
        ext->frustumSectors = static_cast<WorldSector**>(grown);
        ext->space = space;
    }
    ext->frustumSectors[ext->numSectors++] = sector;
    return true;
}

// The sectors in the camera's frustum, in the world's render order.
void FindVisibleSectors(Camera* camera, CameraWorldExt* ext) {
    ext->numSectors = 0;
    const World* world = ext->world;
    const BBox& frustum = camera->frustumBoundBox;
    const Vector3& eye = FrameGetLTM(camera->object.frame)->pos;
    SectorNode* stack[SectorWalkDepth];
    i32 top = 0;
    stack[top++] = world->rootSector;
    while (top > 0) {
        SectorNode* node = stack[--top];
        if (node->type == SectorNodeSector) {
            auto* sector = reinterpret_cast<WorldSector*>(node);
            bool outside = false;
            // One plane that rejects the box settles it, and the short circuit skips the remaining
            // tests. A box that misses the frustum but lies wholly outside no single plane still
            // passes, so the list can hold a few sectors too many.
            for (const FrustumPlane& plane : camera->frustumPlanes)
                outside = outside || OutsidePlane(sector->boundingBox, plane);
            if (!outside && !AppendVisible(ext, sector)) return;
            continue;
        }
        const auto* plane = reinterpret_cast<const PlaneSector*>(node);
        // The two extents can overlap, so both sides may need a visit. With leftValue 12 and
        // rightValue 10, a frustum box from 11 to 20 takes both sides, while one from 13 to 20
        // takes only the right. A side that is not needed becomes null.
        SectorNode* left = AxisValue(frustum.inf, plane->type) < plane->leftValue ? plane->leftSubTree : nullptr;
        SectorNode* right = AxisValue(frustum.sup, plane->type) > plane->rightValue ? plane->rightSubTree : nullptr;
        const bool eyeLeft = AxisValue(eye, plane->type) < plane->value;
        // The side visited first goes on the stack last.
        const bool nearFirst = world->renderOrder == WorldRenderFrontToBack;
        // With the eye at 3 and the plane at 5, front to back visits the left side first and any
        // other order the right side first. If the chosen side is null, the comparison below still
        // puts the remaining one in second.
        SectorNode* first = eyeLeft == nearFirst ? left : right;
        SectorNode* second = first == left ? right : left;
        // Room for two is required even when one side was dropped. A tree that needs more ends the
        // search with the sectors found so far.
        if (top + 2 > SectorWalkDepth) {
            ErrorReport(CoreModuleId, ErrInvalidEnum);
            return;
        }
        if (second) stack[top++] = second;
        if (first) stack[top++] = first;
    }
}

// The world and the counter are set before the saved callback runs, so that callback already sees
// them. The counter advances for each camera update, not for each displayed picture: two cameras
// drawn for one picture move it by two.
Camera* WorldBeginUpdate(Camera* camera) {
    WorldObjectGlobals* globals = WorldObjectModuleGlobals();
    const CameraWorldExt* ext = CameraExt(camera);
    if (globals) {
        globals->curWorld = ext->world;
        ++globals->renderFrame;
    }
    return ext->savedBeginUpdate(camera);
}

// The current world is cleared before the saved callback, which therefore has to manage without
// WorldGetCurrent().
Camera* WorldEndUpdate(Camera* camera) {
    if (WorldObjectGlobals* globals = WorldObjectModuleGlobals()) globals->curWorld = nullptr;
    return CameraExt(camera)->savedEndUpdate(camera);
}

// The search comes after the saved sync, so it reads the frustum planes and box as that sync left
// them. With no world or no frame the list stays as it was.
ObjectHasFrame* CameraWorldSync(ObjectHasFrame* object) {
    auto* camera = reinterpret_cast<Camera*>(object);
    CameraWorldExt* ext = CameraExt(camera);
    if (ext->savedSync && !ext->savedSync(object)) return nullptr;
    if (ext->world && camera->object.frame) FindVisibleSectors(camera, ext);
    return object;
}

// The callbacks are saved before they are replaced. In the other order the hooks would save
// themselves and call themselves without end.
void* CameraExtConstruct(void* object, i32 offset, i32) {
    auto* camera = static_cast<Camera*>(object);
    auto* ext = Ext<CameraWorldExt>(object, offset);
    *ext = CameraWorldExt{nullptr, 0, 0, nullptr, camera->beginUpdate, camera->endUpdate, camera->object.sync};
    camera->beginUpdate = WorldBeginUpdate;
    camera->endUpdate = WorldEndUpdate;
    camera->object.sync = CameraWorldSync;
    return object;
}

// Writes the saved callbacks back over whatever is there now, so a hook put on top of these later
// is dropped with them.
void* CameraExtDestruct(void* object, i32 offset, i32) {
    auto* camera = static_cast<Camera*>(object);
    auto* ext = Ext<CameraWorldExt>(object, offset);
    if (ext->frustumSectors) engineInstance->memoryFuncs.free(ext->frustumSectors);
    camera->beginUpdate = ext->savedBeginUpdate;
    camera->endUpdate = ext->savedEndUpdate;
    camera->object.sync = ext->savedSync;
    *ext = CameraWorldExt{};
    return object;
}

// The copy joins the world by itself instead of taking over the extension's bytes. Sharing the
// sector array would make both cameras free it.
void* CameraExtCopy(void* destination, const void* source, i32 offset, i32) {
    World* world = Ext<CameraWorldExt>(source, offset)->world;
    if (world) WorldAddCamera(world, static_cast<Camera*>(destination));
    return destination;
}

void* AtomicExtConstruct(void* object, i32 offset, i32) {
    auto* atomic = static_cast<Atomic*>(object);
    *Ext<AtomicWorldExt>(object, offset) = AtomicWorldExt{nullptr, atomic->object.sync};
    atomic->object.sync = AtomicWorldSync;
    return object;
}

// With the module closed there is no free list to take the ties back, so they are left alone.
void* AtomicExtDestruct(void* object, i32 offset, i32) {
    auto* atomic = static_cast<Atomic*>(object);
    auto* ext = Ext<AtomicWorldExt>(object, offset);
    if (ext->world && WorldObjectModuleGlobals()) FreeAtomicTies(atomic);
    atomic->object.sync = ext->savedSync;
    *ext = AtomicWorldExt{};
    return object;
}

void* ClumpExtConstruct(void* object, i32 offset, i32) {
    const WorldObjectGlobals* globals = WorldObjectModuleGlobals();
    *Ext<ClumpWorldExt>(object, offset) = ClumpWorldExt{nullptr, globals ? globals->clumpCounter : 0};
    return object;
}

// Takes out the clump alone, without visiting its members as WorldRemoveClump does; atomics,
// lights and cameras undo their own part in their own extension destructors.
void* ClumpExtDestruct(void* object, i32 offset, i32) {
    auto* ext = Ext<ClumpWorldExt>(object, offset);
    if (ext->world) {
        LLLinkRemove(&static_cast<Clump*>(object)->inWorldLink);
        --ext->world->numClumpsInWorld;
    }
    ext->world = nullptr;
    return object;
}

void* LightExtConstruct(void* object, i32 offset, i32) {
    auto* light = static_cast<Light*>(object);
    *Ext<LightWorldExt>(object, offset) = LightWorldExt{nullptr, light->object.sync};
    light->object.sync = LightWorldSync;
    return object;
}

void* LightExtDestruct(void* object, i32 offset, i32) {
    auto* light = static_cast<Light*>(object);
    auto* ext = Ext<LightWorldExt>(object, offset);
    // Going through WorldRemoveLight frees the ties and also takes the light out of the world's
    // light list, which would otherwise still link to it.
    if (ext->world && WorldObjectModuleGlobals()) WorldRemoveLight(ext->world, light);
    light->object.sync = ext->savedSync;
    *ext = LightWorldExt{};
    return object;
}

void* LightExtCopy(void* destination, const void* source, i32 offset, i32) {
    World* world = Ext<LightWorldExt>(source, offset)->world;
    if (world) WorldAddLight(world, static_cast<Light*>(destination));
    return destination;
}

// An object joining (or leaving) the world given as data.
template <typename T, World* (*Operation)(World*, T*)>
T* ApplyToMember(T* member, void* world) {
    // The member is returned whatever the operation gives. WorldRemoveCamera, for one, gives null
    // for a camera in no world, and passing that on could end the walk over the members early.
    Operation(static_cast<World*>(world), member);
    return member;
}

// Copies of atomics and clumps start outside any world.
void* NoWorldCopy(void* destination, const void*, i32, i32) { return destination; }

}  // namespace

// The offset keeps its value after a close, so the open count decides whether the globals may be
// used. Callers must expect null.
WorldObjectGlobals* WorldObjectModuleGlobals() {
    return worldObjectModuleOpenCount > 0 ? EngineModuleGlobals<WorldObjectGlobals>(worldObjectModuleOffset)
                                          : nullptr;
}

// The counter starts from 1 when the module opens; 0 is the answer while it is closed.
u16 WorldGetRenderFrame() {
    const WorldObjectGlobals* globals = WorldObjectModuleGlobals();
    return globals ? globals->renderFrame : 0;
}

World* WorldGetCurrent() {
    const WorldObjectGlobals* globals = WorldObjectModuleGlobals();
    return globals ? globals->curWorld : nullptr;
}

// The visible sectors are not known until the next camera sync. A world keeps no list of its
// cameras, so one added on its own must also be removed on its own.
World* WorldAddCamera(World* world, Camera* camera) {
    MarkFrame(camera->object.frame);
    CameraExt(camera)->world = world;
    return world;
}

// The world to leave is taken from the extension, not from the argument. Gives the world that was
// left, or null if the camera was in none.
World* WorldRemoveCamera(World* /*world*/, Camera* camera) {
    CameraWorldExt* ext = CameraExt(camera);
    if (!ext->world) return nullptr;
    World* world = ext->world;
    if (ext->frustumSectors) engineInstance->memoryFuncs.free(ext->frustumSectors);
    ext->frustumSectors = nullptr;
    // Has to go to zero together with the pointer: AppendVisible trusts the space and would
    // otherwise write through a null array.
    ext->space = 0;
    ext->numSectors = 0;
    ext->world = nullptr;
    return world;
}

World* CameraGetWorld(const Camera* camera) { return CameraExt(camera)->world; }

// The array stays the camera's. The next sync refills and may move it, and WorldRemoveCamera frees
// it, so callers should not keep the pointer. It can be null when the count is 0.
WorldSector** CameraGetVisibleSectors(const Camera* camera, i32* count) {
    const CameraWorldExt* ext = CameraExt(camera);
    *count = ext->numSectors;
    return ext->frustumSectors;
}

// Makes no ties itself: walks over a sector's atomics find this one only after AtomicWorldSync has
// run with the world set. That sync also frees ties left from a world the atomic was in before.
World* WorldAddAtomic(World* world, Atomic* atomic) {
    MarkFrame(atomic->object.frame);
    AtomicExt(atomic)->world = world;
    return world;
}

// The world argument is only handed back; the ties and the extension are cleared whichever world
// the atomic was in.
World* WorldRemoveAtomic(World* world, Atomic* atomic) {
    if (atomic->repEntry) ResourceEntryFree(atomic->repEntry);
    FreeAtomicTies(atomic);
    AtomicExt(atomic)->world = nullptr;
    return world;
}

// Can be asked before the extension is registered, and then gives null.
World* AtomicGetWorld(const Atomic* atomic) { return atomicExtOffset >= 0 ? AtomicExt(atomic)->world : nullptr; }

World* WorldAddLight(World* world, Light* light) {
    // The light has a single inWorld link, so it must leave one list before it enters another.
    // This also covers adding it again to the same world, which would otherwise link it twice.
    if (World* previous = LightExt(light)->world) WorldRemoveLight(previous, light);
    LightExt(light)->world = world;
    if (LightIsLocal(light)) {
        MarkFrame(light->object.frame);
        LLLinkAddAfter(&light->inWorld, &world->localLightList);
    } else {
        LLLinkAddAfter(&light->inWorld, &world->directionalLightList);
    }
    return world;
}

World* WorldRemoveLight(World* world, Light* light) {
    FreeLightTies(light);
    LightExt(light)->world = nullptr;
    LLLinkRemove(&light->inWorld);
    // Leaves the light with no pointers into the old world's list.
    LLLinkInitialize(&light->inWorld);
    return world;
}

World* LightGetWorld(const Light* light) { return LightExt(light)->world; }

World* WorldAddClump(World* world, Clump* clump) {
    ClumpWorldExt* ext = ClumpExt(clump);
    // Leaving first keeps the clump count right in both worlds, and also when the clump is added
    // again to the world it is already in.
    if (ext->world) WorldRemoveClump(ext->world, clump);
    LLLinkAddAfter(&clump->inWorldLink, &world->clumpList);
    ++world->numClumpsInWorld;
    ext->world = world;
    ClumpForAllAtomics(clump, ApplyToMember<Atomic, WorldAddAtomic>, world);
    ClumpForAllLights(clump, ApplyToMember<Light, WorldAddLight>, world);
    ClumpForAllCameras(clump, ApplyToMember<Camera, WorldAddCamera>, world);
    // Done after the members have joined, so their extensions already name the world when the
    // clump's frame is marked.
    if (clump->frame) {
        MatrixOptimize(&clump->frame->modelling, nullptr);
        FrameUpdateObjects(clump->frame);
    }
    return world;
}

World* WorldRemoveClump(World* world, Clump* clump) {
    ClumpWorldExt* ext = ClumpExt(clump);
    // Gives null and changes nothing for a clump of another world. WorldObjectsLeave takes clumps
    // off the head of the list until it is empty, so it relies on each listed clump naming that
    // world in its extension.
    if (ext->world != world) return nullptr;
    LLLinkRemove(&clump->inWorldLink);
    LLLinkInitialize(&clump->inWorldLink);
    --world->numClumpsInWorld;
    ext->world = nullptr;
    ClumpForAllAtomics(clump, ApplyToMember<Atomic, WorldRemoveAtomic>, world);
    ClumpForAllLights(clump, ApplyToMember<Light, WorldRemoveLight>, world);
    ClumpForAllCameras(clump, ApplyToMember<Camera, WorldRemoveCamera>, world);
    return world;
}

World* ClumpGetWorld(const Clump* clump) { return ClumpExt(clump)->world; }

// Atomics with the collision flag come first; the second list is walked only if no callback
// stopped the first. The atomics are those tied at their last sync.
WorldSector* WorldSectorForAllAtomics(WorldSector* sector, AtomicSectorCallBack callBack, void* data) {
    auto visit = [&](LLLink* link) { return callBack(AtomicTieInSector(link)->apAtom, data) != nullptr; };
    if (LLLinkForEach(&sector->collAtomicsInWorldSector, visit))
        LLLinkForEach(&sector->noCollAtomicsInWorldSector, visit);
    return sector;
}

WorldSector* WorldSectorForAllLights(WorldSector* sector, LightSectorCallBack callBack, void* data) {
    LLLinkForEach(&sector->lightsInWorldSector,
                  [&](LLLink* link) { return callBack(LightTieInSector(link)->light, data) != nullptr; });
    return sector;
}

// Walks the same ties from the atomic's side, so it gives the sectors found by the last sync and
// tests no boxes.
Atomic* AtomicForAllWorldSectors(Atomic* atomic, WorldSectorCallBack callBack, void* data) {
    LLLinkForEach(&atomic->llWorldSectorsInAtomic,
                  [&](LLLink* link) { return callBack(AtomicTieOfAtomic(link)->worldSector, data) != nullptr; });
    return atomic;
}

// Clumps go first and take their members with them; the later steps deal with lights and atomics
// that joined on their own.
void WorldObjectsLeave(World* world) {
    if (!WorldObjectModuleGlobals()) return;
    while (!LLLinkIsEmpty(&world->clumpList)) WorldRemoveClump(world, ClumpInWorld(world->clumpList.next));
    for (LLLink* list : {&world->localLightList, &world->directionalLightList})
        while (!LLLinkIsEmpty(list)) WorldRemoveLight(world, LightInWorld(list->next));
    // The world has no list of atomics, so they are reached through the sectors' ties. The
    // callback frees the very tie being visited, so the list walk must have read the next link
    // before each call.
    SectorWalk(world->rootSector, [world](WorldSector* sector) {
        WorldSectorForAllAtomics(sector, ApplyToMember<Atomic, WorldRemoveAtomic>, world);
        return true;
    });
}

// Unties from the sector's side: the objects lose their link to this sector but still name their
// world.
void WorldSectorFreeTies(WorldSector* sector) {
    if (!WorldObjectModuleGlobals()) return;
    for (LLLink* list : {&sector->collAtomicsInWorldSector, &sector->noCollAtomicsInWorldSector})
        while (!LLLinkIsEmpty(list)) FreeAtomicTie(AtomicTieInSector(list->next));
    while (!LLLinkIsEmpty(&sector->lightsInWorldSector))
        FreeLightTie(LightTieInSector(sector->lightsInWorldSector.next));
}

// Gives 1 only when all registrations succeed. A negative offset means failure, and the stream
// extensions are attached only once the four object extensions have valid offsets.
i32 WorldObjectsAttach() {
    if (EngineRegisterPlugin(static_cast<i32>(sizeof(WorldObjectGlobals)), WorldObjectModuleId, WorldObjectModuleOpen,
                             WorldObjectModuleClose) < 0)
        return 0;
    cameraExtOffset = CameraRegisterPlugin(static_cast<i32>(sizeof(CameraWorldExt)), WorldObjectModuleId,
                                           CameraExtConstruct, CameraExtDestruct, CameraExtCopy);
    atomicExtOffset = AtomicRegisterPlugin(static_cast<i32>(sizeof(AtomicWorldExt)), WorldObjectModuleId,
                                           AtomicExtConstruct, AtomicExtDestruct, NoWorldCopy);
    clumpExtOffset = ClumpRegisterPlugin(static_cast<i32>(sizeof(ClumpWorldExt)), WorldObjectModuleId,
                                         ClumpExtConstruct, ClumpExtDestruct, NoWorldCopy);
    lightExtOffset = LightRegisterPlugin(static_cast<i32>(sizeof(LightWorldExt)), WorldObjectModuleId,
                                         LightExtConstruct, LightExtDestruct, LightExtCopy);
    return cameraExtOffset >= 0 && atomicExtOffset >= 0 && clumpExtOffset >= 0 && lightExtOffset >= 0 &&
                   WorldStreamExtensionsAttach()
               ? 1
               : 0;
}

void* WorldObjectModuleOpen(void* instance, i32 offset, i32 /*size*/) {
    worldObjectModuleOffset = offset;
    WorldObjectGlobals* globals = EngineModuleGlobals<WorldObjectGlobals>(offset);
    *globals = WorldObjectGlobals{};
    globals->atomicTieFreeList =
        FreeListCreateAndPreallocate(static_cast<i32>(sizeof(AtomicSectorTie)), TiesPerBlock,
                                     static_cast<i32>(alignof(AtomicSectorTie)), 1, &atomicTieFreeListDescriptor);
    globals->lightTieFreeList =
        FreeListCreateAndPreallocate(static_cast<i32>(sizeof(LightSectorTie)), TiesPerBlock,
                                     static_cast<i32>(alignof(LightSectorTie)), 1, &lightTieFreeListDescriptor);
    // The globals were cleared above, so a null pointer tells which list was not made, and only
    // the other is destroyed. The open count has not been raised yet, so
    // WorldObjectModuleGlobals() does not offer the emptied record.
    if (!globals->atomicTieFreeList || !globals->lightTieFreeList) {
        if (globals->atomicTieFreeList) FreeListDestroy(globals->atomicTieFreeList);
        if (globals->lightTieFreeList) FreeListDestroy(globals->lightTieFreeList);
        *globals = WorldObjectGlobals{};
        return nullptr;
    }
    globals->renderFrame = 1;
    ++worldObjectModuleOpenCount;
    return instance;
}

// Objects should give up their ties before this. Once the count is back at zero, the extension
// destructors and WorldObjectsLeave skip their tie work.
void* WorldObjectModuleClose(void* instance, i32 offset, i32 /*size*/) {
    WorldObjectGlobals* globals = EngineModuleGlobals<WorldObjectGlobals>(offset);
    FreeListDestroy(globals->atomicTieFreeList);
    FreeListDestroy(globals->lightTieFreeList);
    *globals = WorldObjectGlobals{};
    --worldObjectModuleOpenCount;
    return instance;
}
