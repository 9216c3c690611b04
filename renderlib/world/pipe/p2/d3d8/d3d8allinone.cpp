/*
 * Draws atomics and world sectors through Direct3D 8 pipeline nodes. Each node's private data
 * holds four functions: build instanced data, refresh it, set lighting and render. A node body
 * skips empty objects, obtains instanced data that matches the mesh's serial number, then sets
 * lighting and the world transform before it calls the render function. A body returns 1 when it
 * has finished or there was nothing to draw, and 0 when the device or the instanced data is
 * missing.
 */
#include "renderlib/world/pipe/p2/d3d8/d3d8allinone.h"

#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/plcore/resource.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/mesh.h"
#include "renderlib/world/world.h"
#include "renderlib/world/worldobj.h"

namespace {

AllInOneNodeData* NodeData(PipelineNode* node) { return static_cast<AllInOneNodeData*>(node->privateData); }

bool HasMeshes(const MeshHeader* header) { return header && header->numMeshes > 0; }

// Without a Direct3D 8 device (an engine on another driver) nothing can be
// drawn: the node fails instead of reaching for the device.
bool HasDevice() { return d3d8Driver.device != nullptr; }

// The instanced data in *slot, current for the mesh header: kept and
// refilled where something changed, or made anew. Null on failure.
InstancedMeshHeader* CurrentInstance(const AllInOneNodeData& data, void* object, void* owner, ResourceEntry** slot,
                                     const MeshHeader* meshHeader, bool refill, i32 persistent) {
    if (*slot) {
        InstancedMeshHeader* instanced = InstancedData(*slot);
        // An equal serial number means the mesh has not been rebuilt, so the data can be kept;
        // otherwise it is freed and made anew.
        if (instanced->serialNum == meshHeader->serialNum) {
            if (refill && data.reinstance && !data.reinstance(object, instanced, meshHeader, data.instanceMesh)) {
                // Data whose refresh failed may be half written, so it is not kept for a later
                // draw.
                ResourceEntryFree(*slot);
                return nullptr;
            }
            // Marks the entry as used, so that the resource manager does not treat it as idle.
            ResourcesUseResEntry(*slot);
            return instanced;
        }
        ResourceEntryFree(*slot);
    }
    return D3D8InstanceMeshHeader(object, owner, slot, meshHeader, data.instanceMesh, persistent);
}

i32 AtomicNodeBody(PipelineNode* node, const PipelineNodeParam* params) {
    auto* atomic = static_cast<Atomic*>(params->data);
    Geometry* geometry = atomic->geometry;
    // Tested before the device, so an empty atomic succeeds even on another driver.
    if (!geometry || geometry->numVertices == 0 || !HasMeshes(geometry->mesh)) return 1;
    if (!HasDevice()) return 0;
    const AllInOneNodeData& data = *NodeData(node);
    InstancedMeshHeader* instanced = nullptr;
    if (geometry->flags & GeometryNative) {
        // Native data was made when the geometry was read.
        if (!geometry->repEntry) return 1;
        instanced = InstancedData(geometry->repEntry);
    } else {
        // With a single morph target all atomics of a geometry can draw the same vertices, so the
        // data hangs on the geometry. With more, each atomic has its own interpolated vertices and
        // its own entry.
        const bool shared = geometry->numMorphTargets == 1;
        ResourceEntry** slot = shared ? &geometry->repEntry : &atomic->repEntry;
        void* owner = shared ? static_cast<void*>(geometry) : static_cast<void*>(atomic);
        // Shared data needs a refresh only after the geometry was locked; an atomic's own data is
        // offered for one on every draw.
        const bool refill = geometry->lockedSinceLastInst != 0 || !shared;
        instanced = CurrentInstance(data, atomic, owner, slot, geometry->mesh, refill,
                                    (geometry->flags & GeometryNativeInstance) ? 1 : 0);
        if (!instanced) return 0;
        // Cleared only after success, so a failed attempt leaves the changes marked for the next
        // one.
        atomic->interpolator.flags &= ~AtomicInterpolatorDirtyInstance;
        geometry->lockedSinceLastInst = 0;
    }
    // With this flag the pass ends once the data exists: it is instanced as persistent and not
    // drawn.
    if (geometry->flags & GeometryNativeInstance) return 1;

    data.lighting(atomic);
    Frame* frame = AtomicGetFrame(atomic);
    const Matrix* ltm = frame ? FrameGetLTM(frame) : nullptr;
    D3D8SetTransformWorld(ltm);
    // Normalizing depends on the matrix, so without a frame it is switched off rather than left as
    // the previous object set it.
    if (ltm) D3D8SetNormalizeNormals(ltm);
    else D3D8SetRenderState(D3DRS_NORMALIZENORMALS, 0);
    data.render(instanced, atomic, D3D8ObjectAtomic, geometry->flags);
    return 1;
}

i32 SectorNodeBody(PipelineNode* node, const PipelineNodeParam* params) {
    auto* sector = static_cast<WorldSector*>(params->data);
    const World* world = WorldGetCurrent();
    // The vertex format and flags come from the current world, so a sector outside one is skipped
    // as nothing to draw.
    if (!world || sector->numVertices == 0 || !HasMeshes(sector->mesh)) return 1;
    if (!HasDevice()) return 0;
    const AllInOneNodeData& data = *NodeData(node);
    InstancedMeshHeader* instanced = nullptr;
    if (world->formatFlags & GeometryNative) {
        if (!sector->repEntry) return 1;
        instanced = InstancedData(sector->repEntry);
    } else {
        // No refill is asked for, as a sector's data is renewed only when its mesh header gets
        // another serial number.
        instanced = CurrentInstance(data, sector, sector, &sector->repEntry, sector->mesh, false,
                                    (world->formatFlags & GeometryNativeInstance) ? 1 : 0);
        if (!instanced) return 0;
    }
    if (world->formatFlags & GeometryNativeInstance) return 1;

    data.lighting(sector);
    // A sector has no frame, so the transform and the normalizing left by an atomic must be reset
    // before it is drawn.
    D3D8SetTransformWorld(nullptr);
    D3D8SetRenderState(D3DRS_NORMALIZENORMALS, 0);
    data.render(instanced, sector, D3D8ObjectWorldSector, world->formatFlags);
    return 1;
}

i32 AtomicNodeInit(PipelineNode* node) {
    *NodeData(node) = AllInOneNodeData{D3D8AtomicInstanceMesh, D3D8AtomicReinstance, D3D8AtomicLighting,
                                       D3D8DefaultRenderCallback};
    return 1;
}

// The refresh function may be null because CurrentInstance tests for it; the other three are
// called unchecked.
i32 SectorNodeInit(PipelineNode* node) {
    *NodeData(node) = AllInOneNodeData{D3D8WorldSectorInstanceMesh, nullptr, D3D8WorldSectorLighting,
                                       D3D8DefaultRenderCallback};
    return 1;
}

NodeDefinition Definition(const char* name, NodeBodyFunction body, PipelineNodeInitFunction init) {
    NodeDefinition definition{};
    definition.name = name;
    definition.body = body;
    definition.pipelineNodeInit = init;
    // Reserves the block that NodeData casts to; the init function fills it before a body runs.
    definition.privateDataSize = sizeof(AllInOneNodeData);
    return definition;
}

NodeDefinition atomicNode = Definition("nodeD3D8AtomicAllInOne.csl", AtomicNodeBody, AtomicNodeInit);
NodeDefinition sectorNode = Definition("nodeD3D8WorldSectorAllInOne.csl", SectorNodeBody, SectorNodeInit);

}  // namespace

NodeDefinition* NodeD3D8AtomicAllInOneGetDefinition() { return &atomicNode; }

NodeDefinition* NodeD3D8WorldSectorAllInOneGetDefinition() { return &sectorNode; }

PipelineNode* D3D8AllInOneSetRenderCallback(PipelineNode* node, D3D8AllInOneRenderCallBack callBack) {
    // Changes this node alone, not the shared definition. The body calls the function without a
    // test, so it must not be null.
    NodeData(node)->render = callBack;
    return node;
}

// False covers objects partly inside and the case of no current camera, so it does not mean that
// the object is invisible.
bool D3D8AllInOneInsideFrustum(void* object, i32 objectKind) {
    const Camera* camera = engineInstance->curCamera;
    if (!camera) return false;
    // Atomics are tested by sphere; any other kind is taken to be a world sector and tested by its
    // box.
    if (objectKind == D3D8ObjectAtomic)
        return D3D8CameraIsSphereFullyInsideFrustum(camera, AtomicGetWorldBoundingSphere(static_cast<Atomic*>(object)));
    return D3D8CameraIsBBoxFullyInsideFrustum(camera, &static_cast<WorldSector*>(object)->boundingBox);
}
