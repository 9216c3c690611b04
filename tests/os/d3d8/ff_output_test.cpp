// Fog, alpha test, blending, the depth test and target formats.
#include <gtest/gtest.h>

#include <algorithm>

#include "os/d3d8/ff_canvas.h"

using namespace fftest;

namespace {

// Perspective projection with near 1 and far 100 and a 90 degree view.
D3DMATRIX Perspective() {
    const f32 n = 1, f = 100;
    D3DMATRIX p{};
    p.m[0][0] = p.m[1][1] = 1;
    // With w = z from the next term, z = 1 gives depth 0 and z = 100 gives depth 1.
    p.m[2][2] = f / (f - n);
    p.m[2][3] = 1;
    p.m[3][2] = -n * f / (f - n);
    return p;
}

// Matches plain D3DFVF_XYZ, 12 bytes with no colour.
struct Pos {
    f32 x, y, z;
};

}  // namespace

TEST(FfFog, VertexAndTableFog) {
    struct Case {
        const char* name;
        bool table;
        u32 mode;
        f32 start, end, density;
        f32 depth;  // camera-space z of the point
        f64 f;      // fog factor: 1 keeps the colour
    };
    // Linear fog is (end - depth) / (end - start), so depth 15 gives 5 / 10 = 0.5, limited to 0..1
    // outside the range. EXP is e^-(density * depth), and EXP2 squares that product: 0.05 * 40 = 2
    // gives e^-4.
    const Case cases[] = {
        {"vertex linear", false, D3DFOG_LINEAR, 10, 20, 0, 15, 0.5},
        {"vertex linear before start", false, D3DFOG_LINEAR, 10, 20, 0, 5, 1.0},
        {"vertex linear past end", false, D3DFOG_LINEAR, 10, 20, 0, 50, 0.0},
        {"vertex exp", false, D3DFOG_EXP, 0, 0, 0.1f, 10, std::exp(-1.0)},
        {"vertex exp2", false, D3DFOG_EXP2, 0, 0, 0.1f, 10, std::exp(-1.0)},
        {"table linear", true, D3DFOG_LINEAR, 10, 20, 0, 12, 0.8},
        {"table exp", true, D3DFOG_EXP, 0, 0, 0.05f, 20, std::exp(-1.0)},
        {"table exp2", true, D3DFOG_EXP2, 0, 0, 0.05f, 40, std::exp(-4.0)},
    };
    for (const Case& k : cases) {
        Canvas c(8, 8);
        c.state.projection = Perspective();
        c.state.rs[D3DRS_FOGENABLE] = 1;
        c.state.rs[D3DRS_FOGCOLOR] = 0xFF2040FFu;
        // Sets one of the two modes; the other keeps its default 0, so the two kinds of fog are
        // tested separately.
        c.state.rs[k.table ? D3DRS_FOGTABLEMODE : D3DRS_FOGVERTEXMODE] = k.mode;
        c.state.rs[D3DRS_FOGSTART] = FloatBits(k.start);
        c.state.rs[D3DRS_FOGEND] = FloatBits(k.end);
        c.state.rs[D3DRS_FOGDENSITY] = FloatBits(k.density);
        // A point on the view axis projects to the middle of the 8 x 8 viewport, which is pixel
        // (4, 4).
        std::vector<Pos> v = {{0, 0, k.depth}};
        ASSERT_TRUE(c.Draw(D3DFVF_XYZ, D3DPT_POINTLIST, v, 1));  // white
        // Mixes white with the fog colour 0x2040FF. Factor 1 leaves white and 0 leaves the fog
        // colour; blue is full in both, so it stays at 1.
        u32 want = Argb(1, k.f + (1 - k.f) * 0x20 / 255.0, k.f + (1 - k.f) * 0x40 / 255.0, 1);
        EXPECT_LE(ChannelDiff(c.At(4, 4), want), 1) << k.name << std::hex << " got " << c.At(4, 4);
    }
}

