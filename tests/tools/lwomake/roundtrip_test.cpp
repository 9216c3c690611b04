// Objects written by lwomake, read back by the engine's reader.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/assets/lwo_files.h"
#include "tools/lwomake/description.h"
#include "tools/lwomake/writer.h"

namespace {

// Carries a description through parser, writer and engine reader, so a check on the loaded object
// covers the three together. The caller releases the object with LwoObject_Free.
class LwomakeRoundTrip : public LwoFileTest {
protected:
    // Writes the description as the file of the logical name and loads it.
    LwoObject* Make(const std::string& text, const char* name = "Made\\Thing", i32 layer = -1) {
        LwodObject description;
        LwodError error;
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(Lwod_Parse(text, &description, &error)) << error.line << ": " << error.reason;
        // The file stays in place after loading, so a test can call LwoObject_HasLayer or load a
        // single layer from it later.
        PutFile(std::string(name) + ".lwo", Lwod_Write(description));
        return LwoObject_Load(name, layer);
    }
};

// Two layers whose points and polygons are numbered from 0 again, with a uv map "road" in both, so
// the reader has to renumber and merge. In the map lines of layer 3, point 0 is the object's point
// 4 and polygon 1 its polygon 2. The two surfaces share Road.png, and Dirt.png is given with a
// forward slash.
const char* kTwoLayers =
    "surface Road\n"
    "    colour 0.2 0.4 0.6\n"
    "    diffuse 0.75\n"
    "    smoothing 30\n"
    "    sides 2\n"
    "    image COLR Textures\\Road.png road\n"
    "surface Kerb\n"
    "    colour 1 0 0\n"
    "    image COLR Textures\\Road.png road\n"
    "    image DIFF Textures/Dirt.png road\n"
    "layer 0 Ground\n"
    "    point 0 0 0\n"
    "    point 1 0 0\n"
    "    point 1 0 1\n"
    "    point 0 0 1\n"
    "    polygon Road 3 2 1 0\n"
    "    uv road 0 0 0\n"
    "    uv road 1 1 0\n"
    "    uv road 2 1 1\n"
    "    uv road 3 0 0.25\n"
    "layer 3 Rail\n"
    "    point 0 1 0\n"
    "    point 1 1 0\n"
    "    point 1 1 1\n"
    "    polygon Kerb 0 1 2\n"
    "    polygon Road 2 1 0\n"
    "    uv road 0 0.5 0.5 1\n"
    "    weight grip 1 0.5\n";

// Copies the corner indices of the polygons, in polygon order, into a vector that can be compared
// in one step.
std::vector<u32> Indices(const LwoObject* o) { return std::vector<u32>(o->indices, o->indices + o->indexCount); }

}  // namespace

