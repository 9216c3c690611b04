// Coverage, interpolation and clipping of the rasterizer.
#include <gtest/gtest.h>

#include "os/d3d8/ff_canvas.h"

using namespace fftest;

namespace {

constexpr u32 kOne = 0x00010101u;  // adds 1 to each channel
constexpr u32 kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

// Additive blending of 1 per draw: each pixel counts how often it was drawn.
void CountDraws(Canvas& c) {
    // The count starts from zero: with both factors at one, a pixel drawn twice with kOne reads
    // 0x020202.
    c.Fill(0);
    c.state.rs[D3DRS_ALPHABLENDENABLE] = 1;
    c.state.rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    c.state.rs[D3DRS_DESTBLEND] = D3DBLEND_ONE;
}

// Whether the pixel centre (x, y) is strictly inside a convex polygon given
// in order; a centre on an outer edge fails the test (its expectation would
// hang on the fill rule).
bool StrictlyInside(const std::vector<TlVertex>& poly, int x, int y) {
    // The first edge sets the sign that the others must match, so the polygon may turn either way;
    // 0 means no edge has been seen yet.
    int sign = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const TlVertex& a = poly[i];
        const TlVertex& b = poly[(i + 1) % poly.size()];
        // The sign of the cross product tells on which side of the edge from a to b the centre
        // lies; zero means it is on the edge's line.
        f64 cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        EXPECT_NE(cross, 0.0) << "pixel centre on an outer edge: " << x << "," << y;
        int s = cross > 0 ? 1 : -1;
        if (sign == 0) sign = s;
        if (s != sign) return false;
    }
    return true;
}

}  // namespace

TEST(FfRaster, GouraudTriangleInterpolatesAndCoversHalfOpen) {
    Canvas c(10, 10);
    std::vector<TlVertex> v = {{0, 0, 0, 1, kRed}, {8, 0, 0, 1, kGreen}, {0, 8, 0, 1, kBlue}};
    ASSERT_TRUE(c.Draw(kScreenFvf, D3DPT_TRIANGLELIST, v, 1));
    for (u32 y = 0; y < 10; ++y)
        for (u32 x = 0; x < 10; ++x) {
            if (x + y < 8) {
                // Centres on the top and left edges are drawn, those on the
                // right edge (x + y = 8) are not.
                u32 want = Argb(1, 1 - (x + y) / 8.0, x / 8.0, y / 8.0);
                // At (2, 2) the weights are 0.5 red, 0.25 green and 0.25 blue. One step per
                // channel is left for rounding.
                EXPECT_LE(ChannelDiff(c.At(x, y), want), 1) << x << "," << y;
            } else {
                EXPECT_EQ(c.At(x, y), 0u) << x << "," << y;
            }
        }
}

TEST(FfRaster, FanCoversEachInsidePixelExactlyOnce) {
    // An octagon around a centre on a pixel centre: the inner edges run
    // through pixel centres horizontally, vertically and diagonally.
    const f32 a = 7.25f, b = 5.25f, o = 8.0f;
    std::vector<TlVertex> ring = {{o + a, o, 0, 1, kOne}, {o + b, o + b, 0, 1, kOne}, {o, o + a, 0, 1, kOne},
                                      {o - b, o + b, 0, 1, kOne}, {o - a, o, 0, 1, kOne}, {o - b, o - b, 0, 1, kOne},
                                      {o, o - a, 0, 1, kOne}, {o + b, o - b, 0, 1, kOne}};
    std::vector<TlVertex> fan = {{o, o, 0, 1, kOne}};
    fan.insert(fan.end(), ring.begin(), ring.end());
    // The first ring vertex comes again to close the fan: eight triangles need the centre and nine
    // ring vertices.
    fan.push_back(ring[0]);
    Canvas c(17, 17);
    CountDraws(c);
    ASSERT_TRUE(c.Draw(kScreenFvf, D3DPT_TRIANGLEFAN, fan, 8));
    // A centre on an inner edge belongs to two triangles' borders. It reads 2 if both draw it and
    // 0 if neither does, so the fill rule must give it to exactly one.
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x)
            EXPECT_EQ(c.Rgb(x, y), StrictlyInside(ring, x, y) ? 0x010101u : 0u) << x << "," << y;
}

