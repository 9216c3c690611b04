/*
 * Draws 2D primitives through the immediate mode calls and checks the back buffer, either against
 * a golden image or at chosen pixels. Each test runs with hardware transform on and off. Drawing
 * has to happen between Begin and End, and the pixels are read after End. Where it matters how a
 * run is split or which path is taken, a spy device counts the draw calls, cleared after Begin so
 * that only the call under test is counted.
 */
#include <cmath>
#include <vector>

#include "golden.h"
#include "immediatefixture.h"
#include "spydevice.h"

namespace {

// Only without hardware transform and lighting does the 2D vertex buffer
// exist: both ways draw the same.
class Im2DDrawing : public ImmediateTest {
protected:
    // Depth and the last two fields are the same for each vertex, so the tests vary only position
    // and colour.
    static Im2DVertex V(f32 x, f32 y, u32 colour) { return Im2DVertex{x, y, Im2DGetNearScreenZ(), 1.0f, colour, 0, 0}; }
};

TEST_P(Im2DDrawing, PrimitivesMatchTheGoldenImage) {
    Begin();
    Im2DVertex line[] = {V(5, 5, 0xFFFFFFFF), V(150, 20, 0xFFFF0000), V(5, 20, 0xFF00FF00)};
    EXPECT_EQ(Im2DRenderLine(line, 3, 0, 1), 1);
    // The indices may run backwards: this line goes from vertex 2 to vertex 1 and meets the first
    // at (150, 20).
    EXPECT_EQ(Im2DRenderLine(line, 3, 2, 1), 1);
    Im2DVertex triangle[] = {V(10, 30, 0xFFFF0000), V(60, 30, 0xFF00FF00), V(10, 80, 0xFF0000FF)};
    EXPECT_EQ(Im2DRenderTriangle(triangle, 3, 0, 1, 2), 1);

    Im2DVertex fan[8];
    fan[0] = V(100, 55, 0xFFFFFF00);
    // Seven rim points 0.9 radians apart end at 5.4, short of a full turn, so the six triangles
    // leave a wedge open.
    for (int i = 1; i < 8; ++i) {
        const f32 a = static_cast<f32>(i - 1) * 0.9f;
        fan[i] = V(100 + 25 * std::cos(a), 55 + 25 * std::sin(a), i % 2 ? 0xFFFF00FF : 0xFF00FFFF);
    }
    EXPECT_EQ(Im2DRenderPrimitive(PrimTypeTriFan, fan, 8), 1);

    Im2DVertex quad[] = {V(20, 90, 0xFFFFFFFF), V(70, 90, 0xFFFF8000), V(70, 115, 0xFF0080FF), V(20, 115, 0xFF808080)};
    u16 quadIndices[] = {0, 1, 2, 0, 2, 3};
    EXPECT_EQ(Im2DRenderIndexedPrimitive(PrimTypeTriList, quad, 4, quadIndices, 6), 1);

    Im2DVertex zigzag[] = {V(80, 110, 0xFFFFFFFF), V(95, 90, 0xFFFFFFFF), V(110, 110, 0xFFFFFFFF),
                           V(125, 90, 0xFFFFFFFF), V(140, 110, 0xFFFFFFFF)};
    // Five points give four joined segments, with no line back to the first.
    EXPECT_EQ(Im2DRenderPrimitive(PrimTypePolyLine, zigzag, 5), 1);

    // Half-transparent over the triangle and the fan: the current render
    // states blend it.
    RenderStateSet(RenderStateVertexAlphaEnable, 1);
    Im2DVertex strip[] = {V(40, 40, 0x80FFFFFF), V(40, 70, 0x80FFFFFF), V(120, 40, 0x8000FF00),
                          V(120, 70, 0x8000FF00)};
    EXPECT_EQ(Im2DRenderPrimitive(PrimTypeTriStrip, strip, 4), 1);
    RenderStateSet(RenderStateVertexAlphaEnable, 0);
    End();
    EXPECT_TRUE(MatchesGolden("im2d_primitives", BackBufferPixels(), 160, 120));
}

TEST_P(Im2DDrawing, ASubRasterCameraMovesTheVertices) {
    Raster* sub = Keep(RasterCreate(0, 0, 0, RasterTypeCamera | RasterDontAllocate));
    const RasterRect rect{40, 30, 80, 60};
    ASSERT_EQ(RasterSubRaster(sub, cameraRaster, &rect), sub);
    Camera* subCamera = MakeCamera(sub, zRaster);
    // The empty update of the whole camera gives the picture its background, also outside the
    // sub-raster, where (5, 5) is checked below.
    Begin();
    End();
    Begin(subCamera);
    Im2DVertex square[] = {V(0, 0, 0xFFFFFFFF), V(10, 0, 0xFFFFFFFF), V(0, 10, 0xFFFFFFFF), V(10, 10, 0xFFFFFFFF)};
    EXPECT_EQ(Im2DRenderPrimitive(PrimTypeTriStrip, square, 4), 1);
    End(subCamera);
    const std::vector<u32> pixels = BackBufferPixels();
    // The square from (0, 0) to (10, 10) lands at (40, 30) to (50, 40). (45, 35) is its middle,
    // and (5, 5) is where it would be without the offset.
    EXPECT_EQ(At(pixels, 45, 35), 0xFFFFFFu);
    EXPECT_EQ(At(pixels, 5, 5), Background);
    // The caller's vertices are left as they were.
    EXPECT_EQ(square[3].x, 10.0f);
}

TEST_P(Im2DDrawing, RunsLongerThanTheBufferAreDrawnInPieces) {
    SpyDevice* spy = InstallSpy();
    const u32 white = 0xFFFFFFFF;
    // The primitive that spans the cut between two pieces covers the middle
    // of the picture: vertices before the cut lie left, after it right.
    struct Case {
        i32 type;
        u32 count;
        int x, y;  // a pixel only the spanning primitive covers
    };
    const Case cases[] = {
        {PrimTypePolyLine, 10000, 80, 60},
        {PrimTypeTriStrip, 12000, 80, 60},
        {PrimTypeTriList, 9600, 80, 60},
        {PrimTypeTriFan, 12000, 100, 40},
    };
    for (const Case& c : cases) {
        std::vector<Im2DVertex> run(c.count);
        for (u32 i = 0; i < c.count; ++i) {
            // 9360 divides by 2 and by 3, so the change of side falls between whole triangles of a
            // list and between pairs of a strip.
            const bool right = i >= 9360;
            switch (c.type) {
            // Only the segment from vertex 9359 to 9360 crosses x = 80; it is lost if the second
            // piece does not repeat the last vertex of the first.
            case PrimTypePolyLine: run[i] = V(right ? 150.0f : 10.0f, 60, white); break;
            case PrimTypeTriStrip: run[i] = V(right ? 150.0f : 10.0f, i % 2 ? 80.0f : 40.0f, white); break;
            case PrimTypeTriList:
                // Triangle 3120 (vertices 9360 to 9362) is the only large one.
                run[i] = i >= 9360 && i < 9363 ? V(i == 9360 ? 10.0f : 150.0f, i == 9362 ? 90.0f : 30.0f, white)
                                               : V(2, 2, white);
                break;
            case PrimTypeTriFan:
                // The one triangle with area is (80, 60), (130, 60), (80, 10), from vertices 0,
                // 9359 and 9360. A later piece therefore has to start with the centre and the last
                // rim vertex again.
                run[i] = i == 0 ? V(80, 60, white) : right ? V(80, 10, white) : V(130, 60, white);
                break;
            }
        }
        Begin();
        spy->Clear();
        EXPECT_EQ(Im2DRenderPrimitive(c.type, run.data(), static_cast<i32>(c.count)), 1) << c.type;
        // The counts are chosen to be too long for one piece but short enough for two.
        EXPECT_EQ(spy->Count("DrawPrimitive"), 2) << c.type;
        End();
        const std::vector<u32> pixels = BackBufferPixels();
        EXPECT_EQ(At(pixels, c.x, c.y), 0xFFFFFFu) << c.type;
        EXPECT_EQ(At(pixels, 2, 118), Background) << c.type;
    }
}

// Every second triangle of a strip has its vertices in reverse order, which the device allows for
// by counting from the start of the draw. A second piece starting on the wrong parity would have
// its triangles culled, leaving holes in the band.
TEST_P(Im2DDrawing, WindingSurvivesTheCutOfAStrip) {
    std::vector<Im2DVertex> strip(12000);
    // Vertices come in pairs at y 40 and 80; i / 2 runs from 0 to 5999, so x goes from 0 to 160
    // and the band spans the whole width.
    for (u32 i = 0; i < strip.size(); ++i)
        strip[i] = V(static_cast<f32>(i / 2) * 160.0f / 5999.0f, i % 2 ? 80.0f : 40.0f, 0xFF00FF00);
    Begin();
    RenderStateSet(RenderStateCullMode, 2);  // the strip's triangles face the camera
    EXPECT_EQ(Im2DRenderPrimitive(PrimTypeTriStrip, strip.data(), 12000), 1);
    End();
    const std::vector<u32> pixels = BackBufferPixels();
    int holes = 0;
    // Row 60 is the middle of the band; the outermost columns are left out.
    for (int x = 1; x < 159; ++x) holes += At(pixels, x, 60) != 0x00FF00u;
    EXPECT_EQ(holes, 0);
}

// Three rounds go through the buffers without a pause: two already need 12000 indices, more than
// the 10002 that are too many for the index buffer in the next test. Only the return values are
// checked.
TEST_P(Im2DDrawing, BuffersRestartWhenARunDoesNotFitBehindTheirPosition) {
    std::vector<Im2DVertex> many(9000, V(1, 1, 0xFFFFFFFF));
    std::vector<u16> indices(6000);
    // Repeats 0, 1, 2, so the indices stay within the three vertices passed with them.
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<u16>(i % 3);
    Begin();
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Im2DRenderPrimitive(PrimTypeTriList, many.data(), 9000), 1);
        EXPECT_EQ(Im2DRenderIndexedPrimitive(PrimTypeTriList, many.data(), 3, indices.data(), 6000), 1);
    }
    End();
}