TEST_F(LwomakeRoundTrip, LayersPointsPolygonsAndSurfaces) {
    LwoObject* o = Make(kTwoLayers);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->version, 2u);
    // Layer -1 loads the layers together: 4 + 3 points.
    ASSERT_EQ(o->pointCount, 7u);
    // Points lie as three floats each. Point 5 is the second one of the Rail layer, (1, 1, 0).
    EXPECT_EQ(o->points[3 * 5], 1.0f);
    EXPECT_EQ(o->points[3 * 5 + 1], 1.0f);
    ASSERT_EQ(o->polygonCount, 3u);
    // The second layer's corners are moved up by the four points of the first: 0 1 2 becomes 4 5
    // 6.
    EXPECT_EQ(Indices(o), (std::vector<u32>{3, 2, 1, 0, 4, 5, 6, 6, 5, 4}));
    EXPECT_EQ(o->polygons[0].surface, 0u);
    EXPECT_EQ(o->polygons[1].surface, 1u);
    EXPECT_EQ(o->polygons[2].surface, 0u);
    EXPECT_EQ(o->bboxMax[1], 1.0f);  // of the last layer

    ASSERT_EQ(o->surfaceCount, 2u);
    const LwoSurface& road = o->surfaces[0];
    EXPECT_STREQ(road.name, "Road");
    // Channels are scaled to bytes: 0.2 x 255 = 51 = 0x33, 0.4 gives 0x66 and 0.6 gives 0x99,
    // under a full alpha.
    EXPECT_EQ(road.colour, 0xFF336699u);
    EXPECT_EQ(road.diffuse, 0.75f);
    // The angle is kept as its cosine; 30 degrees is pi / 6.
    EXPECT_NEAR(road.smoothCos, std::cos(std::numbers::pi_v<f32> / 6), 1e-6);
    EXPECT_EQ(road.flags, LWO_SURFACE_DOUBLE_SIDED);
    const LwoSurface& kerb = o->surfaces[1];
    EXPECT_EQ(kerb.colour, 0xFFFF0000u);
    EXPECT_EQ(kerb.diffuse, 1.0f);
    // Kerb gives no smoothing angle, and the reader then has a cosine just below 1, so that only
    // faces almost in one plane would be smoothed.
    EXPECT_EQ(kerb.smoothCos, 0.99999f);
    EXPECT_EQ(kerb.flags, 0u);

    // One clip per image file; blocks keep their channel, image and uv map.
    ASSERT_EQ(o->clipCount, 2u);
    // The reader keeps the file name without its folder, whichever slash the description used.
    EXPECT_STREQ(o->clips[0].still, "Road.png");
    EXPECT_STREQ(o->clips[1].still, "Dirt.png");
    ASSERT_EQ(road.blockCount, 1u);
    ASSERT_EQ(kerb.blockCount, 2u);
    EXPECT_EQ(road.blocks[0].channel, LwoId("COLR"));
    EXPECT_EQ(kerb.blocks[1].channel, LwoId("DIFF"));
    // Kerb's first image is the Road.png that Road already brought in, so it refers to clip 0 and
    // three image lines make two clips.
    EXPECT_EQ(kerb.blocks[0].clip, 0);
    EXPECT_EQ(kerb.blocks[1].clip, 1);
    EXPECT_EQ(road.uvMap, 0);
    EXPECT_EQ(kerb.uvMap, 0);
    char name[16];
    // The arguments are surface, block and frame; a still image has frame 0.
    ASSERT_EQ(LwoObject_GetBlockImageName(o, 1, 1, 0, name, sizeof(name)), 1u);
    EXPECT_STREQ(name, "Dirt.png");
    LwoObject_Free(o);
}

// A reflection names its image as a clip of its own (or one already there)
// and gives the amount; the mesh conversion makes it an environment map.
TEST_F(LwomakeRoundTrip, ReflectionImageAndAmount) {
    LwoObject* o = Make(
        "surface Paint\n"
        "    image COLR Karts\\Paint.png uv\n"
        "    reflection 0.4 Textures\\Gloss.png\n"
        "surface Chrome\n"
        "    reflection 1 Karts\\Paint.png\n"
        "point 0 0 0\npoint 1 0 0\npoint 0 1 0\n"
        "polygon Paint 0 1 2\npolygon Chrome 2 1 0\n"
        "uv uv 0 0 0\n");
    ASSERT_NE(o, nullptr);
    // Paint.png and Gloss.png are the two clips; Chrome's reflection reuses the first.
    ASSERT_EQ(o->clipCount, 2u);
    char name[32];
    f32 amount = 0.0f;
    ASSERT_EQ(LwoObject_GetReflectionImage(o, 0, name, sizeof(name), &amount), 1u);
    EXPECT_STREQ(name, "Gloss.png");
    EXPECT_FLOAT_EQ(amount, 0.4f);
    ASSERT_EQ(LwoObject_GetReflectionImage(o, 1, name, sizeof(name), &amount), 1u);
    EXPECT_STREQ(name, "Paint.png");
    EXPECT_FLOAT_EQ(amount, 1.0f);
    // A reflection is kept apart from the image blocks, so a surface with nothing else has none.
    EXPECT_EQ(o->surfaces[1].blockCount, 0u);
    LwoObject_Free(o);
    o = Make(kTwoLayers);
    ASSERT_NE(o, nullptr);
    // Name and amount still hold the values of the earlier calls, so only the returned 0 tells
    // that there is no reflection.
    EXPECT_EQ(LwoObject_GetReflectionImage(o, 0, name, sizeof(name), &amount), 0u) << "no reflection given";
    LwoObject_Free(o);
}

