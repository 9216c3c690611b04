// Texture queries on records built in memory.
#include <gtest/gtest.h>

#include "engine/assets/lwobject.h"

TEST(LwoQuery, PlanarUVProjectsAlongTheBlocksAxis) {
    struct Case {
        u32 flags;
        f32 size[3];
        f32 u, v;
    };
    // Position (3, 5, 7) around centre (1, 1, 1).
    const Case cases[] = {
        {LWO_AXIS_X, {4, 8, 12}, 1.0f, 0.0f},   // u from z, v from y
        {LWO_AXIS_Y, {4, 8, 12}, 1.0f, 0.0f},   // u from x, v from z
        {LWO_AXIS_Z, {4, 8, 16}, 1.0f, 0.0f},   // u from x, v from y
        {LWO_AXIS_Z, {8, 16, 16}, 0.75f, 0.25f},
        {LWO_AXIS_Y, {0, 8, 0}, 0.5f, 0.5f},    // a zero size projects to the centre
    };
    // With d the distance from the centre, u is d / size + 0.5 and v is 0.5 - d / size. In the
    // fourth case, u = 2 / 8 + 0.5 = 0.75 and v = 0.5 - 4 / 16 = 0.25.
    for (const Case& c : cases) {
        LwoBlock block{LwoId("COLR"), c.flags, {c.size[0], c.size[1], c.size[2]}, {1, 1, 1}, -1};
        LwoSurface surface{};
        surface.blocks = &block;
        surface.blockCount = 1;
        const f32 position[3] = {3, 5, 7};
        // Both start at -1, which no case expects, so a call that wrote nothing would be noticed.
        f32 u = -1, v = -1;
        EXPECT_EQ(LwoObject_GetPlanarUV(&surface, LwoId("COLR"), position, &u, &v), 1u) << c.flags;
        EXPECT_FLOAT_EQ(u, c.u) << c.flags << " " << c.size[0];
        EXPECT_FLOAT_EQ(v, c.v) << c.flags << " " << c.size[0];
    }
    LwoBlock block{LwoId("COLR"), 0, {1, 1, 1}, {0, 0, 0}, -1};
    LwoSurface surface{};
    surface.blocks = &block;
    surface.blockCount = 1;
    const f32 position[3] = {};
    f32 u, v;
    EXPECT_EQ(LwoObject_GetPlanarUV(&surface, LwoId("COLR"), position, &u, &v), 0u);  // no axis
    // The surface has no block for this channel, so there is nothing to project with; the next
    // call passes no surface at all.
    EXPECT_EQ(LwoObject_GetPlanarUV(&surface, LwoId("BUMP"), position, &u, &v), 0u);
    EXPECT_EQ(LwoObject_GetPlanarUV(nullptr, LwoId("COLR"), position, &u, &v), 0u);
}

TEST(LwoQuery, FrameCountOfStillsAndSequences) {
    char still[] = "rock.png", prefix[] = "wave", suffix[] = ".png";
    // A still counts as one frame and the sequence 5 to 8 as four. A reversed range, and a clip
    // with neither still nor prefix, have none.
    LwoClip clips[] = {
        {0, still, nullptr, nullptr, 0, 0, 0, 0},
        {1, nullptr, prefix, suffix, 5, 8, 3, 0},
        {2, nullptr, prefix, suffix, 8, 5, 3, 0},  // ends before it starts
        {3, nullptr, nullptr, nullptr, 0, 0, 0, 0},
    };
    // The last value is an index into the clips. Block 4 has none (-1), and block 5 names clip 4,
    // just past the four that exist.
    LwoBlock blocks[] = {
        {LwoId("COLR"), 0, {}, {}, 0}, {LwoId("COLR"), 0, {}, {}, 1}, {LwoId("COLR"), 0, {}, {}, 2},
        {LwoId("COLR"), 0, {}, {}, 3}, {LwoId("COLR"), 0, {}, {}, -1}, {LwoId("COLR"), 0, {}, {}, 4},
    };
    LwoSurface surface{};
    surface.blocks = blocks;
    surface.blockCount = 6;
    LwoObject o{};
    o.surfaces = &surface;
    o.surfaceCount = 1;
    o.clips = clips;
    o.clipCount = 4;
    struct Case {
        u32 block;
        u32 found;
        u32 count;
    };
    // Block 6 is one past the surface's six. Where nothing is found the count must still read 0.
    const Case cases[] = {{0, 1, 1}, {1, 1, 4}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}};
    for (const Case& c : cases) {
        u32 count = 0;
        EXPECT_EQ(LwoObject_GetBlockFrameCount(&o, 0, c.block, &count), c.found) << c.block;
        EXPECT_EQ(count, c.count) << c.block;
    }
    u32 count = 0;
    // Surface 1 is out of range here, and the call after it passes a null object.
    EXPECT_EQ(LwoObject_GetBlockFrameCount(&o, 1, 0, &count), 0u);
    EXPECT_EQ(LwoObject_GetBlockFrameCount(nullptr, 0, 0, &count), 0u);
}
