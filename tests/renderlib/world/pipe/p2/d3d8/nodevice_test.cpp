// The Direct3D 8 nodes on an engine whose driver is not Direct3D 8.
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/material.h"
#include "renderlib/world/worldfixture.h"

namespace {

using NoDirect3D8Device = WorldEngine;

// Builds a complete, unlocked geometry with a material, so a null result from the render cannot be
// put down to missing data. The empty repEntry shows that no instance was left on the geometry.
TEST_F(NoDirect3D8Device, DrawingAnAtomicFailsWithoutReachingForTheDevice) {
    Geometry* geometry = GeometryCreate(3, 1, GeometryPositions);
    geometry->morphTarget[0].verts[1] = Vector3{1, 0, 0};
    geometry->morphTarget[0].verts[2] = Vector3{0, 1, 0};
    geometry->triangles[0] = GeometryTriangle{{0, 1, 2}, 0};
    Material* material = MaterialCreate();
    GeometryTriangleSetMaterial(geometry, &geometry->triangles[0], material);
    // Gives up the test's own reference; the geometry's material list still holds one.
    MaterialDestroy(material);
    ASSERT_EQ(GeometryUnlock(geometry), geometry);
    Atomic* atomic = AtomicCreate();
    AtomicSetGeometry(atomic, geometry, 0);
    EXPECT_EQ(AtomicDefaultRender(atomic), nullptr);
    EXPECT_EQ(geometry->repEntry, nullptr);
    AtomicDestroy(atomic);
    GeometryDestroy(geometry);
}

}  // namespace