// A sequence is a clip of its own: each frame's image name is the prefix,
// the frame number in its digits and the suffix; a still of the same
// prefix stays another clip.
TEST_F(LwomakeRoundTrip, ImageSequenceFramesByNumber) {
    // The sequence line gives prefix, digits, first and last frame, suffix and uv map: two digits,
    // frames 8 to 10. Helmet's still has exactly the prefix as its path, the closest a still can
    // come to being taken for the sequence.
    LwoObject* o = Make(
        "surface Paint\n"
        "    sequence COLR Karts\\Paint 2 8 10 .png uv\n"
        "surface Helmet\n"
        "    image COLR Karts\\Paint uv\n"
        "point 0 0 0\npoint 1 0 0\npoint 0 1 0\n"
        "polygon Paint 0 1 2\npolygon Helmet 2 1 0\n"
        "uv uv 0 0 0\n");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->clipCount, 2u);
    u32 frames = 0;
    ASSERT_EQ(LwoObject_GetBlockFrameCount(o, 0, 0, &frames), 1u);
    // Both ends count: 10 - 8 + 1 = 3.
    EXPECT_EQ(frames, 3u);
    char name[32];
    // Frames are asked for from 0, not by their number in the file name. Going from 09 to 10 shows
    // that the number is padded to two digits, not given a fixed zero.
    for (const auto& [frame, expected] : {std::pair{0u, "Paint08.png"}, {1u, "Paint09.png"}, {2u, "Paint10.png"}}) {
        ASSERT_EQ(LwoObject_GetBlockImageName(o, 0, 0, frame, name, sizeof(name)), 1u);
        EXPECT_STREQ(name, expected);
    }
    ASSERT_EQ(LwoObject_GetBlockFrameCount(o, 1, 0, &frames), 1u);
    EXPECT_EQ(frames, 1u);
    LwoObject_Free(o);
}

TEST_F(LwomakeRoundTrip, MapsOfEveryLayer) {
    LwoObject* o = Make(kTwoLayers);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->uvMapCount, 1u);
    const LwoUVMap& uv = o->uvMaps[0];
    EXPECT_STREQ(uv.name, "road");
    // Maps of the same name and kind in different layers become one: four entries from Ground and
    // one from Rail.
    ASSERT_EQ(uv.count, 5u);
    EXPECT_EQ(uv.entries[3].point, 3u);
    // The reader turns v upside down, 1 - 0.25 = 0.75. An expectation for v must allow for this.
    EXPECT_EQ(uv.entries[3].v, 0.75f);
    EXPECT_EQ(uv.entries[3].polygon, -1);
    EXPECT_EQ(uv.entries[4].point, 4u);
    // The entry belongs to the Rail layer's polygon 1, and one polygon comes before that layer, so
    // it is 2 in the whole object.
    EXPECT_EQ(uv.entries[4].polygon, 2);
    // Starts at a value the search cannot give here, so the 0 below is known to have been written.
    u32 grip = 9;
    // Names match without regard to letter case; a null or unknown name gives 0.
    ASSERT_EQ(LwoObject_FindWeightMap(o, "GRIP", &grip), 1u);
    EXPECT_EQ(grip, 0u);
    EXPECT_EQ(LwoObject_FindWeightMap(o, nullptr, &grip), 0u);
    EXPECT_EQ(LwoObject_FindWeightMap(o, "slip", &grip), 0u);
    ASSERT_EQ(o->weightMaps[0].count, 1u);
    EXPECT_EQ(o->weightMaps[0].entries[0].point, 5u);
    LwoObject_Free(o);
}

TEST_F(LwomakeRoundTrip, OneLayerByItsIndex) {
    i32 index = 0;
    // Called for the file it writes; the loaded object is not needed.
    LwoObject_Free(Make(kTwoLayers));
    ASSERT_EQ(LwoObject_HasLayer("Made\\Thing", 3, &index), 1u);
    // The layer's number 3 is turned into its place in the file, 1. LwoObject_Load takes the
    // place, not the number.
    EXPECT_EQ(index, 1);
    LwoObject* o = LwoObject_Load("Made\\Thing", index);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->pointCount, 3u);
    // With one layer loaded, the indices start at 0 again, and the map entries below follow: point
    // 0, polygon 1 and weight point 1 are the numbers as written in the description.
    EXPECT_EQ(Indices(o), (std::vector<u32>{0, 1, 2, 2, 1, 0}));
    ASSERT_EQ(o->uvMapCount, 1u);
    ASSERT_EQ(o->uvMaps[0].count, 1u);
    EXPECT_EQ(o->uvMaps[0].entries[0].point, 0u);
    EXPECT_EQ(o->uvMaps[0].entries[0].polygon, 1);
    EXPECT_EQ(o->weightMaps[0].entries[0].point, 1u);
    LwoObject_Free(o);
}

