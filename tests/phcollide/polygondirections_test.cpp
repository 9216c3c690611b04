/*
 * Checks that the planes PolygonDirections::of returns fit the geometry as it stands at the call,
 * both after triangles are added to a store and after another store is built at the same address.
 */
#include "phcollide/polygondirections.h"

#include <gtest/gtest.h>

#include <new>

#include "phcollide/meshfixtures.h"

namespace {

// A tetrahedron has four planes, a box twelve (two per side).
TEST(PolygonDirections, AreFoundAgainForAGeometryThatGrows) {
    phTriangleStore store;
    addCornerTetrahedron(store);
    EXPECT_EQ(PolygonDirections::of(store).planes.size(), 4u);
    addBoxMesh(store, Vector4(2, 2, 2), Vector4(3, 3, 3));
    EXPECT_EQ(PolygonDirections::of(store).planes.size(), 16u);
}

TEST(PolygonDirections, AreFoundAgainForAnotherGeometryMadeWhereOneWasDropped) {
    alignas(phTriangleStore) unsigned char place[sizeof(phTriangleStore)];
    // Both stores are built in the same bytes and so share one address; an answer remembered by
    // address alone would still give 12 planes for the tetrahedron.
    phTriangleStore* box = ::new (place) phTriangleStore;
    addBoxMesh(*box, Vector4(0, 0, 0), Vector4(1, 1, 1));
    EXPECT_EQ(PolygonDirections::of(*box).planes.size(), 12u);
    box->~phTriangleStore();
    phTriangleStore* tetrahedron = ::new (place) phTriangleStore;
    addCornerTetrahedron(*tetrahedron);
    EXPECT_EQ(PolygonDirections::of(*tetrahedron).planes.size(), 4u);
    tetrahedron->~phTriangleStore();
}

}  // namespace