TEST(FfRaster, IndexedStripWithBaseVertexCoversEachPixelOnce) {
    // A rectangle cut by vertical edges through pixel centres (x = 4, 8).
    std::vector<TlVertex> v = {{99, 99, 0, 1, 0xFF}, {99, 99, 0, 1, 0xFF},  // skipped by the base vertex
                                   {0.25f, 0.25f, 0, 1, kOne}, {0.25f, 6.75f, 0, 1, kOne}, {4, 0.25f, 0, 1, kOne},
                                   {4, 6.75f, 0, 1, kOne},     {8, 0.25f, 0, 1, kOne},     {8, 6.75f, 0, 1, kOne},
                                   {12.75f, 0.25f, 0, 1, kOne}, {12.75f, 6.75f, 0, 1, kOne}};
    // With a base vertex of 2, index 0 means v[2] and index 7 means v[9]. Without the base the
    // strip would start at the two vertices at (99, 99).
    std::vector<u16> idx = {0, 1, 2, 3, 4, 5, 6, 7};
    Canvas c(14, 8);
    CountDraws(c);
    ASSERT_TRUE(c.DrawIndexed(kScreenFvf, D3DPT_TRIANGLESTRIP, v, 2, idx, 6));
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 14; ++x) {
            // The edges at 0.25 and 12.75 enclose the centres 1 to 12, and those at 0.25 and 6.75
            // the centres 1 to 6.
            bool inside = x >= 1 && x <= 12 && y >= 1 && y <= 6;
            EXPECT_EQ(c.Rgb(x, y), inside ? 0x010101u : 0u) << x << "," << y;
        }
}

TEST(FfRaster, PretransformedVerticesLandOnTheirPixels) {
    struct Case {
        f32 x0, y0, x1, y1;
        u32 px0, py0, px1, py1;  // pixels px0 <= x < px1, py0 <= y < py1
    };
    // Pixel centres are at whole coordinates, and a centre c is covered when x0 <= c < x1. From
    // 0.4 to 2.4 that takes 1 and 2; from 5.1 to 6 it takes none, because 6 is on the excluded
    // edge.
    const Case cases[] = {
        {2, 3, 6, 5, 2, 3, 6, 5},             // integer corners: pixel centres
        {1.5f, 1.5f, 3.5f, 3.5f, 2, 2, 4, 4},  // half-pixel corners
        {0.4f, 0.6f, 2.4f, 2.6f, 1, 1, 3, 3},
        {5, 5, 6, 6, 5, 5, 6, 6},  // one pixel
        {5, 5, 5.9f, 5.9f, 5, 5, 6, 6},
        {5.1f, 5.1f, 6, 6, 0, 0, 0, 0},  // no centre inside
    };
    for (const Case& k : cases) {
        Canvas c(8, 8);
        ASSERT_TRUE(c.Rect(k.x0, k.y0, k.x1, k.y1, kWhite));
        for (u32 y = 0; y < 8; ++y)
            for (u32 x = 0; x < 8; ++x) {
                bool in = x >= k.px0 && x < k.px1 && y >= k.py0 && y < k.py1;
                EXPECT_EQ(c.Rgb(x, y), in ? 0xFFFFFFu : 0u) << k.x0 << "," << k.y0 << " pixel " << x << "," << y;
            }
    }
}

TEST(FfRaster, CullModesFollowScreenWinding) {
    struct Case {
        u32 cull;
        bool clockwise;
        bool drawn;
    };
    // Each cull mode names the winding it removes, so D3DCULL_CW drops the clockwise triangle and
    // keeps the other.
    const Case cases[] = {{D3DCULL_NONE, true, true},  {D3DCULL_NONE, false, true}, {D3DCULL_CW, true, false},
                          {D3DCULL_CW, false, true},   {D3DCULL_CCW, true, true},   {D3DCULL_CCW, false, false}};
    for (const Case& k : cases) {
        Canvas c(6, 6);
        c.state.rs[D3DRS_CULLMODE] = k.cull;
        // (0,0) -> (4,0) -> (0,4) turns clockwise with y pointing down.
        std::vector<TlVertex> v = {{0, 0, 0, 1, kWhite}, {4, 0, 0, 1, kWhite}, {0, 4, 0, 1, kWhite}};
        // Swapping two corners reverses the winding but covers the same area, so (1, 1) is inside
        // either way.
        if (!k.clockwise) std::swap(v[1], v[2]);
        ASSERT_TRUE(c.Draw(kScreenFvf, D3DPT_TRIANGLELIST, v, 1));
        EXPECT_EQ(c.Rgb(1, 1), k.drawn ? 0xFFFFFFu : 0u) << k.cull << " " << k.clockwise;
    }
}