// The old form: the surfaces named in order and each polygon carrying its
// surface's number; layers and a morph target as the newer form has them,
// each layer also read on its own.
TEST_F(LwomakeRoundTrip, OldFormWithLayersAndAMorphTarget) {
    const char* text =
        "format old\n"
        "surface Wood\n"
        "    colour 0.4 0.2 0\n"
        "    diffuse 0.5\n"
        "    sides 2\n"
        "surface Cloth\n"
        "    colour 1 1 1\n"
        "    smoothing 60\n"
        "layer 1 Hub\n"
        "    point 0 0 0\n    point 1 0 0\n    point 0 1 0\n"
        "    polygon Wood 0 1 2\n"
        "layer 2 Sail\n"
        "    point 0 0 1\n    point 1 0 1\n    point 1 1 1\n    point 0 1 1\n"
        "    polygon Cloth 0 1 2 3\n"
        "    polygon Wood 3 2 1\n"
        "    morph Furled 2 -0.5 -0.5 0\n"
        "    morph Furled 3 0 -0.5 0\n";
    LwoObject* o = Make(text);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->version, 1u);
    EXPECT_EQ(o->pointCount, 7u);
    // Hub has three points, so Sail's corners are moved up by 3: 0 1 2 3 becomes 3 4 5 6.
    EXPECT_EQ(Indices(o), (std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 6, 5, 4}));
    ASSERT_EQ(o->polygonCount, 3u);
    EXPECT_EQ(o->polygons[0].surface, 0u);
    EXPECT_EQ(o->polygons[1].surface, 1u);
    EXPECT_EQ(o->polygons[2].surface, 0u);
    ASSERT_EQ(o->surfaceCount, 2u);
    // The alpha byte is masked out, and the rest compared: 0.4 and 0.2 give 0x66 and 0x33.
    EXPECT_EQ(o->surfaces[0].colour & 0xFFFFFFu, 0x663300u);
    EXPECT_EQ(o->surfaces[0].diffuse, 0.5f);
    EXPECT_EQ(o->surfaces[0].flags, LWO_SURFACE_DOUBLE_SIDED);
    EXPECT_NEAR(o->surfaces[1].smoothCos, 0.5f, 1e-6);
    ASSERT_EQ(LwoObject_GetMorphMapCount(o), 1u);
    f32 delta[3] = {};
    // The arguments are map and point. Sail's point 2 comes after Hub's three points, so it is
    // point 5; a point without an entry returns 0.
    ASSERT_EQ(LwoObject_GetMorphDelta(o, 0, 5, delta), 1u) << "the second layer's point 2";
    EXPECT_EQ(delta[0], -0.5f);
    EXPECT_EQ(delta[1], -0.5f);
    EXPECT_EQ(LwoObject_GetMorphDelta(o, 0, 0, delta), 0u) << "the hub does not move";
    LwoObject_Free(o);

    i32 index = 0;
    ASSERT_EQ(LwoObject_HasLayer("Made\\Thing", 2, &index), 1u);
    EXPECT_EQ(index, 1);
    o = LwoObject_Load("Made\\Thing", index);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->pointCount, 4u);
    EXPECT_EQ(o->polygonCount, 2u);
    // Surface numbers hold for the whole object even when a single layer is loaded: Sail's second
    // polygon is still Wood, number 0.
    EXPECT_EQ(o->polygons[1].surface, 0u);
    LwoObject_Free(o);
    i32 none = 0;
    EXPECT_EQ(LwoObject_HasLayer("Made\\Thing", 3, &none), 0u);

    // One layer alone goes without a layer chunk, as the old form was.
    o = Make("format old\nsurface S\npoint 0 0 0\npoint 1 0 0\npoint 0 1 0\npolygon S 0 1 2\n");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->polygonCount, 1u);
    LwoObject_Free(o);
    // Without a layer chunk there is no number to find, so even layer 0, the one the parser opened
    // by itself, is reported as absent.
    EXPECT_EQ(LwoObject_HasLayer("Made\\Thing", 0, &index), 0u);
}

