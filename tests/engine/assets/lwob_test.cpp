// Objects of the older form "LWOB": surfaces named in "SRFS", the surface
// number stored with each polygon, byte colours and texture sub-chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "lwo_files.h"

namespace {

// Builds the bytes of one object in memory: a pyramid lacking one side, with five points, four
// polygons and three SURF chunks. Each End takes the value its own Begin returned, and chunks
// close innermost first, so the FORM ends last.
std::vector<u8> OldObject() {
    IffBytes b;
    const size_t form = b.Begin("FORM");
    b.Id("LWOB");
    size_t at = b.Begin("PNTS");
    // Points 0 to 3 are a unit square at y = 0. Point 4 is the tip at (0.5, 1, 0.5), held in
    // floats 12 to 14.
    b.Floats({0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0.5f, 1, 0.5f});
    b.End(at);
    at = b.Begin("SRFS");
    b.Name("Red").Name("Stone");
    b.End(at);
    at = b.Begin("POLS");
    // A polygon is its corner count, its point numbers and a surface number counting the SRFS
    // names from 1. Loaded surface numbers count from 0, so this 1 becomes 0.
    b.U16(4).U16(0).U16(1).U16(2).U16(3).U16(1);           // Red
    // 0xFFFE is -2 as a signed 16-bit number: surface 2, with the sign telling that a count of
    // detail polygons follows. It has to load as surface 1, and the detail polygon as an ordinary
    // polygon after it.
    b.U16(3).U16(0).U16(1).U16(4).U16(0xFFFE).U16(1);      // Stone, one detail polygon follows
    b.U16(3).U16(1).U16(2).U16(4).U16(2);                  // the detail polygon, Stone
    // With two names in SRFS, 9 is out of range; the test expects the polygon to be kept and given
    // surface 0.
    b.U16(3).U16(2).U16(3).U16(4).U16(9);                  // no such surface
    b.End(at);
    at = b.Begin("SURF");
    b.Name("Red");
    size_t sub = b.Begin("COLR", true);
    b.U8(255).U8(0).U8(0).U8(0);
    b.End(sub, true);
    sub = b.Begin("DIFF", true);  // the old two-byte form is not read
    b.U16(128);
    b.End(sub, true);
    b.End(at);
    at = b.Begin("SURF");
    b.Name("Stone");
    sub = b.Begin("COLR", true);
    b.U8(10).U8(20).U8(30).U8(40);
    b.End(sub, true);
    sub = b.Begin("FLAG", true);
    b.U16(0x100);
    b.End(sub, true);
    sub = b.Begin("SMAN", true);
    b.F32(0.5f);
    b.End(sub, true);
    sub = b.Begin("TFLG", true);
    b.U16(LWO_AXIS_Y);
    b.End(sub, true);
    sub = b.Begin("TSIZ", true);
    b.Floats({2, 2, 2});
    b.End(sub, true);
    sub = b.Begin("TCTR", true);
    b.Floats({0.5f, 0, 0.5f});
    b.End(sub, true);
    sub = b.Begin("TIMG", true);
    b.Name("C:\\Textures\\stone.iff");
    b.End(sub, true);
    b.End(at);
    at = b.Begin("SURF");
    // This name is not in SRFS, and the test expects the surface count to stay at 2.
    b.Name("Elsewhere");
    b.End(at);
    b.End(form);
    return b.bytes;
}

class LwobTest : public LwoFileTest {
protected:
    void SetUp() override {
        LwoFileTest::SetUp();
        PutFile("Models\\Rock.lwo", OldObject());
    }
};

}  // namespace

TEST_F(LwobTest, ReadsPointsPolygonsAndSurfaceNumbers) {
    LwoObject* o = LwoObject_Load("Models\\Rock", -1);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->version, 1u);
    EXPECT_EQ(o->currentLayer, -1);
    EXPECT_STREQ(o->directory, "Models");
    ASSERT_EQ(o->pointCount, 5u);
    EXPECT_EQ(o->points[12], 0.5f);
    EXPECT_EQ(o->points[13], 1.0f);
    ASSERT_EQ(o->polygonCount, 4u);
    ASSERT_EQ(o->indexCount, 13u);
    const u32 corners[] = {4, 3, 3, 3};
    const u32 surfaces[] = {0, 1, 1, 0};
    // Each value is the sum of the corner counts before it: 4, 4 + 3 = 7, 7 + 3 = 10. The last
    // three corners bring the index count to 13.
    const u32 first[] = {0, 4, 7, 10};
    for (u32 p = 0; p < 4; ++p) {
        EXPECT_EQ(o->polygons[p].cornerCount, corners[p]) << p;
        EXPECT_EQ(o->polygons[p].surface, surfaces[p]) << p;
        EXPECT_EQ(o->polygons[p].firstIndex, first[p]) << p;
    }
    const u32 indices[] = {0, 1, 2, 3, 0, 1, 4, 1, 2, 4, 2, 3, 4};
    EXPECT_EQ(std::memcmp(o->indices, indices, sizeof(indices)), 0);
    LwoObject_Free(o);
}