TEST(FfFog, TableFogFollowsEachPixelsDepth) {
    // A screen quad whose w runs from 10 (left) to 20 (right): linear fog
    // 10..20 darkens it towards the right, pixel by pixel.
    Canvas c(10, 1);
    c.state.rs[D3DRS_FOGENABLE] = 1;
    c.state.rs[D3DRS_FOGTABLEMODE] = D3DFOG_LINEAR;
    c.state.rs[D3DRS_FOGSTART] = FloatBits(10);
    c.state.rs[D3DRS_FOGEND] = FloatBits(20);
    // The rhw values 0.1 and 0.05 are 1/10 and 1/20. The edges at -0.5 and 9.5 put the centre of
    // pixel x at (x + 0.5) / 10 of the width. The fog colour stays at its default black.
    std::vector<TlVertex> v = {{-0.5f, -1, 0, 0.1f, 0xFFFFFFFFu}, {9.5f, -1, 0, 0.05f, 0xFFFFFFFFu},
                                   {-0.5f, 2, 0, 0.1f, 0xFFFFFFFFu}, {9.5f, 2, 0, 0.05f, 0xFFFFFFFFu}};
    ASSERT_TRUE(c.Draw(kScreenFvf, D3DPT_TRIANGLESTRIP, v, 2));
    for (u32 x = 0; x < 10; ++x) {
        f64 t = (x + 0.5) / 10;                  // screen position along the quad
        // For x = 5, t is 0.55 and 1/w is 0.0725, so w is about 13.8 and f about 0.62.
        // Interpolating w itself would give 15.5 and 0.45, far outside the tolerance.
        f64 w = 1 / (0.1 + (0.05 - 0.1) * t);    // 1/w is linear on screen
        f64 f = std::fmin(1, std::fmax(0, (20 - w) / 10));
        EXPECT_LE(ChannelDiff(c.At(x, 0), Argb(1, f, f, f)), 1) << x;
    }
}

TEST(FfFog, ScreenVerticesTakeFogFromSpecularAlpha) {
    struct V {
        f32 x, y, z, rhw;
        u32 diffuse, specular;
    };
    Canvas c(4, 4);
    c.state.rs[D3DRS_FOGENABLE] = 1;
    c.state.rs[D3DRS_FOGCOLOR] = 0xFF000000u;
    // Specular alpha 0x40 is the fog factor 64 / 255, which takes white towards black to 0x40 in
    // each channel. No fog mode is set.
    std::vector<V> v = {{1, 1, 0, 1, 0xFFFFFFFFu, 0x40000000u}};
    ASSERT_TRUE(c.Draw(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, D3DPT_POINTLIST, v, 1));
    EXPECT_EQ(c.Rgb(1, 1), 0x404040u);
}