TEST_F(LwomakeRoundTrip, CornerColoursAndWeightsPreferTheirPolygonsEntries) {
    // Point 0 has an entry for polygon 1 and another for the whole point, in that order, and point
    // 2 has two whole-point entries. Which one wins therefore depends on the lookup rule: a
    // polygon's own entry before a general one, and the last among general ones.
    LwoObject* o = Make(
        "surface Paint\n"
        "    diffuse 0.5\n"
        "    vertexcolour tint\n"
        "surface Bare\n"
        "point 0 0 0\npoint 1 0 0\npoint 1 0 1\npoint 0 0 1\n"
        "polygon Paint 0 1 2\n"
        "polygon Paint 0 2 3\n"
        "polygon Bare 0 3 1\n"
        "rgb tint 0 0 1 0 1\n"  // this polygon's entry comes first and still wins
        "rgb tint 0 1 0 0\n"
        "rgb tint 2 0 0 1\n"
        "rgb tint 2 1 1 1\n"  // the last whole-point entry counts
        "weight w 0 0.25 1\n"
        "weight w 0 1\n");
    ASSERT_NE(o, nullptr);
    struct Case {
        u32 polygon, corner;
        u32 found;
        Colour colour;
    };
    // Channels and alpha are halved by the diffuse value and cut to whole numbers: 255 x 0.5 =
    // 127.5 gives 0x7F. Corner 0 of polygon 0 is point 0 and gets the red general entry; the same
    // point in polygon 1 gets that polygon's green.
    const Case colours[] = {
        {0, 0, 1, 0x7F7F0000u},  // red, scaled by the diffuse value with its alpha
        {1, 0, 1, 0x7F007F00u},
        {0, 2, 1, 0x7F7F7F7Fu},
        {1, 1, 1, 0x7F7F7F7Fu},
        {0, 1, 0, 0},  // the point has no entry
        {2, 0, 0, 0},  // the surface has no colour map
        {1, 3, 0, 0},  // no such corner
        {3, 0, 0, 0},  // no such polygon
    };
    for (const Case& c : colours) {
        // Reset for each case, so that the zero expected with "not found" shows the call left it
        // alone.
        Colour colour = 0;
        EXPECT_EQ(LwoObject_GetCornerColour(o, c.polygon, c.corner, &colour), c.found) << c.polygon << c.corner;
        EXPECT_EQ(colour, c.colour) << c.polygon << c.corner;
    }
    f32 weight = 0;
    // The arguments are map, polygon and corner. Point 0 weighs 0.25 in polygon 1 and 1 elsewhere;
    // the last two calls ask for a point without an entry and for a map that does not exist.
    EXPECT_EQ(LwoObject_GetCornerWeight(o, 0, 0, 0, &weight), 1u);
    EXPECT_EQ(weight, 1.0f);
    EXPECT_EQ(LwoObject_GetCornerWeight(o, 0, 1, 0, &weight), 1u);
    EXPECT_EQ(weight, 0.25f);
    EXPECT_EQ(LwoObject_GetCornerWeight(o, 0, 0, 1, &weight), 0u);
    EXPECT_EQ(LwoObject_GetCornerWeight(o, 1, 0, 0, &weight), 0u);

    // Points are matched by position with a small tolerance: 0.000004 off still finds point 2,
    // while 0.0001 off finds nothing.
    const f32 near[3] = {1.000004f, 0, 0.999996f};
    const f32 far[3] = {1.0001f, 0, 1};
    u32 point = 0, polygon = 0, corner = 0;
    EXPECT_EQ(LwoObject_FindPoint(o, near, &point), 1u);
    EXPECT_EQ(point, 2u);
    EXPECT_EQ(LwoObject_FindPoint(o, far, &point), 0u);
    // Point 3 is used by polygons 1 and 2; the first of them is given, where it is corner 2.
    EXPECT_EQ(LwoObject_FindPointCorner(o, 3, &polygon, &corner), 1u);
    EXPECT_EQ(polygon, 1u);
    EXPECT_EQ(corner, 2u);
    f32 xyz[3];
    EXPECT_EQ(LwoObject_GetCornerPosition(o, 2, 1, xyz), 1u);
    EXPECT_EQ(xyz[2], 1.0f);
    // Positions can be read straight after loading, but corner normals need
    // LwoObject_ComputeNormals first.
    EXPECT_EQ(LwoObject_GetCornerNormal(o, 2, 1, xyz), 0u);  // before the normals are computed
    LwoObject_Free(o);
}