TEST_F(LwobTest, ReadsByteColoursFlagsAndTheTextureOfTheFirstBlock) {
    LwoObject* o = LwoObject_Load("Models\\Rock", -1);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->surfaceCount, 2u);
    const LwoSurface& red = o->surfaces[0];
    EXPECT_STREQ(red.name, "Red");
    // The length counts the closing zero: 3 + 1 here, 5 + 1 for "Stone".
    EXPECT_EQ(red.nameLength, 4u);
    EXPECT_EQ(red.colour, 0x00FF0000u);
    EXPECT_EQ(red.diffuse, 1.0f);
    EXPECT_EQ(red.smoothCos, 0.99999f);
    EXPECT_EQ(red.blockCount, 0u);

    const LwoSurface& stone = o->surfaces[1];
    EXPECT_EQ(stone.nameLength, 6u);
    // The fourth byte goes on top, above red, green and blue: 10, 20, 30, 40 give 0x0A, 0x14, 0x1E
    // under 0x28.
    EXPECT_EQ(stone.colour, 0x280A141Eu);
    EXPECT_EQ(stone.flags, LWO_SURFACE_DOUBLE_SIDED);
    EXPECT_FLOAT_EQ(stone.smoothCos, std::cos(0.5f));
    ASSERT_EQ(stone.blockCount, 1u);
    const LwoBlock* block = LwoObject_FindBlock(&stone, LwoId("COLR"));
    ASSERT_EQ(block, &stone.blocks[0]);
    EXPECT_EQ(block->flags, LWO_AXIS_Y);
    EXPECT_EQ(block->size[1], 2.0f);
    EXPECT_EQ(block->centre[2], 0.5f);
    EXPECT_EQ(LwoObject_FindBlock(&stone, LwoId("DIFF")), nullptr);

    ASSERT_EQ(o->clipCount, 1u);
    EXPECT_STREQ(o->clips[0].still, "stone.iff");
    u32 frames = 0;
    char name[32];
    EXPECT_EQ(LwoObject_GetBlockFrameCount(o, 1, 0, &frames), 1u);
    EXPECT_EQ(frames, 1u);
    EXPECT_EQ(LwoObject_GetBlockImageName(o, 1, 0, 0, name, sizeof(name)), 1u);
    EXPECT_STREQ(name, "stone.iff");
    EXPECT_EQ(LwoObject_GetBlockFrameCount(o, 1, 1, &frames), 0u);
    EXPECT_EQ(LwoObject_GetBlockFrameCount(o, 0, 0, &frames), 0u);

    // Planar along y: u from x, v from z.
    const f32 position[3] = {1.5f, 7.0f, 0.0f};
    f32 u = 0, v = 0;
    // With centre 0.5 and size 2, u = (1.5 - 0.5) / 2 + 0.5 = 1. v runs against z: 0.5 - (0 - 0.5)
    // / 2 = 0.75. The height 7 takes no part.
    EXPECT_EQ(LwoObject_GetPlanarUV(&stone, LwoId("COLR"), position, &u, &v), 1u);
    EXPECT_FLOAT_EQ(u, 1.0f);
    EXPECT_FLOAT_EQ(v, 0.75f);
    EXPECT_EQ(LwoObject_GetPlanarUV(&red, LwoId("COLR"), position, &u, &v), 0u);
    LwoObject_Free(o);
}

TEST_F(LwobTest, HasNoLayers) {
    EXPECT_EQ(LwoObject_Load("Models\\Rock", 0), nullptr);
    i32 index = 5;
    EXPECT_EQ(LwoObject_HasLayer("Models\\Rock", 0, &index), 0u);
    // The starting 5 shows that the call writes the index even when it finds no layer.
    EXPECT_EQ(index, -2);
}

TEST_F(LwobTest, AppendsTheExtensionOnlyWhenMissing) {
    struct Case {
        const char* name;
        bool found;
    };
    const Case cases[] = {
        {"Models\\Rock", true},
        {"Models\\ROCK.LWO", true},
        {"Models\\Rock.lwo", true},
        {"Models\\Rock.lw", false},  // looks for "Rock.lw.lwo"
        {"Models\\Pebble", false},
        {"", false},
    };
    for (const Case& c : cases) {
        LwoObject* o = LwoObject_Load(c.name, -1);
        EXPECT_EQ(o != nullptr, c.found) << c.name;
        // For the names not found this passes null, which the call has to accept.
        LwoObject_Free(o);
    }
    EXPECT_EQ(LwoObject_Load(nullptr, -1), nullptr);
}
