// The stream extensions of the world library: mesh headers (0x50E) and
// rights (0x1F) on the objects that carry them.
#include "renderlib/src/plcore/stream.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/material.h"
#include "renderlib/world/mesh.h"
#include "renderlib/world/rights.h"
#include "renderlib/world/worldids.h"
#include "renderlib/world/worldobj.h"

namespace {

i32 Native(const Geometry* geometry) { return (geometry->flags & GeometryNative) ? 1 : 0; }

i32 GeometryMeshSize(const void* object, i32, i32) {
    const auto* geometry = static_cast<const Geometry*>(object);
    return geometry->mesh ? MeshHeaderStreamGetSize(geometry->mesh, Native(geometry)) : 0;
}

Stream* GeometryMeshWrite(Stream* stream, i32, const void* object, i32, i32) {
    const auto* geometry = static_cast<const Geometry*>(object);
    return MeshHeaderStreamWrite(geometry->mesh, &geometry->matList, Native(geometry), stream);
}

Stream* GeometryMeshRead(Stream* stream, i32 length, void* object, i32, i32) {
    auto* geometry = static_cast<Geometry*>(object);
    MeshHeader* header =
        MeshHeaderStreamRead(stream, length, &geometry->matList, Native(geometry), geometry->numVertices);
    if (!header) return nullptr;
    if (geometry->mesh) MeshHeaderDestroy(geometry->mesh);
    geometry->mesh = header;
    return stream;
}

i32 MaterialRightsSize(const void* object, i32, i32) {
    return RightsStreamGetSize(static_cast<const Material*>(object)->pipeline);
}

Stream* MaterialRightsWrite(Stream* stream, i32, const void* object, i32, i32) {
    return RightsStreamWrite(stream, static_cast<const Material*>(object)->pipeline);
}

Stream* RightsRead(Stream* stream, i32 length, void*, i32, i32) { return RightsStreamRead(stream, length); }

}  // namespace

i32 WorldStreamExtensionsAttach() {
    return GeometryRegisterPlugin(0, MeshHeaderPluginId, nullptr, nullptr, nullptr) >= 0 &&
           GeometryRegisterPluginStream(MeshHeaderPluginId, GeometryMeshRead, GeometryMeshWrite, GeometryMeshSize) >=
               0 &&
           MaterialRegisterPlugin(0, RightsPluginId, nullptr, nullptr, nullptr) >= 0 &&
           MaterialRegisterPluginStream(RightsPluginId, RightsRead, MaterialRightsWrite, MaterialRightsSize) >= 0;
}
