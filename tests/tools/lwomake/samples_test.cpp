// The sample objects that the build writes into the game folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "engine/assets/lwobject.h"
#include "engine/core/filesys.h"
#include "renderlib/src/plcore/osintf.h"

namespace {

// The tests name objects without a root folder, so the game folder is made current before the file
// system starts. The working directory belongs to the whole process, which is why the old one is
// saved first and put back at the end.
class SampleObjects : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(ORX_BINARY_DIR "/game");
        OsFileInterfaceInit();
        Fs_Init();
        LwoObject_Init();
    }
    void TearDown() override {
        Fs_Shutdown();
        std::filesystem::current_path(previous_);
    }
    std::filesystem::path previous_;
};

// The volume the polygons enclose: positive when every face looks outwards.
f32 Volume(const LwoObject* o) {
    f32 volume = 0;
    for (u32 p = 0; p < o->polygonCount; ++p) {
        f32 a[3], b[3], c[3];
        LwoObject_GetCornerPosition(o, p, 0, a);
        // A fan of triangles from corner 0 covers the polygon: a quad takes k = 1 and 2, and fewer
        // than three corners add nothing.
        for (u32 k = 1; k + 1 < o->polygons[p].cornerCount; ++k) {
            LwoObject_GetCornerPosition(o, p, k, b);
            LwoObject_GetCornerPosition(o, p, k + 1, c);
            // A sixth of the triple product a . (b x c) is the signed volume of the tetrahedron
            // from the origin to this triangle. Corners (1,0,0), (0,1,0), (0,0,1) give 1/6;
            // swapping two of them gives -1/6. Over a closed surface the parts outside the model
            // cancel, so the origin need not lie inside it.
            volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
                       a[2] * (b[0] * c[1] - b[1] * c[0])) / 6;
        }
    }
    return volume;
}

std::vector<std::string> SurfaceNames(const LwoObject* o) {
    std::vector<std::string> names;
    for (u32 s = 0; s < o->surfaceCount; ++s) names.push_back(o->surfaces[s].name);
    return names;
}

}  // namespace

TEST_F(SampleObjects, ClosedModelsFaceOutwards) {
    // A prism on a regular 16-gon of radius 0.3, 0.2 thick: about 0.2755 * 0.2 = 0.0551. A true
    // cylinder would be 0.0565, which the tolerance of 1e-4 tells apart.
    const f32 wheel = 0.5f * 16 * 0.3f * 0.3f * std::sin(2 * std::numbers::pi_v<f32> / 16) * 0.2f;
    struct Case {
        const char* name;
        std::vector<std::string> surfaces;
        f32 volume;
    };
    const Case cases[] = {
        {"Models\\Box", {"Crate"}, 1.0f},
        {"Karts\\Test\\Chassis", {"Body", "Seat"}, 0.6f},
        {"Karts\\Test\\Wheel", {"Tyre", "Hub"}, wheel},
        // The boulder's lower levels of detail: twenty and eight faces.
        {"Models\\Rock_LOD0", {"Rock"}, 4.9410f},
        {"Models\\Rock_LOD1", {"Rock"}, 2.6f},
        // The windmill's footing block, and its sails: the hub (0.512) and
        // four spars of 4.9 by 0.16 by 0.2, their turned corners written to
        // three decimals (the cloth is flat, in a plane through the origin).
        {"Models\\Windmill\\Footing", {"Footing"}, 1.0f},
        {"Models\\Windmill\\Sails", {"Wood", "Cloth"}, 1.14115f},
        // A parked kart seen from far away: two blocks.
        {"Karts\\Sunny\\KartBlock", {"Paint", "Tyre"}, 1.7f * 0.6f * 2.0f + 0.9f * 0.35f * 1.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LwoObject* o = LwoObject_Load(c.name, -1);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(SurfaceNames(o), c.surfaces);
        // A box turned inside out would give -1 here, so the sign checks the winding and the size
        // checks the shape.
        EXPECT_NEAR(Volume(o), c.volume, 1e-4);
        LwoObject_Free(o);
    }
}

TEST_F(SampleObjects, ConeIsPaintedByItsVertexColours) {
    LwoObject* o = LwoObject_Load("Models\\Cone", -1);
    ASSERT_NE(o, nullptr);
    EXPECT_GT(Volume(o), 0.04f);
    const f32 apex[3] = {0, 0.7f, 0}, band[3] = {0, 0.35f, 0.125f};
    struct Case {
        const f32* position;
        Colour colour;
    };
    for (const Case& c : {Case{apex, 0xFFFF7200u}, Case{band, 0xFFFFFFFFu}}) {
        u32 point, polygon, corner;
        Colour colour = 0;
        // These two lookups must succeed before their indices are used, since point, polygon and
        // corner start without a value.
        ASSERT_EQ(LwoObject_FindPoint(o, c.position, &point), 1u);
        ASSERT_EQ(LwoObject_FindPointCorner(o, point, &polygon, &corner), 1u);
        EXPECT_EQ(LwoObject_GetCornerColour(o, polygon, corner, &colour), 1u);
        EXPECT_EQ(colour, c.colour);
    }
    LwoObject_Free(o);
}

TEST_F(SampleObjects, TrackRoadFacesUpBetweenWalls) {
    LwoObject* o = LwoObject_Load("Tracks\\Test\\Track", -1);
    ASSERT_NE(o, nullptr);
    // The order matters as well as the names: below, surface 1 is taken for the wall and counts
    // has one place for each of the three.
    ASSERT_EQ(SurfaceNames(o), (std::vector<std::string>{"Road", "Wall", "Grass"}));
    LwoObject_ComputeNormals(o);
    u32 counts[3] = {};
    for (u32 p = 0; p < o->polygonCount; ++p) {
        const LwoPolygon& polygon = o->polygons[p];
        ++counts[polygon.surface];
        // A normal without a y part only says that the wall is upright, not which side it faces.
        if (polygon.surface == 1) EXPECT_NEAR(polygon.normal[1], 0.0f, 1e-6) << p;
        else EXPECT_NEAR(polygon.normal[1], 1.0f, 1e-6) << p;
    }
    EXPECT_EQ(counts[0], 8u);
    EXPECT_EQ(counts[1], 16u);
    EXPECT_EQ(counts[2], 1u);
    EXPECT_EQ(o->surfaces[1].flags, LWO_SURFACE_DOUBLE_SIDED);
    ASSERT_EQ(o->uvMapCount, 1u);
    EXPECT_EQ(o->uvMaps[0].count, 18u);
    LwoObject_Free(o);
}
