/*
 * Checks a bounding volume of seven slabs: first the directions, then the ranges that each builder
 * leaves along them, then the ray test. The expected tables are indexed by direction, so they rest
 * on the order the first test pins down: x, y, z, then four diagonals. The slab ray test works on
 * a volume made by fromSphere and so depends on that builder as well.
 */
#include "phcollide/kdop.h"

#include <gtest/gtest.h>

#include <cmath>

#include "phcollide/obb.h"

namespace {

const f32 kInvSqrt3 = 0.57735026f;

void expectRanges(const Kdop& k, const f32 (&expected)[7][2]) {
    for (int i = 0; i < Kdop::DIRECTION_COUNT; ++i) {
        EXPECT_NEAR(k.min[i], expected[i][0], 1e-5f) << "direction " << i;
        EXPECT_NEAR(k.max[i], expected[i][1], 1e-5f) << "direction " << i;
    }
}

TEST(Kdop, DirectionsAreTheAxesThenTheFourDiagonals) {
    const Vector4* d = Kdop::getDirections();
    const f32 expected[7][3] = {
        {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {kInvSqrt3, kInvSqrt3, kInvSqrt3}, {kInvSqrt3, -kInvSqrt3, kInvSqrt3},
        {kInvSqrt3, kInvSqrt3, -kInvSqrt3}, {kInvSqrt3, -kInvSqrt3, -kInvSqrt3},
    };
    for (int i = 0; i < 7; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(d[i][k], expected[i][k]) << i << "," << k;
}

TEST(Kdop, SphereSpansCentreProjectionPlusRadiusAndTolerance) {
    Kdop k;
    const f32 origin[4] = {0, 0, 0, 0};
    const f32 unit[7][2] = {{-1, 1}, {-1, 1}, {-1, 1}, {-1, 1}, {-1, 1}, {-1, 1}, {-1, 1}};
    expectRanges(Kdop::fromSphere(k, origin, 1.0f, 0.0f), unit);

    // The centre projects to 1, 2 and 3 on the axes and to 6s, (1 - 2 + 3)s = 2s, 0 and -4s on the
    // diagonals; each range reaches 0.5 + 0.25 = 0.75 to either side.
    const f32 centre[4] = {1, 2, 3, 0};
    const f32 s = kInvSqrt3;
    const f32 shifted[7][2] = {{0.25f, 1.75f},           {1.25f, 2.75f},          {2.25f, 3.75f},
                               {6 * s - 0.75f, 6 * s + 0.75f}, {2 * s - 0.75f, 2 * s + 0.75f},
                               {0 - 0.75f, 0 + 0.75f},  {-4 * s - 0.75f, -4 * s + 0.75f}};
    expectRanges(Kdop::fromSphere(k, centre, 0.5f, 0.25f), shifted);
}

TEST(Kdop, NegativeRadiusStillGivesOrderedSlabs) {
    Kdop k;
    const f32 origin[4] = {0, 0, 0, 0};
    Kdop::fromSphere(k, origin, -2.0f, 0.0f);
    for (int i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(k.min[i], -2.0f);
        EXPECT_FLOAT_EQ(k.max[i], 2.0f);
    }
}

TEST(Kdop, TriangleSpansItsVertexProjections) {
    // No index names vertex 0: reading the vertices in order instead of through the indices would
    // push maxima out to 9.
    const f32 vertices[4][4] = {{9, 9, 9, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};
    const u16 indices[3] = {1, 2, 3};
    Kdop k;
    Kdop::fromTriangle(k, &vertices[0][0], indices);
    const f32 s = kInvSqrt3;
    const f32 expected[7][2] = {{0, 1}, {0, 1}, {0, 0}, {0, s}, {-s, s}, {0, s}, {-s, s}};
    expectRanges(k, expected);
}

TEST(Kdop, OrientedBoxIsPlacedByFrameAfterItsOwnTransform) {
    Obb box;
    box.halfExtents.set(1, 2, 3);
    // The box's own shift applies first and the frame then turns it, so 10 along x becomes 10
    // along y. The other order would put the centre at (10, 0, 5).
    box.transform.translation[0] = 10.0f;
    // The frame turns a quarter about z: x goes to y, y to -x.
    Transform frame = kIdentityTransform;
    frame.rotationAt(0, 0) = 0.0f;
    frame.rotationAt(1, 1) = 0.0f;
    frame.rotationAt(1, 0) = 1.0f;
    frame.rotationAt(0, 1) = -1.0f;
    frame.translation[2] = 5.0f;

    Kdop k;
    Kdop::fromOrientedBox(k, box, frame, 0.5f);
    // Box centre at (0, 10, 5), half extents (2.5, 1.5, 3.5) along x, y, z.
    const f32 s = kInvSqrt3;
    // The tolerance widens the half extents before they are projected, so on a diagonal it adds 3
    // x 0.5 x s = 0.87 rather than 0.5.
    const f32 reach3 = (2.5f + 1.5f + 3.5f) * s;
    const f32 expected[7][2] = {
        {-2.5f, 2.5f}, {8.5f, 11.5f}, {1.5f, 8.5f}, {15 * s - reach3, 15 * s + reach3},
        {-5 * s - reach3, -5 * s + reach3}, {5 * s - reach3, 5 * s + reach3}, {-15 * s - reach3, -15 * s + reach3},
    };
    expectRanges(k, expected);
}

TEST(Kdop, SlabRayTest) {
    Kdop k;
    const f32 origin[4] = {0, 0, 0, 0};
    Kdop::fromSphere(k, origin, 1.0f, 0.0f);
    struct Case {
        const char* name;
        KdopRay ray;
        bool hit;
    };
    // From x = -5 the near side is 4 units off, so lengths 3.9 and 4.0 fall either side of
    // contact. At y = z = 0.9 the axis slabs admit the ray, but the first diagonal slab ends at x
    // = 1.732 - 1.8 = -0.068 and the last begins at 0.068. The nearly parallel rays drop 0.00005
    // per unit: 0.00002 takes 0.4 units, 0.01 would take 200.
    const Case cases[] = {
        {"through the middle", {{-5, 0, 0}, 10, {1, 0, 0}}, true},
        {"stops before the near side", {{-5, 0, 0}, 3.9f, {1, 0, 0}}, false},
        {"reaches the near side", {{-5, 0, 0}, 4.0f, {1, 0, 0}}, true},
        {"starts inside", {{0, 0, 0}, 0.1f, {1, 0, 0}}, true},
        {"parallel, origin outside a slab", {{-5, 2, 0}, 10, {1, 0, 0}}, false},
        {"parallel, origin inside the slab", {{-5, 0.5f, 0}, 10, {1, 0, 0}}, true},
        {"starts beyond the far side", {{5, 0, 0}, 100, {1, 0, 0}}, false},
        {"going away backwards", {{5, 0, 0}, 100, {-1, 0, 0}}, true},
        {"cut off by the diagonals", {{-5, 0.9f, 0.9f}, 10, {1, 0, 0}}, false},
        {"diagonal through the middle", {{-3, -3, -3}, 10, {kInvSqrt3, kInvSqrt3, kInvSqrt3}}, true},
        {"nearly parallel, entering the slab", {{-5, 1.00002f, 0}, 10, {1, -0.00005f, 0}}, true},
        {"nearly parallel, entering only past its end", {{-5, 1.01f, 0}, 10, {1, -0.00005f, 0}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Kdop::intersectsRay(k, c.ray), c.hit) << c.name;
}

TEST(Kdop, EmptyKdopIsNeverHit) {
    Kdop k;
    k.setEmpty();
    const KdopRay ray = {{0, 0, 0}, 1e30f, {1, 0, 0}};
    EXPECT_FALSE(Kdop::intersectsRay(k, ray));
}

}  // namespace