// A roof: two slopes meeting at 90 degrees along a ridge. The right slope is
// a triangle, so its corner angle at the ridge's first point is smaller.
TEST_F(LwomakeRoundTrip, SmoothedNormalsFollowTheSmoothingAngle) {
    const f32 h = std::sqrt(0.5f);
    const f32 left[3] = {-h, h, 0}, right[3] = {h, h, 0}, up[3] = {0, 1, 0};
    // The triangle's corner at (0, 1, 0) lies between the edges (0, 0, 2) and (1, -1, 2). Their
    // cosine is 4 / (2 x sqrt 6) = 2 / sqrt 6, about 35 degrees, against the right angle of the
    // left slope.
    const f32 rightAngle = std::numbers::pi_v<f32> / 2, narrow = std::acos(2 / std::sqrt(6.0f));
    f32 weighted[3];
    // A smoothed normal is the sum of the face normals, each weighted by its corner angle and then
    // brought to length 1. The z parts are zero, so the length needs only x and y.
    for (u32 i = 0; i < 3; ++i) weighted[i] = rightAngle * left[i] + narrow * right[i];
    const f32 length = std::sqrt(weighted[0] * weighted[0] + weighted[1] * weighted[1]);
    for (f32& v : weighted) v /= length;

    struct Case {
        const char* smoothing;
        const f32* ridgeFirst;  // corner of the left slope at (0, 1, 0)
        const f32* ridgeLast;   // corner of the left slope at (0, 1, 2)
    };
    // The slopes' normals are 90 degrees apart, so 89 keeps the edge sharp and 91 smooths it. At
    // the ridge's last point both corners are right angles, the weights are equal and the result
    // points straight up. Without a smoothing line the edge stays sharp too.
    const Case cases[] = {{"", left, left}, {"smoothing 89\n", left, left}, {"smoothing 91\n", weighted, up}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smoothing);
        LwoObject* o = Make(std::string("surface Roof\n") + c.smoothing +
                            "point -1 0 0\npoint 0 1 0\npoint 0 1 2\npoint -1 0 2\npoint 1 0 2\n"
                            "polygon Roof 3 2 1 0\n"
                            "polygon Roof 1 2 4\n");
        ASSERT_NE(o, nullptr);
        LwoObject_ComputeNormals(o);
        // The polygons' own normals stay flat whatever the smoothing angle; smoothing shows in the
        // corner normals alone.
        for (u32 i = 0; i < 3; ++i) {
            EXPECT_NEAR(o->polygons[0].normal[i], left[i], 1e-6);
            EXPECT_NEAR(o->polygons[1].normal[i], right[i], 1e-6);
        }
        // The left slope lists its points as 3 2 1 0, so corner 0 is at the eave, corner 1 is the
        // ridge's last point and corner 2 its first.
        f32 eave[3], first[3], last[3], triangle[3];
        ASSERT_EQ(LwoObject_GetCornerNormal(o, 0, 0, eave), 1u);
        ASSERT_EQ(LwoObject_GetCornerNormal(o, 0, 2, first), 1u);
        ASSERT_EQ(LwoObject_GetCornerNormal(o, 0, 1, last), 1u);
        ASSERT_EQ(LwoObject_GetCornerNormal(o, 1, 2, triangle), 1u);
        for (u32 i = 0; i < 3; ++i) {
            EXPECT_NEAR(eave[i], left[i], 1e-6);
            EXPECT_NEAR(first[i], c.ridgeFirst[i], 1e-5);
            EXPECT_NEAR(last[i], c.ridgeLast[i], 1e-5);
            EXPECT_NEAR(triangle[i], right[i], 1e-6);  // the far corner touches no other polygon
        }
        LwoObject_Free(o);
    }
}