TEST(FfRaster, StripKeepsOneWindingForCulling) {
    Canvas c(12, 6);
    c.state.rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    // Each triangle of this strip turns clockwise once odd ones are flipped.
    std::vector<TlVertex> strip = {{0, 0, 0, 1, kWhite}, {0, 5, 0, 1, kWhite}, {4, 0, 0, 1, kWhite},
                                       {4, 5, 0, 1, kWhite}, {8, 0, 0, 1, kWhite}, {8, 5, 0, 1, kWhite}};
    // The swaps make the first triangle (0,5), (0,0), (4,5), which is clockwise. The second,
    // (0,0), (4,5), (4,0), runs the other way as listed, so it would be culled if the strip did
    // not flip odd triangles.
    std::swap(strip[0], strip[1]);
    std::swap(strip[2], strip[3]);
    std::swap(strip[4], strip[5]);
    ASSERT_TRUE(c.Draw(kScreenFvf, D3DPT_TRIANGLESTRIP, strip, 4));
    // The four triangles together fill 8 by 5 pixels, so one that was wrongly culled leaves a hole
    // here.
    for (u32 x = 0; x < 8; ++x)
        for (u32 y = 0; y < 5; ++y) EXPECT_EQ(c.Rgb(x, y), 0xFFFFFFu) << x << "," << y;
}

TEST(FfRaster, FlatShadingTakesTheFirstVertexOfEachTriangle) {
    Canvas c(10, 6);
    c.state.rs[D3DRS_SHADEMODE] = D3DSHADE_FLAT;
    std::vector<TlVertex> strip = {{0, 0, 0, 1, kRed}, {0, 5, 0, 1, kGreen}, {4, 0, 0, 1, kBlue},
                                       {4, 5, 0, 1, kWhite}};
    ASSERT_TRUE(c.Draw(kScreenFvf, D3DPT_TRIANGLESTRIP, strip, 2));
    EXPECT_EQ(c.Rgb(0, 0), 0xFF0000u);  // first triangle: vertex 0
    EXPECT_EQ(c.Rgb(1, 1), 0xFF0000u);
    // The second triangle is made of vertices 1, 2 and 3. The flip of odd triangles must not
    // change which one gives the colour: starting from vertex 2 would make it blue.
    EXPECT_EQ(c.Rgb(3, 4), 0x00FF00u);  // second triangle: vertex 1
    // This pixel is just past the shared diagonal from (0, 5) to (4, 0), since 3/4 + 2/5 = 1.15 is
    // more than 1.
    EXPECT_EQ(c.Rgb(3, 2), 0x00FF00u);
}

