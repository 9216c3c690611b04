// The stream extensions of the world library: mesh headers (0x50E), native
// data (0x510) and rights (0x1F) on the objects that carry them.
#include "renderlib/src/plcore/stream.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/material.h"
#include "renderlib/world/mesh.h"
#include "renderlib/world/pipe/p2/d3d8/nativedata.h"
#include "renderlib/world/rights.h"
#include "renderlib/world/worldids.h"
#include "renderlib/world/world.h"
#include "renderlib/world/worldobj.h"

namespace {

// Reduces the flag test to 1 or 0, the form the mesh header functions take. Size, write and read
// each pass this same value, so the three agree on which form of the data they handle.
i32 Native(const Geometry* geometry) { return (geometry->flags & GeometryNative) ? 1 : 0; }

// A geometry without a mesh reports 0 bytes, since there is no header to measure.
i32 GeometryMeshSize(const void* object, i32, i32) {
    const auto* geometry = static_cast<const Geometry*>(object);
    return geometry->mesh ? MeshHeaderStreamGetSize(geometry->mesh, Native(geometry)) : 0;
}

Stream* GeometryMeshWrite(Stream* stream, i32, const void* object, i32, i32) {
    const auto* geometry = static_cast<const Geometry*>(object);
    return MeshHeaderStreamWrite(geometry->mesh, &geometry->matList, Native(geometry), stream);
}

// The geometry's flags, material list and vertex count feed the reader, so they must be set before
// this extension is read.
Stream* GeometryMeshRead(Stream* stream, i32 length, void* object, i32, i32) {
    auto* geometry = static_cast<Geometry*>(object);
    MeshHeader* header =
        MeshHeaderStreamRead(stream, length, &geometry->matList, Native(geometry), geometry->numVertices);
    if (!header) return nullptr;
    // The old header goes only once the new one has been read. A failed read has already returned
    // null, leaving the geometry with the mesh it had.
    if (geometry->mesh) MeshHeaderDestroy(geometry->mesh);
    geometry->mesh = header;
    return stream;
}

// A sector's materials and native flag are its world's.
i32 SectorNative(const World* world) { return (world->formatFlags & GeometryNative) ? 1 : 0; }

// The sector keeps no material list of its own, so its world is looked up first. A sector without
// a mesh or without an owner reports 0 bytes.
i32 SectorMeshSize(const void* object, i32, i32) {
    const auto* sector = static_cast<const WorldSector*>(object);
    const World* world = WorldFindSectorOwner(sector);
    return sector->mesh && world ? MeshHeaderStreamGetSize(sector->mesh, SectorNative(world)) : 0;
}

Stream* SectorMeshWrite(Stream* stream, i32, const void* object, i32, i32) {
    const auto* sector = static_cast<const WorldSector*>(object);
    const World* world = WorldFindSectorOwner(sector);
    return MeshHeaderStreamWrite(sector->mesh, &world->matList, SectorNative(world), stream);
}

// The sector must already be reachable from its world here, because the material list and native
// flag come from there.
Stream* SectorMeshRead(Stream* stream, i32 length, void* object, i32, i32) {
    auto* sector = static_cast<WorldSector*>(object);
    const World* world = WorldFindSectorOwner(sector);
    // A sector with no owner takes the same path as a failed read: null is returned and its
    // present mesh stays.
    MeshHeader* header =
        world ? MeshHeaderStreamRead(stream, length, &world->matList, SectorNative(world), sector->numVertices)
              : nullptr;
    if (!header) return nullptr;
    if (sector->mesh) MeshHeaderDestroy(sector->mesh);
    sector->mesh = header;
    return stream;
}

// Rights come from the object's pipeline.
template <typename T>
i32 RightsSize(const void* object, i32, i32) {
    // T must have a pipeline member. Atomic, World, WorldSector and Material are the types used
    // below.
    return RightsStreamGetSize(static_cast<const T*>(object)->pipeline);
}

// Writes from the same pipeline that the size was taken from, so the two match as long as the
// pipeline does not change in between.
template <typename T>
Stream* RightsWrite(Stream* stream, i32, const void* object, i32, i32) {
    return RightsStreamWrite(stream, static_cast<const T*>(object)->pipeline);
}

// The object is ignored and its pipeline is not set here, so one plain function serves all four
// types.
Stream* RightsRead(Stream* stream, i32 length, void*, i32, i32) { return RightsStreamRead(stream, length); }

}  // namespace

// Each group is worked out in its own variable, so a failure in one does not keep the next from
// being tried. Within a group the chain stops at the first failure. The result is 1 only when all
// three succeed.
i32 WorldStreamExtensionsAttach() {
    const bool meshes =
        GeometryRegisterPlugin(0, MeshHeaderPluginId, nullptr, nullptr, nullptr) >= 0 &&
        GeometryRegisterPluginStream(MeshHeaderPluginId, GeometryMeshRead, GeometryMeshWrite, GeometryMeshSize) >= 0 &&
        WorldSectorRegisterPlugin(0, MeshHeaderPluginId, nullptr, nullptr, nullptr) >= 0 &&
        WorldSectorRegisterPluginStream(MeshHeaderPluginId, SectorMeshRead, SectorMeshWrite, SectorMeshSize) >= 0;
    // The registrations ask for 0 bytes and give no callbacks, so they only make the id known on
    // each type. Success is tested as >= 0, because 0 is a valid result.
    const bool native = GeometryRegisterPlugin(0, NativeDataPluginId, nullptr, nullptr, nullptr) >= 0 &&
                        WorldSectorRegisterPlugin(0, NativeDataPluginId, nullptr, nullptr, nullptr) >= 0 &&
                        D3D8NativeDataPluginAttach();
    // For each type the plugin id is registered before the stream callbacks that refer to it.
    const bool rights =
        AtomicRegisterPlugin(0, RightsPluginId, nullptr, nullptr, nullptr) >= 0 &&
        AtomicRegisterPluginStream(RightsPluginId, RightsRead, RightsWrite<Atomic>, RightsSize<Atomic>) >= 0 &&
        WorldRegisterPlugin(0, RightsPluginId, nullptr, nullptr, nullptr) >= 0 &&
        WorldRegisterPluginStream(RightsPluginId, RightsRead, RightsWrite<World>, RightsSize<World>) >= 0 &&
        WorldSectorRegisterPlugin(0, RightsPluginId, nullptr, nullptr, nullptr) >= 0 &&
        WorldSectorRegisterPluginStream(RightsPluginId, RightsRead, RightsWrite<WorldSector>,
                                        RightsSize<WorldSector>) >= 0 &&
        MaterialRegisterPlugin(0, RightsPluginId, nullptr, nullptr, nullptr) >= 0 &&
        MaterialRegisterPluginStream(RightsPluginId, RightsRead, RightsWrite<Material>, RightsSize<Material>) >= 0;
    return meshes && native && rights ? 1 : 0;
}
