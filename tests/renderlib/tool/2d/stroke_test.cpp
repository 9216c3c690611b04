/*
 * Strokes paths with a brush through the 2D toolkit and checks the result from two sides: the
 * primitive type and triangle count that the spy device records for a draw, and the positions and
 * colours left in the toolkit's vertex buffer. A test builds its path, calls Begin, clears the
 * spy, strokes, calls End and then reads the vertices. The fixture destroys the brushes, while a
 * path is destroyed by the test that made it.
 */
#include <vector>

#include "toolkitfixture.h"

namespace {

using Stroke2dTest = Toolkit2dTest;

// Positions get a small tolerance because they are computed offsets; the depth must be the current
// layer depth.
void ExpectVertex(const Im3DVertex& v, Xy expected, const char* what) {
    EXPECT_NEAR(v.position.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(v.position.y, expected.y, 1e-4f) << what;
    EXPECT_FLOAT_EQ(v.position.z, Device2dGetLayerDepth()) << what;
}

TEST_F(Stroke2dTest, AStraightLineOfHalfWidthOneHalfIsAUnitWideQuad) {
    SpyDevice* spy = InstallSpy();
    Path2d* path = Path2dCreate();
    Path2dMoveto(path, 10, 20);
    Path2dLineto(path, 50, 20);
    Begin();
    // Begin clears the camera, so the record is emptied after it and what follows comes from the
    // stroke.
    spy->Clear();
    EXPECT_EQ(Path2dStroke(path, MakeBrush()), path);
    End();
    ASSERT_EQ(spy->draws.size(), 1u);
    EXPECT_EQ(spy->draws[0].first, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(spy->draws[0].second, 2u);
    const Im3DVertex* v = GState2dVertices();
    ExpectVertex(v[0], {10, 20.5f}, "start, left");
    ExpectVertex(v[1], {10, 19.5f}, "start, right");
    ExpectVertex(v[2], {50, 20.5f}, "end, left");
    ExpectVertex(v[3], {50, 19.5f}, "end, right");
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    Path2dDestroy(path);
}

TEST_F(Stroke2dTest, AClosedPathIsOneStripMitredAtEveryCorner) {
    SpyDevice* spy = InstallSpy();
    Path2d* path = Path2dCreate();
    Path2dMoveto(path, 0, 0);
    Path2dLineto(path, 10, 0);
    Path2dLineto(path, 10, 10);
    Path2dLineto(path, 0, 10);
    Path2dClosePath(path);
    Brush2d* brush = MakeBrush();
    // One unit to either side: at the corner (10, 0) both edges shift by one, which gives (9, 1)
    // inside and (11, -1) outside.
    brush->halfWidth = 1.0f;
    Begin();
    spy->Clear();
    Path2dStroke(path, brush);
    End();
    ASSERT_EQ(spy->draws.size(), 1u);
    // Four corners of two vertices plus the repeated first pair are 10 vertices, and a strip of 10
    // has 10 - 2 = 8 triangles.
    EXPECT_EQ(spy->draws[0].second, 8u);
    // Inside and outside corners one unit from both edges; the strip ends
    // on the pair it began with.
    const Xy expected[10] = {{1, 1}, {-1, -1}, {9, 1}, {11, -1}, {9, 9}, {11, 11}, {1, 9}, {-1, 11}, {1, 1}, {-1, -1}};
    const Im3DVertex* v = GState2dVertices();
    for (int i = 0; i < 10; ++i) ExpectVertex(v[i], expected[i], std::to_string(i).c_str());
    Path2dDestroy(path);
}

TEST_F(Stroke2dTest, LongPathsGoInJoinedBatches) {
    SpyDevice* spy = InstallSpy();
    Path2d* path = Path2dCreate();
    Path2dMoveto(path, 0, 0);
    // With the starting point this makes 300 points, each giving a left and a right vertex.
    for (int i = 1; i < 300; ++i) Path2dLineto(path, static_cast<f32>(i), i % 2 ? 2.0f : 0.0f);
    Begin();
    spy->Clear();
    Path2dStroke(path, MakeBrush());
    End();
    // 600 vertices: 254, then 2 + 252, then 2 + 94; every segment drawn once.
    ASSERT_EQ(spy->draws.size(), 3u);
    UINT triangles = 0;
    for (const auto& draw : spy->draws) triangles += draw.second;
    // A strip loses two triangles to its first pair: 252 + 252 + 94 = 598.
    EXPECT_EQ(triangles, 2u * 299u);
    Path2dDestroy(path);
}

TEST_F(Stroke2dTest, GradientsRunAlongThePathAndEmptyPathsDrawNothing) {
    SpyDevice* spy = InstallSpy();
    Brush2d* brush = MakeBrush();
    const RGBA c0 = {255, 0, 0, 255}, c1 = {0, 0, 255, 255}, c2 = {255, 255, 255, 255}, c3 = {0, 255, 0, 255};
    Brush2dSetRGBA(brush, &c0, &c1, &c2, &c3);
    Path2d* path = Path2dCreate();
    Path2dMoveto(path, 0, 0);
    Path2dLineto(path, 10, 0);
    Path2dLineto(path, 40, 0);
    Path2d* empty = Path2dCreate();
    Begin();
    spy->Clear();
    Path2dStroke(empty, brush);
    EXPECT_TRUE(spy->draws.empty());
    Path2dStroke(path, brush);
    End();
    const Im3DVertex* v = GState2dVertices();
    // Left edge from c3 to c2, right edge from c0 to c1; a quarter along at
    // the middle point.
    EXPECT_EQ(v[0].colour, 0xFF00FF00u);
    EXPECT_EQ(v[1].colour, 0xFFFF0000u);
    // The point lies at 10 of 40: 255 * 0.25 = 63.75 is cut to 0x3F and 255 * 0.75 = 191.25 to
    // 0xBF.
    EXPECT_EQ(v[2].colour, 0xFF3FFF3Fu);
    EXPECT_EQ(v[3].colour, 0xFFBF003Fu);
    EXPECT_EQ(v[4].colour, 0xFFFFFFFFu);
    EXPECT_EQ(v[5].colour, 0xFF0000FFu);
    Path2dDestroy(path);
    Path2dDestroy(empty);
}

}  // namespace
