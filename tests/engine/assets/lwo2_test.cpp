// "LWO2" objects built byte by byte: layers, long point indices, polygon
// flags, vertex maps, image sequences and reflection images.
#include <gtest/gtest.h>

#include "lwo_files.h"

namespace {

void Layer(IffBytes& b, u16 number) {
    const size_t at = b.Begin("LAYR");
    // Number, flags, pivot and name, in that order. Even an empty name takes two bytes, a
    // terminator and its padding.
    b.U16(number).U16(0).Floats({0, 0, 0}).Name("");
    b.End(at);
}

void Points(IffBytes& b, std::initializer_list<f32> xyz) {
    const size_t at = b.Begin("PNTS");
    b.Floats(xyz);
    b.End(at);
}

// Three layers numbered 0, 1 and 5; the second one's polygon carries flag
// bits above its corner count, the third one names a point in the long form.
std::vector<u8> LayeredObject() {
    IffBytes b;
    const size_t form = b.Begin("FORM");
    b.Id("LWO2");
    size_t at = b.Begin("TAGS");
    b.Name("Body");
    b.End(at);

    Layer(b, 0);
    Points(b, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    at = b.Begin("BBOX");
    b.Floats({0, 0, 0, 1, 1, 0});
    b.End(at);
    at = b.Begin("POLS");
    b.Id("FACE").U16(3).VX(0).VX(1).VX(2);
    b.End(at);

    Layer(b, 1);
    Points(b, {0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1});
    at = b.Begin("POLS");
    // The low ten bits are the corner count and the upper six are flags: 0xFC04 & 0x3FF is 4. A
    // reader that took the whole word would expect 64516 corners.
    b.Id("FACE").U16(0xFC04).VX(0).VX(1).VX(2).VX(3);
    b.End(at);
    at = b.Begin("PTAG");
    b.Id("SURF").VX(0).U16(0);
    b.End(at);

    Layer(b, 5);
    Points(b, {0, 0, 2, 1, 0, 2, 0, 1, 2});
    at = b.Begin("POLS");
    // VX writes small indices in two bytes, so the four-byte form is spelled out here: a first
    // byte of 0xFF marks it and the lower 24 bits give index 2.
    b.Id("FACE").U16(3).VX(0).VX(1).U32(0xFF000002);
    b.End(at);
    b.End(form);
    return b.bytes;
}

std::vector<u32> Indices(const LwoObject* o) { return std::vector<u32>(o->indices, o->indices + o->indexCount); }

class Lwo2Test : public LwoFileTest {};

}  // namespace

TEST_F(Lwo2Test, AllLayersTogetherKeepEachLayersPoints) {
    PutFile("Karts\\Parts.lwo", LayeredObject());
    // A layer index of -1 loads the layers together. Point indices in the file count from zero
    // within a layer, so the loader has to shift them: the second layer's start at 3 and the
    // third's at 3 + 4 = 7, for 10 points in total.
    LwoObject* o = LwoObject_Load("Karts\\Parts", -1);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->version, 2u);
    EXPECT_EQ(o->pointCount, 10u);
    ASSERT_EQ(o->polygonCount, 3u);
    EXPECT_EQ(o->polygons[1].cornerCount, 4u);
    EXPECT_EQ(Indices(o), (std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(o->bboxMax[1], 1.0f);
    // With several layers loaded, the number of the last one read remains.
    EXPECT_EQ(o->layerNumber, 5);
    LwoObject_Free(o);
}

TEST_F(Lwo2Test, OneLayerHoldsOnlyItsOwnGeometry) {
    PutFile("Karts\\Parts.lwo", LayeredObject());
    struct Case {
        i32 index;
        u32 points;
        std::vector<u32> indices;
        f32 firstZ;
    };
    // The index is the layer's position in the file, not its number, so index 2 picks the layer
    // numbered 5. Corner indices start at 0 again because no earlier points are loaded.
    const Case cases[] = {
        {0, 3, {0, 1, 2}, 0.0f},
        {1, 4, {0, 1, 2, 3}, 1.0f},
        {2, 3, {0, 1, 2}, 2.0f},
    };
    for (const Case& c : cases) {
        LwoObject* o = LwoObject_Load("Karts\\Parts", c.index);
        ASSERT_NE(o, nullptr) << c.index;
        EXPECT_EQ(o->currentLayer, c.index);
        EXPECT_EQ(o->pointCount, c.points) << c.index;
        EXPECT_EQ(Indices(o), c.indices) << c.index;
        // Element 2 is the z of the first point, which differs between the layers and so shows
        // which one was read.
        EXPECT_EQ(o->points[2], c.firstZ) << c.index;
        EXPECT_EQ(o->surfaceCount, 1u);
        LwoObject_Free(o);
    }
    // There are three layers, so position 3 is past the end and the load fails.
    EXPECT_EQ(LwoObject_Load("Karts\\Parts", 3), nullptr);
}

TEST_F(Lwo2Test, HasLayerGivesTheIndexOfTheLayerNumber) {
    PutFile("Karts\\Parts.lwo", LayeredObject());
    struct Case {
        i32 number;
        u32 found;
        i32 index;
    };
    // The last case asks for a number that is absent: nothing is found, and the index is still
    // written, as -2.
    const Case cases[] = {{0, 1, 0}, {1, 1, 1}, {5, 1, 2}, {2, 0, -2}};
    for (const Case& c : cases) {
        // 77 is no expected index, so it would show a call that left the output alone.
        i32 index = 77;
        EXPECT_EQ(LwoObject_HasLayer("Karts\\Parts", c.number, &index), c.found) << c.number;
        EXPECT_EQ(index, c.index) << c.number;
    }
    i32 index = 0;
    EXPECT_EQ(LwoObject_HasLayer("Karts\\Missing", 0, &index), 0u);
}

TEST_F(Lwo2Test, ReadsMapsClipsAndBlocks) {
    IffBytes b;
    const size_t form = b.Begin("FORM");
    b.Id("LWO2");
    size_t at = b.Begin("TAGS");
    b.Name("Water");
    b.End(at);
    Layer(b, 0);
    Points(b, {0, 0, 0, 1, 0, 0, 0, 0, 1});
    at = b.Begin("VMAP");
    // The v coordinate is flipped on loading: 0.25 in the file is expected as 1 - 0.25 = 0.75.
    b.Id("TXUV").U16(2).Name("sea").VX(0).Floats({0.5f, 0.25f}).VX(1).Floats({1, 0});
    b.End(at);
    at = b.Begin("VMAP");
    // Point 1 is listed twice, and the delta checked below is 3, not 9, so the first entry counts.
    b.Id("MORF").U16(3).Name("swell").VX(1).Floats({1, 2, 3}).VX(1).Floats({9, 9, 9});
    b.End(at);
    at = b.Begin("VMAP");
    // This kind of map carries no values. It must be skipped without adding to the colour or
    // weight maps.
    b.Id("PICK").U16(0).Name("chosen").VX(0);
    b.End(at);
    at = b.Begin("DESC");  // an unknown chunk of odd size
    b.U8('a').U8('b').U8('c');
    b.End(at);
    at = b.Begin("POLS");
    b.Id("FACE").U16(3).VX(0).VX(1).VX(2);
    b.End(at);

    at = b.Begin("CLIP");
    size_t sub;
    b.U32(1);
    sub = b.Begin("ISEQ", true);
    // Three digits, then after the flags and two zero words the range 5 to 8, then prefix and
    // suffix. That is 8 - 5 + 1 = 4 frames, named wave005.png to wave008.png once the folder is
    // removed.
    b.U8(3).U8(1).U16(0).U16(0).U16(5).U16(8).Name("C:/Game/Data/Textures/Water/wave").Name(".png");
    b.End(sub, true);
    b.End(at);
    at = b.Begin("CLIP");
    b.U32(2);
    sub = b.Begin("STIL", true);
    b.Name("Images/sky.png");
    b.End(sub, true);
    b.End(at);
    at = b.Begin("CLIP");
    b.U32(3);
    sub = b.Begin("ISEQ", true);
    // Twelve digits are asked for, but the expected name film00000001.tga has eight, so the width
    // is capped.
    b.U8(12).U8(0).U16(0).U16(0).U16(1).U16(1).Name("film").Name(".tga");
    b.End(sub, true);
    b.End(at);

    at = b.Begin("SURF");
    b.Name("Water").Name("");
    sub = b.Begin("REFL", true);
    b.F32(0.5f).VX(0);
    b.End(sub, true);
    sub = b.Begin("RIMG", true);
    // Refers to a clip by its number, here the still image, whose folder is dropped from the name
    // returned.
    b.VX(2);
    b.End(sub, true);
    // An unknown field of odd size: the reader must step over the byte and its padding to find the
    // blocks that follow.
    sub = b.Begin("ODDS", true);
    b.U8(1);
    b.End(sub, true);
    // Two blocks alike except for clip and channel, so the checks can tell them apart.
    for (u32 clip : {1u, 3u}) {
        sub = b.Begin("BLOK", true);
        size_t inner = b.Begin("IMAP", true);
        b.Name("\x80");
        size_t attribute = b.Begin("CHAN", true);
        b.Id(clip == 1 ? "COLR" : "DIFF");
        b.End(attribute, true);
        b.End(inner, true);
        inner = b.Begin("TMAP", true);
        attribute = b.Begin("SIZE", true);
        b.Floats({4, 4, 4}).VX(0);
        b.End(attribute, true);
        attribute = b.Begin("CNTR", true);
        b.Floats({1, 1, 1}).VX(0);
        b.End(attribute, true);
        b.End(inner, true);
        inner = b.Begin("AXIS", true);
        // Axis 2 is z and is stored as the flag LWO_AXIS_Z.
        b.U16(2);
        b.End(inner, true);
        inner = b.Begin("IMAG", true);
        b.VX(clip);
        b.End(inner, true);
        inner = b.Begin("VMAP", true);
        // The map was defined as "sea"; the surface's uvMap of 0 shows that names match without
        // regard to case.
        b.Name("SEA");
        b.End(inner, true);
        b.End(sub, true);
    }
    b.End(at);
    b.End(form);
    PutFile("Water.lwo", b.bytes);

    LwoObject* o = LwoObject_Load("Water", -1);
    ASSERT_NE(o, nullptr);
    // The name was given without a folder, so there is none to keep.
    EXPECT_EQ(o->directory, nullptr);
    ASSERT_EQ(o->uvMapCount, 1u);
    ASSERT_EQ(o->uvMaps[0].count, 2u);
    EXPECT_EQ(o->uvMaps[0].entries[0].u, 0.5f);
    EXPECT_EQ(o->uvMaps[0].entries[0].v, 0.75f);
    EXPECT_EQ(o->uvMaps[0].entries[1].point, 1u);
    // Entries of a plain vertex map belong to no single polygon, which -1 marks.
    EXPECT_EQ(o->uvMaps[0].entries[1].polygon, -1);
    ASSERT_EQ(LwoObject_GetMorphMapCount(o), 1u);
    f32 delta[3] = {};
    EXPECT_EQ(LwoObject_GetMorphDelta(o, 0, 1, delta), 1u);
    EXPECT_EQ(delta[2], 3.0f);
    // Point 0 has no entry in the map, and the next call names a second map that does not exist;
    // both report 0.
    EXPECT_EQ(LwoObject_GetMorphDelta(o, 0, 0, delta), 0u);
    EXPECT_EQ(LwoObject_GetMorphDelta(o, 1, 1, delta), 0u);
    EXPECT_EQ(o->colourMapCount + o->weightMapCount, 0u);
    ASSERT_EQ(o->polygonCount, 1u);

    ASSERT_EQ(o->surfaceCount, 1u);
    const LwoSurface& s = o->surfaces[0];
    EXPECT_EQ(s.uvMap, 0);
    ASSERT_EQ(s.blockCount, 2u);
    EXPECT_EQ(s.blocks[0].channel, LwoId("COLR"));
    EXPECT_EQ(s.blocks[0].flags, LWO_AXIS_Z);
    EXPECT_EQ(s.blocks[0].size[0], 4.0f);
    EXPECT_EQ(s.blocks[0].centre[2], 1.0f);
    EXPECT_EQ(s.blocks[1].channel, LwoId("DIFF"));

    u32 frames = 0;
    EXPECT_EQ(LwoObject_GetBlockFrameCount(o, 0, 0, &frames), 1u);
    EXPECT_EQ(frames, 4u);
    struct Case {
        u32 block, frame;
        const char* name;
    };
    const Case cases[] = {{0, 0, "wave005.png"}, {0, 3, "wave008.png"}, {1, 0, "film00000001.tga"}};
    for (const Case& c : cases) {
        char name[32] = "";
        EXPECT_EQ(LwoObject_GetBlockImageName(o, 0, c.block, c.frame, name, sizeof(name)), 1u);
        EXPECT_STREQ(name, c.name);
    }
    // Six bytes hold five characters and the terminator. The name is cut to "wave0", yet the call
    // still reports success.
    char small[6];
    EXPECT_EQ(LwoObject_GetBlockImageName(o, 0, 0, 0, small, sizeof(small)), 1u);
    EXPECT_STREQ(small, "wave0");

    char reflection[32] = "";
    f32 amount = 0;
    EXPECT_EQ(LwoObject_GetReflectionImage(o, 0, reflection, sizeof(reflection), &amount), 1u);
    EXPECT_STREQ(reflection, "sky.png");
    EXPECT_EQ(amount, 0.5f);
    LwoObject_Free(o);
}
