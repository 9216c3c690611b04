/*
 * Checks the bounding box routines by comparing corners exactly and by testing points against the
 * box with a helper of its own. Boxes are built either from a whole array in one call or from a
 * start point that then grows point by point. An empty array must be refused.
 */
#include <gtest/gtest.h>

#include <vector>

#include "renderlib/src/plcore/bbox.h"

namespace {

// Bounds are inclusive, because the outermost points lie on the faces of the box.
bool Contains(const BBox& box, const Vector3& p) {
    return p.x >= box.inf.x && p.x <= box.sup.x && p.y >= box.inf.y && p.y <= box.sup.y && p.z >= box.inf.z &&
           p.z <= box.sup.z;
}

TEST(BBoxes, SpanThePointsTheyAreMadeFrom) {
    struct Case {
        std::vector<Vector3> points;
        Vector3 inf, sup;
    };
    const Case cases[] = {
        {{{1, 2, 3}}, {1, 2, 3}, {1, 2, 3}},
        {{{1, 2, 3}, {-1, 5, 0}}, {-1, 2, 0}, {1, 5, 3}},
        {{{0, 0, 0}, {-4, -4, -4}, {2, -8, 1}, {3, 1, -9}}, {-4, -8, -9}, {3, 1, 1}},
        {{{-0.5f, 1e6f, -1e-6f}, {0.5f, -1e6f, 1e-6f}}, {-0.5f, -1e6f, -1e-6f}, {0.5f, 1e6f, 1e-6f}},
    };
    for (const Case& c : cases) {
        BBox box;
        ASSERT_EQ(BBoxCalculate(&box, c.points.data(), static_cast<i32>(c.points.size())), &box);
        EXPECT_EQ(box.inf.x, c.inf.x);
        EXPECT_EQ(box.inf.y, c.inf.y);
        EXPECT_EQ(box.inf.z, c.inf.z);
        EXPECT_EQ(box.sup.x, c.sup.x);
        EXPECT_EQ(box.sup.y, c.sup.y);
        EXPECT_EQ(box.sup.z, c.sup.z);
        for (const Vector3& p : c.points) EXPECT_TRUE(Contains(box, p));
    }
}

TEST(BBoxes, GrowToContainAddedPointsOnly) {
    BBox box;
    // The start point becomes both corners, so adding the same point again changes nothing.
    const Vector3 start{0, 0, 0};
    BBoxInitialize(&box, &start);
    const Vector3 inside{0, 0, 0};
    EXPECT_EQ(BBoxAddPoint(&box, &inside), &box);
    EXPECT_EQ(box.sup.x, 0.0f);
    const Vector3 points[] = {{2, -1, 0}, {-3, 4, 1}, {1, 1, -7}};
    for (const Vector3& p : points) {
        BBoxAddPoint(&box, &p);
        EXPECT_TRUE(Contains(box, p));
    }
    for (const Vector3& p : points) EXPECT_TRUE(Contains(box, p));
    // The points span x from -3 to 2 and z from -7 to 1, so 2.5 and 1.5 fall just outside.
    EXPECT_FALSE(Contains(box, Vector3{2.5f, 0, 0}));
    EXPECT_FALSE(Contains(box, Vector3{0, 0, 1.5f}));
}

TEST(BBoxes, NeedAtLeastOnePoint) {
    // The initializer fills sup first, then inf. The odd values show afterwards that the refused
    // call wrote nothing.
    BBox box{{9, 9, 9}, {8, 8, 8}};
    EXPECT_EQ(BBoxCalculate(&box, nullptr, 0), nullptr);
    EXPECT_EQ(box.sup.x, 9.0f);
    EXPECT_EQ(box.inf.x, 8.0f);
}

}  // namespace