TEST(FfRaster, LinesAndPointsHitTheirPixels) {
    struct Case {
        u32 type;
        std::vector<TlVertex> v;
        u32 prims;
        bool lastPixel;
        std::vector<std::pair<u32, u32>> pixels;
    };
    auto V = [](f32 x, f32 y) { return TlVertex{x, y, 0, 1, kWhite}; };
    // Without the last pixel a line stops short of its end: (1,1) to (5,1) ends at x = 4. In the
    // strip, (3, 3) is still drawn because the second segment starts there. Points go to the
    // nearest centre, with halves going down: 2.4 and 2.5 both give 2, 3.6 gives 4 and -0.2 gives
    // 0.
    const Case cases[] = {
        {D3DPT_LINELIST, {V(1, 1), V(5, 1)}, 1, false, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {D3DPT_LINELIST, {V(1, 1), V(5, 1)}, 1, true, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
        {D3DPT_LINELIST, {V(2, 4), V(2, 1)}, 1, false, {{2, 4}, {2, 3}, {2, 2}}},
        {D3DPT_LINESTRIP, {V(1, 1), V(3, 3), V(5, 3)}, 2, false, {{1, 1}, {2, 2}, {3, 3}, {4, 3}}},
        {D3DPT_POINTLIST, {V(2.4f, 3.6f), V(2.5f, 2.5f), V(-0.2f, 0)}, 3, false, {{2, 4}, {2, 2}, {0, 0}}},
    };
    for (const Case& k : cases) {
        Canvas c(7, 6);
        c.state.rs[D3DRS_LASTPIXEL] = k.lastPixel;
        ASSERT_TRUE(c.Draw(kScreenFvf, k.type, k.v, k.prims));
        u32 drawn = 0;
        for (u32 y = 0; y < 6; ++y)
            for (u32 x = 0; x < 7; ++x) drawn += c.Rgb(x, y) != 0;
        // The count together with the check of each listed pixel below proves that nothing else
        // was drawn.
        EXPECT_EQ(drawn, k.pixels.size()) << "type " << k.type;
        for (auto [x, y] : k.pixels) EXPECT_EQ(c.Rgb(x, y), 0xFFFFFFu) << "type " << k.type << " " << x << "," << y;
    }
}

TEST(FfRaster, LongLinesInterpolateFromEndToEnd) {
    // Red 0 at x = 0 to 255 at x = 150, along a row and down a column.
    for (bool vertical : {false, true}) {
        Canvas c(160, 160);
        c.state.rs[D3DRS_LASTPIXEL] = 0;
        std::vector<TlVertex> v = {{vertical ? 3.0f : 0.0f, vertical ? 0.0f : 3.0f, 0, 1, 0xFF000000u},
                                   {vertical ? 3.0f : 150.0f, vertical ? 150.0f : 3.0f, 0, 1, 0xFFFF0000u}};
        ASSERT_TRUE(c.Draw(kScreenFvf, D3DPT_LINELIST, v, 1));
        for (u32 i = 0; i < 150; ++i) {
            u32 got = vertical ? c.At(3, i) : c.At(i, 3);
            // The allowance stays at one step over all 150 pixels, so an error that adds up from
            // pixel to pixel shows towards the far end. Halfway, at i = 75, red is 0.5.
            EXPECT_LE(ChannelDiff(got, Argb(1, i / 150.0, 0, 0)), 1) << vertical << " " << i;
        }
        // The line ends at 150, and with the last pixel turned off that pixel stays empty.
        EXPECT_EQ(vertical ? c.Rgb(3, 150) : c.Rgb(150, 3), 0u);
    }
}

TEST(FfRaster, ScissorsToViewportWithAndWithoutClipping) {
    for (u32 clipping : {1u, 0u}) {
        for (f32 size : {100.0f, 1e6f}) {  // inside and far beyond the guard band
            Canvas c(16, 16);
            c.state.rs[D3DRS_CLIPPING] = clipping;
            // The viewport starts at (4, 5) and is 8 wide and 6 high, which leaves columns 4 to 11
            // and rows 5 to 10.
            c.state.viewport = D3DVIEWPORT8{4, 5, 8, 6, 0, 1};
            // The triangle narrows downwards but still spans the viewport: with size 100 it
            // reaches from x = -45 to 45 at row 10.
            std::vector<TlVertex> v = {{-size, -size, 0.5f, 1, kWhite},
                                           {size, -size, 0.5f, 1, kWhite},
                                           {0, size, 0.5f, 1, kWhite}};
            ASSERT_TRUE(c.Draw(kScreenFvf, D3DPT_TRIANGLELIST, v, 1));
            for (u32 y = 0; y < 16; ++y)
                for (u32 x = 0; x < 16; ++x) {
                    bool in = x >= 4 && x < 12 && y >= 5 && y < 11;
                    EXPECT_EQ(c.Rgb(x, y), in ? 0xFFFFFFu : 0u) << size << " " << x << "," << y;
                }
        }
    }
}

TEST(FfRaster, ClippedEdgeKeepsInterpolation) {
    // Red runs 0..255 over x = -20..20; the viewport shows x = 0..7.
    Canvas c(8, 2);
    std::vector<TlVertex> v = {{-20, 0, 0, 1, 0xFF000000u}, {20, 0, 0, 1, 0xFFFF0000u},
                                   {-20, 2, 0, 1, 0xFF000000u}, {20, 2, 0, 1, 0xFFFF0000u}};
    ASSERT_TRUE(c.Draw(kScreenFvf, D3DPT_TRIANGLESTRIP, v, 2));
    // The ramp belongs to the whole edge, not its visible part: red is 20/40 = 0.5 at x = 0 and
    // 27/40 = 0.675 at x = 7. A ramp restarted at the viewport's border would begin at 0.
    for (u32 x = 0; x < 8; ++x) EXPECT_LE(ChannelDiff(c.At(x, 1), Argb(1, (x + 20) / 40.0, 0, 0)), 1) << x;
}

TEST(FfRaster, NearPlaneClipsGeometryBehindTheCamera) {
    // A floor at y = -1 running from behind the camera (z = -5) to z = 50,
    // seen through a 90 degree projection with near 1 and far 100.
    Canvas c(32, 32, D3DFMT_D24S8);
    const f32 n = 1, f = 100;
    D3DMATRIX proj{};
    proj.m[0][0] = proj.m[1][1] = 1;
    // Vertices are row vectors, so m[2][3] makes w equal to z, and depth after the division is f /
    // (f - n) * (1 - n / z): 0 at z = 1 and 1 at z = 100.
    proj.m[2][2] = f / (f - n);
    proj.m[2][3] = 1;
    proj.m[3][2] = -n * f / (f - n);
    c.state.projection = proj;
    struct V {
        f32 x, y, z;
        u32 diffuse;
    };
    std::vector<V> v = {{-10, -1, -5, 0xFF000000u}, {10, -1, -5, 0xFF000000u},
                        {-10, -1, 50, 0xFFFF0000u}, {10, -1, 50, 0xFFFF0000u}};
    ASSERT_TRUE(c.Draw(D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPT_TRIANGLESTRIP, v, 2));
    for (u32 y = 0; y < 32; ++y)
        for (u32 x = 0; x < 32; ++x) {
            // Screen row y shows the floor at depth z = 16 / (y - 16).
            if (y <= 16) {
                // The far end of the floor, z = 50, lands at row 16 + 16/50 = 16.32, so row 16 and
                // those above stay empty. The part behind the camera would appear here if it were
                // divided by its negative w: z = -5 gives row 12.8.
                EXPECT_EQ(c.Rgb(x, y), 0u) << x << "," << y;
                continue;
            }
            f64 z = 16.0 / (y - 16.0);
            f64 halfWidth = 160.0 / z;  // x = +-10 on screen
            // Pixels within one pixel of the floor's side edges, or beyond them, are not checked.
            // At row 17, z is 16 and the half width 10, so columns 7 to 25 are compared.
            if (std::fabs(x - 16.0) > halfWidth - 1) continue;
            // Red is linear in z, not in screen rows, so this needs perspective correction. At row
            // 20, z = 4 and red is 9/55, about 0.16.
            EXPECT_LE(ChannelDiff(c.At(x, y), Argb(1, (z + 5) / 55.0, 0, 0)), 2) << x << "," << y;
            u32 d;
            std::memcpy(&d, &c.depth[(y * 32 + x) * 4], 4);
            // Depth fills the upper 24 bits of the word, hence the shift by 8 below and the scale
            // of 2^24 - 1. At z = 4 the share is 100/99 * 0.75, about 0.758.
            f64 want = f / (f - n) * (1 - n / z) * 16777215.0;
            // Snapping the far vertices to 1/16 pixel moves the depth plane by up
            // to 1/32 pixel times its slope of 1/16 per row.
            EXPECT_NEAR(static_cast<f64>(d >> 8), want, 16777215.0 * 2e-3) << x << "," << y;
        }
}

TEST(FfRaster, ScreenVerticesOutsideTheDepthRangeDrawWithClampedDepth) {
    struct Case {
        f32 z;
        u16 depth;
    };
    // Depth beyond either end must not remove the pixels: 1.5 is stored as the largest 16-bit
    // value and -0.5 as 0.
    for (const Case& k : {Case{1.5f, 0xFFFF}, Case{-0.5f, 0}}) {
        Canvas c(4, 4, D3DFMT_D16);
        ASSERT_TRUE(c.Rect(0, 0, 2, 2, kWhite, 0, 0, k.z));
        EXPECT_EQ(c.Rgb(1, 1), 0xFFFFFFu) << k.z;
        u16 d;
        std::memcpy(&d, &c.depth[(1 * 4 + 1) * 2], 2);
        EXPECT_EQ(d, k.depth) << k.z;
    }
}

TEST(FfRaster, RandomPrimitivesNeverWriteOutsideTheViewport) {
    // A 24x20 target inside a larger block of memory: rows 40 pixels apart
    // and guard rows above and below, all of them marked.
    const u32 w = 24, h = 20, pitch = 40, guard = 4;
    const u32 mark = 0x5A5A5A5Au;
    std::vector<u32> block(pitch * (h + 2 * guard), mark);
    std::vector<u16> depth(w * h, 0xFFFF);
    State s;
    SetDefaultState(s, true);
    // The target starts after the guard rows, and its pitch is in bytes: 40 pixels of 4 bytes, of
    // which 24 belong to the target. The other 16 in each row catch writes past the right edge.
    s.target = Surface{reinterpret_cast<u8*>(&block[pitch * guard]), static_cast<i32>(pitch * 4), w, h, D3DFMT_X8R8G8B8};
    s.depth = Surface{reinterpret_cast<u8*>(depth.data()), static_cast<i32>(w * 2), w, h, D3DFMT_D16};
    s.viewport = D3DVIEWPORT8{3, 2, 15, 12, 0, 1};
    s.rs[D3DRS_LIGHTING] = 0;
    // With z drawn from -2 to 3, untransformed vertices fall both in front of the camera and
    // behind it.
    s.projection.m[2][3] = 1;  // w = z
    s.projection.m[3][3] = 0;
    Pipeline pipe;
    u32 seed = 12345;
    auto rnd = [&](f32 lo, f32 hi) {
        // A fixed seed and wrapping 32-bit arithmetic give the same primitives on each run, so a
        // failure can be repeated.
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * static_cast<f32>((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    struct V {  // w is rhw for screen vertices, else it reads as the colour
        f32 x, y, z, w;
        u32 diffuse;
    };
    for (int round = 0; round < 300; ++round) {
        s.rs[D3DRS_CLIPPING] = round & 1;
        // The three cull modes have consecutive values, as do the six primitive types used below,
        // so the remainders step through them.
        s.rs[D3DRS_CULLMODE] = D3DCULL_NONE + round % 3;
        f32 scale = round % 5 == 0 ? 1e6f : 60.0f;
        std::vector<V> v(12);
        for (V& x : v) x = V{rnd(-scale, scale), rnd(-scale, scale), rnd(-2, 3), rnd(-0.5f, 2), 0xFFFFFFFFu};
        VertexStream vs{reinterpret_cast<const u8*>(v.data()), sizeof(V), 12};
        const u32 fvf = (round & 2) ? (D3DFVF_XYZRHW | D3DFVF_DIFFUSE) : (D3DFVF_XYZ | D3DFVF_DIFFUSE);
        const u32 type = D3DPT_POINTLIST + round % 6;
        // Twelve vertices are enough for 4 separate triangles, 6 separate lines or 10 triangles of
        // a strip or fan; 10 points or 10 strip lines need fewer.
        ASSERT_TRUE(pipe.Draw(s, fvf, type, vs, 0, type == D3DPT_TRIANGLELIST ? 4 : (type == D3DPT_LINELIST ? 6 : 10)));
    }
    // Triangles may still be queued, so the memory is complete only after this.
    pipe.Flush();
    u32 drawn = 0;
    for (u32 y = 0; y < h + 2 * guard; ++y)
        for (u32 x = 0; x < pitch; ++x) {
            // In the block the viewport's rows move down by the guard: 4 + 2 = 6 up to 17. Its
            // columns stay 3 to 17.
            bool inViewport = y >= guard + 2 && y < guard + 14 && x >= 3 && x < 18;
            if (inViewport) {
                drawn += block[y * pitch + x] != mark;
            } else {
                ASSERT_EQ(block[y * pitch + x], mark) << x << "," << y;
            }
        }
    // The viewport has 15 * 12 = 180 pixels. Requiring more than 100 changed ones keeps the test
    // from passing by drawing nothing.
    EXPECT_GT(drawn, 100u);
}

TEST(FfRaster, BadScreenVerticesDrawNothing) {
    const f32 nan = std::nanf("");
    const f32 inf = INFINITY;
    struct Case {
        f32 x, rhw;
    };
    const Case cases[] = {{1, 0}, {1, -1}, {1, nan}, {1, inf}, {nan, 1}, {inf, 1}, {-inf, 1}};
    for (const Case& k : cases) {
        Canvas c(8, 8);
        c.state.rs[D3DRS_LASTPIXEL] = 0;
        TlVertex bad{k.x, 1, 0, k.rhw, kWhite};
        // The other two corners are ordinary and on the canvas, so a single bad corner has to
        // suppress the whole primitive.
        std::vector<TlVertex> tri = {bad, {7, 1, 0, 1, kWhite}, {1, 7, 0, 1, kWhite}};
        std::vector<TlVertex> line = {bad, {6, 6, 0, 1, kWhite}};
        ASSERT_TRUE(c.Draw(kScreenFvf, D3DPT_TRIANGLELIST, tri, 1));
        ASSERT_TRUE(c.Draw(kScreenFvf, D3DPT_LINELIST, line, 1));
        // Only one point is asked for, so this draws the bad vertex alone and not the good end of
        // the line.
        ASSERT_TRUE(c.Draw(kScreenFvf, D3DPT_POINTLIST, line, 1));
        for (u32 i = 0; i < 64; ++i) EXPECT_EQ(c.Rgb(i % 8, i / 8), 0u) << k.x << " " << k.rhw << " pixel " << i;
    }
}

TEST(FfRaster, RejectsIndicesAndVerticesOutsideTheirStreams) {
    Canvas c(4, 4);
    std::vector<TlVertex> v = {{0, 0, 0, 1, kWhite}, {3, 0, 0, 1, kWhite}, {0, 3, 0, 1, kWhite}};
    // Two separate triangles need six vertices and the stream has three.
    EXPECT_FALSE(c.Draw(kScreenFvf, D3DPT_TRIANGLELIST, v, 2));
    EXPECT_FALSE(c.DrawIndexed(kScreenFvf, D3DPT_TRIANGLELIST, v, 0, {0, 1, 3}, 1));
    // The base counts towards the limit: 1 + 2 = 3 is past the last vertex. In the next call -1 +
    // 0 falls before the first.
    EXPECT_FALSE(c.DrawIndexed(kScreenFvf, D3DPT_TRIANGLELIST, v, 1, {0, 1, 2}, 1));
    EXPECT_FALSE(c.DrawIndexed(kScreenFvf, D3DPT_TRIANGLELIST, v, -1, {0, 1, 2}, 1));
    // Here the index list is too short, with three indices for two triangles.
    EXPECT_FALSE(c.DrawIndexed(kScreenFvf, D3DPT_TRIANGLELIST, v, 0, {0, 1, 2}, 2));
    // Primitive types run from 1 to 6, so 7 names none. The format in the next call has a colour
    // but no position.
    EXPECT_FALSE(c.Draw(kScreenFvf, 7, v, 1));
    EXPECT_FALSE(c.Draw(D3DFVF_DIFFUSE, D3DPT_TRIANGLELIST, v, 1));
    EXPECT_EQ(c.Rgb(0, 0), 0u);
    // A draw of no primitives is valid and succeeds. The last call uses the same vertices within
    // bounds, which shows that the refusals above came from the arguments.
    EXPECT_TRUE(c.Draw(kScreenFvf, D3DPT_TRIANGLELIST, v, 0));
    EXPECT_TRUE(c.DrawIndexed(kScreenFvf, D3DPT_TRIANGLELIST, v, 0, {0, 1, 2}, 1));
    EXPECT_EQ(c.Rgb(0, 0), 0xFFFFFFu);
}
