// The atomic node: instancing of an atomic's geometry, its lighting, and
// the node that runs both and draws.
#include <cstddef>
#include <cstring>
#include <vector>

#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/driver/d3d8/d3d8vbpool.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/plcore/resource.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/light.h"
#include "renderlib/world/mesh.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8allinone.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8lights.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8vertexfill.h"
#include "renderlib/world/worldobj.h"

namespace {

// The pipeline plug-in whose morphing atomics keep their vertices in the pool.
constexpr u32 PoolMorphPipelinePlugin = 0x12E;

// Vertex components to fill.
enum : u32 {
    // These bits pick what Fill rewrites in each vertex, and components whose bit is clear keep
    // the bytes already in the buffer.
    FillPositions = 0x1,
    FillNormals = 0x2,
    FillColours = 0x4,
    FillTexCoords = 0x8,  // set i: FillTexCoords << i
    FillAll = 0xFFFFFFFFu,
};

// The components a geometry's lock flags say changed.
u32 ChangedComponents(u16 lockFlags) {
    u32 components = 0;
    if (lockFlags & GeometryLockVertices) components |= FillPositions;
    if (lockFlags & GeometryLockNormals) components |= FillNormals;
    if (lockFlags & GeometryLockPrelight) components |= FillColours;
    // The shift brings the lock bit of set i down to bit i, and the multiplication by 8 lifts it
    // to FillTexCoords << i. Lock bit 0x20 gives 2, then 0x10, which is the bit for set 1.
    components |= static_cast<u32>((lockFlags & GeometryLockTexCoordsAll) >> 4) * FillTexCoords;
    return components;
}

// Where the vertices come from: one morph target, or between two.
struct MorphSource {
    // With a single morph target end is null, so t must then be 0 to keep Blend away from it.
    const MorphTarget* start;
    const MorphTarget* end;
    f32 t;  // 0: the start alone
};

// Picks the morph targets to read. If either interpolator index is out of range, both fall back to
// target 0, so the vertices stay readable. With equal targets t is forced to 0 and the blend is
// skipped.
MorphSource SourceOf(const Atomic* atomic, const Geometry* geometry) {
    if (geometry->numMorphTargets == 1) return MorphSource{&geometry->morphTarget[0], nullptr, 0.0f};
    i32 start = atomic->interpolator.startMorphTarget;
    i32 end = atomic->interpolator.endMorphTarget;
    if (start < 0 || end < 0 || start >= geometry->numMorphTargets || end >= geometry->numMorphTargets) start = end = 0;
    // Turns the interpolator's position into a fraction of the way from start to end: position 0.5
    // with recipTime 2 gives 1, the end target itself.
    const f32 t = atomic->interpolator.position * atomic->interpolator.recipTime;
    return MorphSource{&geometry->morphTarget[start], &geometry->morphTarget[end], start == end ? 0.0f : t};
}

// Linear blend of element i. At t 0 it returns before touching end, which may be null.
Vector3 Blend(const Vector3* start, const Vector3* end, f32 t, u32 i) {
    if (t == 0.0f) return start[i];
    const Vector3& a = start[i];
    const Vector3& b = end[i];
    return Vector3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The mesh's vertices in order of first use by its indices: the geometry
// index of each new vertex. Empty when every vertex of the range is used.
std::vector<u32> FirstUseOrder(const MeshEntry& source, const InstancedMesh& mesh) {
    // Slots are relative to minVertexIndex, so mesh must still hold the full index range here, not
    // a compacted count. 0xFFFFFFFF marks a vertex not met yet.
    std::vector<u32> newIndex(mesh.numVertices, 0xFFFFFFFFu);
    std::vector<u32> order;
    for (u32 i = 0; i < source.numIndices; ++i) {
        const u32 relative = source.indices[i] - mesh.minVertexIndex;
        if (newIndex[relative] != 0xFFFFFFFFu) continue;
        newIndex[relative] = static_cast<u32>(order.size());
        // With lowest index 10, a range of 5 and indices 12, 10, 14, 12, the order becomes 12, 10,
        // 14 and the repeated 12 is skipped.
        order.push_back(source.indices[i]);
    }
    // When the whole range is used there is nothing to drop, so the original numbering is kept
    // even if first use would order it differently.
    if (order.size() == mesh.numVertices) order.clear();
    return order;
}

// Renumbers the index buffer in order of first use.
bool CompactIndices(InstancedMesh* mesh, const std::vector<u32>& order) {
    std::vector<u16> newIndex(mesh->numVertices, 0);
    // Inverts the order into a map from old relative index to new one. Order 12, 10, 14 with
    // lowest index 10 sets slot 2 to 0, slot 0 to 1 and slot 4 to 2.
    for (u32 i = 0; i < order.size(); ++i) newIndex[order[i] - mesh->minVertexIndex] = static_cast<u16>(i);
    BYTE* data = nullptr;
    if (D3D8Failed(mesh->indexBuffer->Lock(0, mesh->numIndices * sizeof(u16), &data, 0))) return false;
    auto* indices = reinterpret_cast<u16*>(data);
    // The buffer is rewritten in place, so this may run only once per index buffer; the mesh's
    // compacted flag guards that. Each index is looked up by value, so it does not matter that the
    // triangles may have been sorted since.
    for (u32 i = 0; i < mesh->numIndices; ++i) indices[i] = newIndex[indices[i]];
    mesh->indexBuffer->Unlock();
    // The count shrinks only after the lock succeeded, so a failure leaves indices and count in
    // agreement.
    mesh->numVertices = static_cast<u32>(order.size());
    return true;
}

// Writes the chosen components of every vertex of the mesh, in the order given or, if that is
// empty, straight through the index range. Returns false before locking if a vertex would lie
// outside the geometry.
bool Fill(Atomic* atomic, InstancedMesh* mesh, u32 components, const std::vector<u32>& order, bool discard) {
    const Geometry* geometry = atomic->geometry;
    const D3D8VertexLayout layout = D3D8MakeVertexLayout(geometry->flags, geometry->numTexCoordSets);
    // Every vertex read must be one of the geometry's.
    const u64 last = order.empty() ? u64{mesh->minVertexIndex} + mesh->numVertices : 0;
    // last is one past the highest vertex read, summed in 64 bits so that it cannot wrap. With an
    // explicit order it is 0 and the loop below checks each index instead.
    if (last > static_cast<u64>(geometry->numVertices)) return false;
    for (u32 index : order)
        if (index >= static_cast<u32>(geometry->numVertices)) return false;
    u8* vertices = D3D8MeshLockVertices(mesh, discard);
    if (!vertices) return false;
    // Discarding gives up the old contents, so a partial fill would leave the other components
    // undefined.
    if (discard) components = FillAll;

    const MorphSource source = SourceOf(atomic, geometry);
    const bool normals = (geometry->flags & GeometryNormals) != 0;
    const bool colours = (geometry->flags & GeometryPrelit) && (components & FillColours);
    const RGBA* modulate = (geometry->flags & GeometryModulateMaterialColor) ? &mesh->material->color : nullptr;
    // ANDing the alphas leaves 0xFF only if each one is 255: a single 0x80 turns the result into
    // 0x80.
    u8 alphas = 0xFF;
    for (u32 j = 0; j < mesh->numVertices; ++j) {
        const u32 i = order.empty() ? mesh->minVertexIndex + j : order[j];
        u8* vertex = vertices + j * layout.stride;
        // Positions sit at the start of the vertex; the other components go to the offsets the
        // layout gives.
        if (components & FillPositions) {
            const Vector3 p = Blend(source.start->verts, source.end ? source.end->verts : nullptr, source.t, i);
            std::memcpy(vertex, &p, 12);
        }
        if (normals && (components & FillNormals)) {
            const Vector3 n = Blend(source.start->normals, source.end ? source.end->normals : nullptr, source.t, i);
            std::memcpy(vertex + layout.normalOffset, &n, 12);
        }
        if (colours) {
            const u32 colour = D3D8PrelightColour(geometry->preLitLum[i], modulate);
            std::memcpy(vertex + layout.colourOffset, &colour, 4);
            alphas &= geometry->preLitLum[i].alpha;
        }
        for (i32 set = 0; set < layout.numTexSets; ++set)
            if (components & (FillTexCoords << set))
                std::memcpy(vertex + layout.texOffset + 8 * set, &geometry->texCoords[set][i], 8);
    }
    mesh->vertexBuffer->Unlock();
    // Set only when colours were written; otherwise the flag from the earlier fill still holds.
    if (colours) mesh->vertexAlpha = alphas != 0xFF ? 1 : 0;
    // Records which device reset the contents belong to, for Emptied to compare later.
    mesh->fillReset = d3d8Driver.resetCount;
    return true;
}

// A buffer of its own made again by a device reset since it was filled.
bool Emptied(const InstancedMesh& mesh) { return !mesh.sharedPool && mesh.fillReset != d3d8Driver.resetCount; }

// Atomics with two or more morph targets get a buffer per mesh under hardware transform, because
// their vertices are rewritten as they animate. The one plug-in pipeline is excepted and stays in
// the pool.
bool OwnBuffer(const Atomic* atomic) {
    return atomic->geometry->numMorphTargets >= 2 && D3D8HasHardwareTnL() &&
           !(atomic->pipeline && atomic->pipeline->pluginId == PoolMorphPipelinePlugin);
}

// What the sector walk hands to LightLocal. The stamp identifies this one walk, and any reports
// back whether a light was set.
struct LocalLighting {
    Atomic* atomic;
    const Sphere* sphere;
    u16 stamp;
    bool any;
};

// Sets a local light if it reaches the atomic's bounding sphere. The light is returned whatever
// the outcome.
Light* LightLocal(Light* light, void* data) {
    auto* lighting = static_cast<LocalLighting*>(data);
    if (light->lightFrame == lighting->stamp || !(LightGetFlags(light) & LightLightAtomics)) return light;
    // Stamped before the distance test, so a light met again through another sector is skipped
    // whether it was accepted or rejected.
    light->lightFrame = lighting->stamp;
    const Vector3& at = FrameGetLTM(LightGetFrame(light))->pos;
    const Vector3& centre = lighting->sphere->center;
    const f32 dx = at.x - centre.x, dy = at.y - centre.y, dz = at.z - centre.z;
    const f32 reach = LightGetRadius(light) + lighting->sphere->radius;
    // Compares squares to avoid a root. Light radius 10 and sphere radius 5 give 225; an offset of
    // (9, 12, 0) also gives 225, so spheres that merely touch do not count.
    if (reach * reach > dx * dx + dy * dy + dz * dz && D3D8SetLocalLight(light)) lighting->any = true;
    return light;
}

// Passes the LocalLighting on to every light of one sector the atomic lies in.
WorldSector* SectorLights(WorldSector* sector, void* data) {
    WorldSectorForAllLights(sector, LightLocal, data);
    return sector;
}

}  // namespace

// Fills one mesh of the atomic. The first time it may compact the mesh and takes vertex space; on
// a reinstance it refills the space the mesh already has.
i32 D3D8AtomicInstanceMesh(void* object, InstancedMesh* mesh, i32 reinstance) {
    auto* atomic = static_cast<Atomic*>(object);
    Geometry* geometry = atomic->geometry;
    std::vector<u32> order;
    // A new mesh with no more indices than vertices in its range probably leaves some unused: 3
    // indices over a range of 5 use at most 3. Morphing atomics are left out, which lets
    // D3D8AtomicReinstance fill them without an order.
    if (geometry->numMorphTargets == 1 && mesh->indexBuffer &&
        ((!reinstance && mesh->numIndices <= mesh->numVertices) || mesh->compacted)) {
        // The numbering comes from the mesh header's indices every time, so
        // that a refill of a compacted mesh reads the same vertices.
        const MeshEntry& source = MeshHeaderGetMeshes(geometry->mesh)[mesh->meshIndex];
        if (mesh->compacted) {
            const u32 compactedCount = mesh->numVertices;
            // numVertices now holds the compacted count, but FirstUseOrder needs the full range,
            // so the range is worked out again and the count put back afterwards.
            D3D8IndexRange(source.indices, source.numIndices, &mesh->numVertices, &mesh->minVertexIndex);
            order = FirstUseOrder(source, *mesh);
            mesh->numVertices = compactedCount;
        } else {
            order = FirstUseOrder(source, *mesh);
            if (!order.empty() && !CompactIndices(mesh, order)) return 0;
            mesh->compacted = order.empty() ? 0 : 1;
        }
    }
    if (!reinstance) {
        const D3D8VertexLayout layout = D3D8MakeVertexLayout(geometry->flags, geometry->numTexCoordSets);
        // Comes after compaction so that space is taken for the reduced count. Release later hands
        // back stride times numVertices, so the count must not change while the space is held.
        if (!D3D8MeshTakeVertexSpace(mesh, layout, OwnBuffer(atomic))) return 0;
        return Fill(atomic, mesh, FillAll, order, false) ? 1 : 0;
    }
    // A mesh in the pool gets only what the lock flags name. A buffer of its own is discarded and
    // therefore refilled whole.
    return Fill(atomic, mesh, ChangedComponents(geometry->lockedSinceLastInst), order, !mesh->sharedPool) ? 1 : 0;
}

// A single morph target goes through the per-mesh callback. Morphing atomics are filled here
// directly, and only when the interpolator, the geometry or a device reset calls for it.
i32 D3D8AtomicReinstance(void* object, InstancedMeshHeader* instanced, const MeshHeader* meshHeader,
                         D3D8InstanceMeshCallBack perMesh) {
    auto* atomic = static_cast<Atomic*>(object);
    const Geometry* geometry = atomic->geometry;
    if (geometry->numMorphTargets == 1) return D3D8ReinstanceMeshes(atomic, instanced, meshHeader, perMesh);
    InstancedMesh* meshes = InstancedMeshes(instanced);
    bool emptied = false;
    // One emptied buffer is enough to have every mesh refilled completely.
    for (u16 i = 0; i < instanced->numMeshes; ++i) emptied = emptied || Emptied(meshes[i]);
    const bool moved = (atomic->interpolator.flags & AtomicInterpolatorDirtyInstance) || geometry->lockedSinceLastInst;
    if (!moved && !emptied) return 1;
    // Morphing: positions and normals follow the interpolator, the rest
    // what was changed; an emptied buffer gets everything.
    const u32 components = emptied ? FillAll
                                   : FillPositions | FillNormals | ChangedComponents(geometry->lockedSinceLastInst);
    // The empty order is right because meshes with several morph targets are not compacted.
    for (u16 i = 0; i < instanced->numMeshes; ++i)
        if (meshes[i].numVertices > 0 && !Fill(atomic, &meshes[i], components, {}, !meshes[i].sharedPool)) return 0;
    return 1;
}

// Collects the lights for one atomic in a fixed sequence: ambient cleared, global lights, local
// lights, then D3D8LightsFinish to switch them on. Without normals only the ambient sum can light
// it.
void D3D8AtomicLighting(void* object) {
    auto* atomic = static_cast<Atomic*>(object);
    const Geometry* geometry = atomic->geometry;
    World* world = WorldGetCurrent();
    if (!(geometry->flags & GeometryLight) || !world) {
        D3D8LightsFinish(0, D3D8ObjectAtomic);
        return;
    }
    const bool normals = (geometry->flags & GeometryNormals) != 0;
    // The sum lives in the driver and would otherwise carry over from the object lit before.
    D3D8LightsResetAmbient();
    bool any = false;
    // The list is circular with its head in the world, so the walk ends on returning to the head.
    // Each link is embedded in a light, hence the offset.
    for (LLLink* link = world->directionalLightList.next; link != &world->directionalLightList; link = link->next) {
        Light* light = LLLinkGetData<Light>(link, offsetof(Light, inWorld));
        if (!(LightGetFlags(light) & LightLightAtomics)) continue;
        // Whatever in this list is not directional counts as ambient.
        if (LightGetType(light) != LightDirectional) {
            D3D8LightsAddAmbient(light);
            any = true;
        } else if (normals && D3D8SetDirectionalLight(light)) {
            any = true;
        }
    }
    // Decided by the global lights alone, before any local light is looked for.
    D3D8SetRenderState(D3DRS_AMBIENT, any ? 0xFFFFFFFFu : 0u);
    if (normals) {
        // Raising the global frame counter gives this walk a stamp of its own, so marks left by
        // earlier atomics do not hide a light.
        LocalLighting lighting{atomic, AtomicGetWorldBoundingSphere(atomic), ++WorldObjectModuleGlobals()->lightFrame,
                               false};
        AtomicForAllWorldSectors(atomic, SectorLights, &lighting);
        any = any || lighting.any;
    }
    D3D8LightsFinish(any ? 1 : 0, D3D8ObjectAtomic);
}