TEST(FfOutput, AlphaTestFunctions) {
    struct Case {
        u32 func, ref, alpha;
        bool drawn;
    };
    // The function reads as alpha, comparison, reference: LESS with 128 against 128 is false, and
    // LESSEQUAL with alpha 127 is true.
    const Case cases[] = {
        {D3DCMP_GREATER, 0, 0, false}, {D3DCMP_GREATER, 0, 1, true},      {D3DCMP_GREATEREQUAL, 128, 128, true},
        {D3DCMP_LESS, 128, 128, false}, {D3DCMP_EQUAL, 128, 128, true},   {D3DCMP_NOTEQUAL, 128, 128, false},
        {D3DCMP_LESSEQUAL, 128, 127, true}, {D3DCMP_NEVER, 0, 255, false}, {D3DCMP_ALWAYS, 0, 0, true},
    };
    for (const Case& k : cases) {
        Canvas c(2, 2, D3DFMT_D16);
        c.state.rs[D3DRS_ALPHATESTENABLE] = 1;
        c.state.rs[D3DRS_ALPHAFUNC] = k.func;
        c.state.rs[D3DRS_ALPHAREF] = k.ref;
        // Takes alpha from the second argument, which on stage 0 is the diffuse colour. The
        // default would take it from a texture, and none is bound here.
        c.state.tss[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG2;
        ASSERT_TRUE(c.Rect(0, 0, 1, 1, (k.alpha << 24) | 0xFFFFFFu, 0, 0, 0.5f));
        EXPECT_EQ(c.Rgb(0, 0), k.drawn ? 0xFFFFFFu : 0u) << k.func << " " << k.ref << " " << k.alpha;
        u16 z;
        std::memcpy(&z, c.depth.data(), 2);
        // Depth 0.5 in 16 bits is 32767.5, rounded to 32768; 0xFFFF is the canvas's initial value.
        EXPECT_EQ(z, k.drawn ? 32768 : 0xFFFF) << "a rejected pixel leaves the depth buffer alone";
    }
}

TEST(FfOutput, BlendFactors) {
    // All channels differ within each colour and between the two, so a factor that reads the wrong
    // channel or the wrong side shows.
    const u32 src = 0x60C08040u;  // a 0x60
    const u32 dst = 0xA0204080u;  // a 0xA0
    auto ch = [](u32 c, int s) { return Channel(c, s) / 255.0; };
    // An independent model of the blend factors, for the channel at shift s, in the range 0..1.
    auto factor = [&](u32 f, int s) -> f64 {
        f64 sa = ch(src, 24), da = ch(dst, 24);
        switch (f) {
            case D3DBLEND_ZERO: return 0;
            case D3DBLEND_ONE: return 1;
            case D3DBLEND_SRCCOLOR: return ch(src, s);
            case D3DBLEND_INVSRCCOLOR: return 1 - ch(src, s);
            case D3DBLEND_SRCALPHA: return sa;
            case D3DBLEND_INVSRCALPHA: return 1 - sa;
            case D3DBLEND_DESTALPHA: return da;
            case D3DBLEND_INVDESTALPHA: return 1 - da;
            case D3DBLEND_DESTCOLOR: return ch(dst, s);
            case D3DBLEND_INVDESTCOLOR: return 1 - ch(dst, s);
            // With these alphas the colour factor is the smaller of 0x60 and 0xFF - 0xA0 = 0x5F,
            // over 255. The alpha channel uses 1.
            default: return s == 24 ? 1 : std::fmin(sa, 1 - da);  // SRCALPHASAT
        }
    };
    std::vector<std::pair<u32, u32>> pairs = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, {D3DBLEND_ONE, D3DBLEND_ONE},       {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
        {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},       {D3DBLEND_ONE, D3DBLEND_ZERO},      {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
        {D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR},   {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR}};
    // Tries each factor once as source and once as destination, with ZERO on the other side so
    // that it acts alone.
    for (u32 f = D3DBLEND_ZERO; f <= D3DBLEND_SRCALPHASAT; ++f) {
        pairs.push_back({f, D3DBLEND_ZERO});
        pairs.push_back({D3DBLEND_ZERO, f});
    }
    for (auto [sf, df] : pairs) {
        // A format with stored alpha, because the DESTALPHA factors read it and the comparison
        // below includes it.
        Canvas c(1, 1, 0, D3DFMT_A8R8G8B8);
        c.Fill(dst);
        c.state.rs[D3DRS_ALPHABLENDENABLE] = 1;
        c.state.rs[D3DRS_SRCBLEND] = sf;
        c.state.rs[D3DRS_DESTBLEND] = df;
        c.state.tss[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG2;
        ASSERT_TRUE(c.Rect(0, 0, 1, 1, src));
        // Sums above 1 are clamped by Argb: with ONE and ONE, alpha is 0x60 + 0xA0 = 0x100 and
        // ends as 0xFF.
        auto out = [&](int s) { return ch(src, s) * factor(sf, s) + ch(dst, s) * factor(df, s); };
        u32 want = Argb(out(24), out(16), out(8), out(0));
        EXPECT_LE(ChannelDiff(c.At(0, 0), want, true), 1) << sf << "/" << df << std::hex << " got " << c.At(0, 0);
    }
}

TEST(FfOutput, DestinationAlphaOfAnOpaqueFormatIsOne) {
    Canvas c(1, 1);  // X8R8G8B8
    // The unused top byte is 0. Reading it as alpha would blacken the pixel, while an alpha of one
    // keeps 0x808080.
    c.Fill(0x00808080u);
    c.state.rs[D3DRS_ALPHABLENDENABLE] = 1;
    c.state.rs[D3DRS_SRCBLEND] = D3DBLEND_ZERO;
    c.state.rs[D3DRS_DESTBLEND] = D3DBLEND_DESTALPHA;
    ASSERT_TRUE(c.Rect(0, 0, 1, 1, 0xFFFFFFFFu));
    EXPECT_EQ(c.Rgb(0, 0), 0x808080u);
}

TEST(FfOutput, DepthTestAndWriteAcrossFormats) {
    // shift is the number of bits below the depth value in the stored word, and max is the largest
    // depth value.
    struct Format {
        u32 format, bytes, shift;
        u32 max;
    };
    const Format formats[] = {{D3DFMT_D16, 2, 0, 65535}, {D3DFMT_D15S1, 2, 1, 32767}, {D3DFMT_D24S8, 4, 8, 16777215},
                              {D3DFMT_D24X8, 4, 8, 16777215}, {D3DFMT_D32, 4, 0, 0xFFFFFFFFu}};
    for (const Format& fm : formats) {
        Canvas c(2, 1, fm.format);
        // Depth 1 everywhere, the stencil bits all set.
        for (std::size_t i = 0; i < c.depth.size(); ++i) c.depth[i] = 0xFF;
        auto depthAt = [&](u32 x) {
            u32 d = 0;
            // Copies only the format's own bytes; the zeroed d keeps the upper half clear for
            // 16-bit formats.
            std::memcpy(&d, &c.depth[x * fm.bytes], fm.bytes);
            return d;
        };
        // Mask of the bits under the depth value: 255 for shift 8, 1 for D15S1 and 0 where depth
        // fills the word.
        const u32 lowBits = (1u << fm.shift) - 1;
        ASSERT_TRUE(c.Rect(0, 0, 1, 1, 0xFFFF0000u, 0, 0, 0.25f));
        EXPECT_EQ(c.Rgb(0, 0), 0xFF0000u);
        // For D16 this is 0.25 * 65535 = 16383.75, rounded to 16384.
        u32 quarter = static_cast<u32>(std::llround(0.25 * fm.max));
        EXPECT_EQ(depthAt(0), (quarter << fm.shift) | lowBits) << fm.format << ": stencil bits kept";
        ASSERT_TRUE(c.Rect(0, 0, 1, 1, 0xFF00FF00u, 0, 0, 0.5f));  // behind: LESSEQUAL fails
        EXPECT_EQ(c.Rgb(0, 0), 0xFF0000u) << fm.format;
        ASSERT_TRUE(c.Rect(0, 0, 1, 1, 0xFF0000FFu, 0, 0, 0.25f));  // equal passes
        EXPECT_EQ(c.Rgb(0, 0), 0x0000FFu) << fm.format;
        c.state.rs[D3DRS_ZFUNC] = D3DCMP_ALWAYS;
        // The test now always passes, so colour must change while the stored depth stays at a
        // quarter.
        c.state.rs[D3DRS_ZWRITEENABLE] = 0;
        ASSERT_TRUE(c.Rect(0, 0, 1, 1, 0xFFFFFFFFu, 0, 0, 0.75f));
        EXPECT_EQ(c.Rgb(0, 0), 0xFFFFFFu) << fm.format;
        EXPECT_EQ(depthAt(0), (quarter << fm.shift) | lowBits) << fm.format << ": no write";
        c.state.rs[D3DRS_ZWRITEENABLE] = 1;
        ASSERT_TRUE(c.Rect(0, 0, 1, 1, 0xFF00FF00u, 0, 0, 0.75f));
        // Compares the depth bits alone, now that writing is on again and the farther 0.75 is
        // accepted.
        EXPECT_EQ(depthAt(0) >> fm.shift, static_cast<u32>(std::llround(0.75 * fm.max))) << fm.format;
    }
}

TEST(FfOutput, DepthOffSkipsTestAndWrite) {
    Canvas c(1, 1, D3DFMT_D16);
    c.state.rs[D3DRS_ZENABLE] = 0;
    // The farthest start value would let the quad pass anyway. With 0 stored, a test that still
    // ran would leave the pixel black, and a write would leave a non-zero byte.
    std::memset(c.depth.data(), 0, 2);  // everything would fail LESSEQUAL
    ASSERT_TRUE(c.Rect(0, 0, 1, 1, 0xFFFFFFFFu, 0, 0, 0.5f));
    EXPECT_EQ(c.Rgb(0, 0), 0xFFFFFFu);
    EXPECT_EQ(c.depth[0] | c.depth[1], 0);
}

TEST(FfOutput, ViewportDepthRangeScalesTransformedDepth) {
    Canvas c(1, 1, D3DFMT_D24S8);
    // Clip depth 0.5 maps to 0.5 + 0.5 * (0.75 - 0.5) = 0.625. The default identity projection
    // keeps w at 1.
    c.state.viewport.MinZ = 0.5f;
    c.state.viewport.MaxZ = 0.75f;
    std::vector<Pos> v = {{0, 0, 0.5f}};  // clip z / w = 0.5
    ASSERT_TRUE(c.Draw(D3DFVF_XYZ, D3DPT_POINTLIST, v, 1));
    u32 d;
    std::memcpy(&d, c.depth.data(), 4);
    // The shift drops the stencil byte below the 24 depth bits.
    EXPECT_EQ(d >> 8, static_cast<u32>(std::llround(0.625 * 16777215)));
}

TEST(FfOutput, SixteenBitTargetRoundsEachChannel) {
    Canvas c(1, 1, 0, D3DFMT_R5G6B5);
    ASSERT_TRUE(c.Rect(0, 0, 1, 1, 0xFF808080u));
    u16 p;
    std::memcpy(&p, c.color.data(), 2);
    // 0x80 becomes 128 * 31 / 255 = 15.6, rounded to 16, in five bits and 128 * 63 / 255 = 31.6,
    // rounded to 32, in six.
    EXPECT_EQ(p, (16 << 11) | (32 << 5) | 16);
}

TEST(FfOutput, SameInputGivesTheSameBytes) {
    // Builds its own texture, canvas and pipeline on each call, so nothing carries over from one
    // run to the next.
    auto render = [] {
        // The XOR gives each mip level its own colours, which makes the choice and mixing of
        // levels visible in the bytes.
        TestTexture tex(4, 4, 3, D3DFMT_A8R8G8B8, [](u32 l, u32 x, u32 y) { return GridTexel(l, x, y) ^ (l * 0x10203); });
        Canvas c(24, 24, D3DFMT_D24S8);
        c.state.projection = Perspective();
        c.state.texture[0] = &tex.texture;
        u32* t = c.state.tss[0];
        t[D3DTSS_MAGFILTER] = t[D3DTSS_MINFILTER] = t[D3DTSS_MIPFILTER] = D3DTEXF_LINEAR;
        c.state.rs[D3DRS_FOGENABLE] = 1;
        c.state.rs[D3DRS_FOGVERTEXMODE] = D3DFOG_LINEAR;
        c.state.rs[D3DRS_FOGSTART] = FloatBits(2);
        c.state.rs[D3DRS_FOGEND] = FloatBits(30);
        c.state.rs[D3DRS_ALPHABLENDENABLE] = 1;
        c.state.rs[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
        c.state.rs[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
        struct V {
            f32 x, y, z;
            u32 diffuse;
            f32 u, v;
        };
        // A floor at y = -1 that runs from z = 1.5 to 40, so perspective, fog, mip selection and
        // blending all vary across the picture.
        std::vector<V> v = {{-8, -1, 1.5f, 0xFFFF8040u, 0, 0}, {8, -1, 1.5f, 0x80FFFFFFu, 3, 0},
                            {-8, -1, 40, 0xFF40FF80u, 0, 9}, {8, -1, 40, 0xC08080FFu, 3, 9}};
        EXPECT_TRUE(c.Draw(D3DFVF_XYZ | D3DFVF_DIFFUSE | 0x100, D3DPT_TRIANGLESTRIP, v, 2));
        return c.color;
    };
    std::vector<u8> a = render(), b = render();
    EXPECT_EQ(a, b);
    // Two blank images would also be equal, so at least one byte has to be non-zero.
    EXPECT_NE(std::count(a.begin(), a.end(), 0), static_cast<std::ptrdiff_t>(a.size()));
}