TEST_P(Im2DDrawing, IndexedPrimitivesUseTheIndexBufferOrExpand) {
    SpyDevice* spy = InstallSpy();
    Im2DVertex quad[] = {V(20, 20, 0xFFFFFFFF), V(60, 20, 0xFFFFFFFF), V(60, 60, 0xFFFFFFFF), V(20, 60, 0xFFFFFFFF)};
    std::vector<u16> indices = {0, 1, 2, 0, 2, 3};
    std::vector<u16> manyIndices(10002);
    // 10002 is 1667 times the six indices of the quad, so the run ends on a whole triangle.
    for (std::size_t i = 0; i < manyIndices.size(); ++i) manyIndices[i] = indices[i % 6];
    struct Case {
        const char* name;
        u16* indices;
        i32 numVertices;
        i32 numIndices;
        const char* draw;
        int draws;
    };
    const Case cases[] = {
        {"fewer vertices than indices", indices.data(), 4, 6, "DrawIndexedPrimitive", 1},
        {"more vertices than indices", indices.data() + 3, 4, 3, "DrawPrimitive", 1},
        // Expanded to more vertices than the vertex buffer holds: two pieces.
        {"more indices than the index buffer holds", manyIndices.data(), 4, 10002, "DrawPrimitive", 2},
    };
    for (const Case& c : cases) {
        Begin();
        spy->Clear();
        EXPECT_EQ(Im2DRenderIndexedPrimitive(PrimTypeTriList, quad, c.numVertices, c.indices, c.numIndices), 1)
            << c.name;
        EXPECT_EQ(spy->Count(c.draw), c.draws) << c.name;
        // The sum shows that the other kind of draw was not used as well.
        EXPECT_EQ(spy->Count("DrawPrimitive") + spy->Count("DrawIndexedPrimitive"), c.draws) << c.name;
        End();
        // (25, 55) lies in triangle 0, 2, 3 and not in 0, 1, 2. The second case draws only that
        // triangle, as its indices start at the fourth.
        EXPECT_EQ(At(BackBufferPixels(), 25, 55), 0xFFFFFFu) << c.name;
    }
}

