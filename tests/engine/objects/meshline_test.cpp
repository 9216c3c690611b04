#include "engine/objects/meshline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assets/meshload.h"
#include "engine/assets/mesh_fixture.h"
#include "tools/lwomake/description.h"
#include "tools/lwomake/writer.h"

namespace {

struct Hit {
    i32 triangle;
    Vector3d point;
    f32 fraction;
};

i32 Collect(Mesh*, i32 triangle, const Vector3d* point, f32 fraction, void* arg) {
    static_cast<std::vector<Hit>*>(arg)->push_back({triangle, *point, fraction});
    return 0;
}

i32 StopAtFirst(Mesh* mesh, i32 triangle, const Vector3d* point, f32 fraction, void* arg) {
    Collect(mesh, triangle, point, fraction, arg);
    return 1;
}

using MeshLineTest = MeshTest;

// The sample crate spans y 0..1. Faces count only from their front: a line
// down through it meets its top, a line up meets its bottom.
TEST_F(MeshLineTest, ALineMeetsTheCrateFacesTurnedTowardIt) {
    Mesh* box = Mesh_Load("Models\\Box.lwo", 0);
    ASSERT_NE(box, nullptr);
    struct Case {
        Vector3d start;
        Vector3d direction;
        f32 height;
        f32 fraction;
    } cases[] = {
        {{0.1f, 2.0f, 0.2f}, {0.0f, -1.0f, 0.0f}, 1.0f, 1.0f / 3.0f},
        {{0.1f, -1.0f, 0.2f}, {0.0f, 1.0f, 0.0f}, 0.0f, 1.0f / 3.0f},
    };
    for (const Case& c : cases) {
        std::vector<Hit> hits;
        ASSERT_EQ(Mesh_ForAllLineIntersections(box, &c.start, &c.direction, 3.0f, Collect, &hits), 1u);
        ASSERT_EQ(hits.size(), 1u) << c.height;
        EXPECT_NEAR(hits[0].point.x, 0.1f, 1e-5f);
        EXPECT_NEAR(hits[0].point.y, c.height, 1e-4f);
        EXPECT_NEAR(hits[0].point.z, 0.2f, 1e-5f);
        EXPECT_NEAR(hits[0].fraction, c.fraction, 1e-4f);
        EXPECT_GE(hits[0].triangle, 0);
        // Too short to reach the crate.
        hits.clear();
        Mesh_ForAllLineIntersections(box, &c.start, &c.direction, 0.5f, Collect, &hits);
        EXPECT_TRUE(hits.empty());
    }
    // A callback's 1 ends the walk, which still counts as run.
    std::vector<Hit> hits;
    EXPECT_EQ(Mesh_ForAllLineIntersections(box, &cases[0].start, &cases[0].direction, 3.0f, StopAtFirst, &hits), 1u);
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_EQ(Mesh_ForAllLineIntersections(nullptr, &cases[0].start, &cases[0].direction, 3.0f, Collect, &hits), 0u);
    Mesh_Destroy(box);
}

// Two floors, one over the other, both facing up: a line down through them
// meets both, nearest first, unless the callback ends the walk at the first.
TEST_F(MeshLineTest, ACallbacksOneEndsTheWalk) {
    LwodObject object;
    LwodError error;
    ASSERT_TRUE(Lwod_Parse("surface Grey\nlayer 0\n"
                           "point -1 1 -1\npoint -1 1 1\npoint 1 1 1\npoint 1 1 -1\n"
                           "point -1 0 -1\npoint -1 0 1\npoint 1 0 1\npoint 1 0 -1\n"
                           "polygon Grey 0 1 2 3\npolygon Grey 4 5 6 7\n",
                           &object, &error))
        << error.reason;
    const std::vector<u8> bytes = Lwod_Write(object);
    WriteFile("Data/Models/Floors.lwo", std::string(bytes.begin(), bytes.end()));
    Mesh* floors = Mesh_Load("Models\\Floors.lwo", 0);
    ASSERT_NE(floors, nullptr);
    const Vector3d start{0.2f, 2.0f, 0.3f}, down{0.0f, -1.0f, 0.0f};
    std::vector<Hit> hits;
    ASSERT_EQ(Mesh_ForAllLineIntersections(floors, &start, &down, 4.0f, Collect, &hits), 1u);
    ASSERT_EQ(hits.size(), 2u);
    std::vector<f32> heights = {hits[0].point.y, hits[1].point.y};
    std::sort(heights.begin(), heights.end());
    EXPECT_NEAR(heights[0], 0.0f, 1e-4f);
    EXPECT_NEAR(heights[1], 1.0f, 1e-4f);
    hits.clear();
    EXPECT_EQ(Mesh_ForAllLineIntersections(floors, &start, &down, 4.0f, StopAtFirst, &hits), 1u);
    EXPECT_EQ(hits.size(), 1u);
    Mesh_Destroy(floors);
}

}  // namespace