TEST_P(Im2DDrawing, BadIndicesAndCallsOutsideAnUpdateDrawNothing) {
    SpyDevice* spy = InstallSpy();
    Im2DVertex v[] = {V(20, 20, 0xFFFFFFFF), V(60, 20, 0xFFFFFFFF), V(60, 60, 0xFFFFFFFF)};
    // Index 3 is the first one past the three vertices.
    u16 bad[] = {0, 1, 3};
    EXPECT_EQ(Im2DRenderLine(v, 3, 0, 1), 0);  // no camera update
    Begin();
    spy->Clear();
    EXPECT_EQ(Im2DRenderIndexedPrimitive(PrimTypeTriList, v, 3, bad, 3), 0);
    EXPECT_EQ(Im2DRenderLine(v, 3, 0, 3), 0);
    EXPECT_EQ(Im2DRenderTriangle(v, 3, 0, -1, 2), 0);
    EXPECT_EQ(Im2DRenderPrimitive(9, v, 3), 0);
    // Bad arguments have to be turned down before anything reaches the device, not just reported
    // by the return value.
    EXPECT_EQ(spy->Count("DrawPrimitive") + spy->Count("DrawIndexedPrimitive"), 0);
    End();
}

// The parameter becomes part of the test's name as On or Off.
INSTANTIATE_TEST_SUITE_P(HardwareTnL, Im2DDrawing, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

}  // namespace
