// Texture sampling (filters, mip levels, addressing, formats) and the
// two-stage combiner.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "os/d3d8/ff_canvas.h"

using namespace fftest;

namespace {

// Samples the texture at (u, v) by drawing one pixel whose vertices all
// carry those coordinates.
u32 SampleAt(Canvas& c, f32 u, f32 v) {
    // Clearing first keeps an earlier sample on the same canvas from passing for this one if the
    // draw writes nothing.
    c.Fill(0);
    // A function that returns a value cannot use ASSERT_TRUE, which returns void on failure, so a
    // failed draw is recorded and the cleared pixel is read.
    EXPECT_TRUE(c.Rect(0, 0, 1, 1, 0xFFFFFFFFu, u, v));
    return c.At(0, 0);
}

}  // namespace

TEST(FfTexture, ScreenQuadMapsTexelsOneToOne) {
    TestTexture tex(4, 4, 1, D3DFMT_A8R8G8B8, GridTexel);
    Canvas c(16, 16);
    c.state.texture[0] = &tex.texture;
    // Half-texel inset: pixel centre 10 samples the centre of texel 0.
    const f32 lo = 0.5f / 4, hi = 4.5f / 4;
    std::vector<TlTexVertex> q = {{10, 10, 0, 1, 0xFFFFFFFFu, lo, lo}, {14, 10, 0, 1, 0xFFFFFFFFu, hi, lo},
                                      {10, 14, 0, 1, 0xFFFFFFFFu, lo, hi}, {14, 14, 0, 1, 0xFFFFFFFFu, hi, hi}};
    ASSERT_TRUE(c.Draw(kScreenTexFvf, D3DPT_TRIANGLESTRIP, q, 2));
    for (u32 y = 0; y < 16; ++y)
        for (u32 x = 0; x < 16; ++x) {
            // The range is half-open because the left and top edges belong to the quad and the
            // right and bottom ones do not. Checking the whole canvas also catches pixels written
            // outside it.
            bool in = x >= 10 && x < 14 && y >= 10 && y < 14;
            EXPECT_EQ(c.Rgb(x, y), in ? GridTexel(0, x - 10, y - 10) & 0xFFFFFF : 0u) << x << "," << y;
        }
}

TEST(FfTexture, FiltersAndAddressModes) {
    struct Case {
        u32 address;
        bool linear;
        f32 u;
        u32 red;  // expected red channel; v always hits row 1 (green 70)
    };
    const u32 B = 250;  // border red
    // The four columns have red 10, 70, 130 and 190. Negative coordinates show that texels are
    // found by floor and not by truncation: -0.1 * 4 = -0.4 gives texel -1, which wraps to 3
    // (190), where truncation would give texel 0 (10). For the mirrored 2.3, texel 9 lies one
    // period of 8 after texel 1, hence 70.
    const Case cases[] = {
        // Point: texel floor(u * 4).
        {D3DTADDRESS_WRAP, false, 0.3f, 70},
        {D3DTADDRESS_WRAP, false, 1.3f, 70},
        {D3DTADDRESS_WRAP, false, -0.1f, 190},
        {D3DTADDRESS_MIRROR, false, 1.3f, 130},  // texel 5 mirrors to 2
        {D3DTADDRESS_MIRROR, false, -0.1f, 10},  // texel -1 mirrors to 0
        {D3DTADDRESS_MIRROR, false, 2.3f, 70},   // a whole period later
        {D3DTADDRESS_CLAMP, false, 1.3f, 190},
        {D3DTADDRESS_CLAMP, false, -0.1f, 10},
        {D3DTADDRESS_BORDER, false, 1.3f, B},
        {D3DTADDRESS_BORDER, false, -0.1f, B},
        {D3DTADDRESS_BORDER, false, 0.6f, 130},
        // Bilinear: u * 4 - 0.5 = 1.25 mixes texels 1 and 2 by 3:1.
        {D3DTADDRESS_WRAP, true, 0.4375f, 85},
        // u * 4 - 0.5 = -0.25: texel -1 weighs 1/4, texel 0 3/4.
        {D3DTADDRESS_WRAP, true, 0.0625f, 55},   // -1 wraps to 3 (190)
        {D3DTADDRESS_MIRROR, true, 0.0625f, 10},  // -1 mirrors to 0
        {D3DTADDRESS_CLAMP, true, 0.0625f, 10},
        {D3DTADDRESS_BORDER, true, 0.0625f, 70},  // 250 / 4 + 10 * 3 / 4
        {D3DTADDRESS_CLAMP, true, 0.9375f, 190},
        {D3DTADDRESS_WRAP, true, 0.9375f, 145},  // 190 * 3 / 4 + 10 / 4
    };
    TestTexture tex(4, 4, 1, D3DFMT_A8R8G8B8, GridTexel);
    for (const Case& k : cases) {
        Canvas c(2, 2);
        c.state.texture[0] = &tex.texture;
        u32* t = c.state.tss[0];
        t[D3DTSS_ADDRESSU] = t[D3DTSS_ADDRESSV] = k.address;
        // The border's green is 70, the same as row 1, so the green check below holds even when a
        // tap lands on the border. Its red comes from B, which the table uses too.
        t[D3DTSS_BORDERCOLOR] = 0xFF000000u | (B << 16) | (70 << 8) | 0x80;
        // Both filters are set, so the result does not depend on whether constant coordinates
        // count as magnification or minification.
        t[D3DTSS_MAGFILTER] = t[D3DTSS_MINFILTER] = k.linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
        // For point sampling, 0.375 * 4 = 1.5 falls in row 1. For bilinear, 1.5 - 0.5 = 1 puts the
        // whole weight on row 1, so green needs no tolerance while the mixed red gets one step.
        u32 got = SampleAt(c, k.u, 0.375f);
        EXPECT_NEAR(static_cast<int>(Channel(got, 16)), static_cast<int>(k.red), 1)
            << "address " << k.address << " linear " << k.linear << " u " << k.u;
        EXPECT_EQ(Channel(got, 8), 70u) << "address " << k.address << " u " << k.u;
    }
}

TEST(FfTexture, BilinearMixesBothDirections) {
    TestTexture tex(4, 4, 1, D3DFMT_A8R8G8B8, GridTexel);
    Canvas c(2, 2);
    c.state.texture[0] = &tex.texture;
    c.state.tss[0][D3DTSS_MAGFILTER] = c.state.tss[0][D3DTSS_MINFILTER] = D3DTEXF_LINEAR;
    // (u, v) * 4 - 0.5 = (1.5, 2.25): red halfway 70..130, green a quarter 130..190.
    u32 got = SampleAt(c, 0.5f, 0.6875f);
    // Red is (70 + 130) / 2 = 100 and green is 130 * 3 / 4 + 190 / 4 = 145.
    EXPECT_LE(ChannelDiff(got, 0xFF000000u | (100u << 16) | (145u << 8) | 0x80), 1);
}

TEST(FfTexture, MipLevelFollowsMinification) {
    const u32 kLevelColor[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    // The levels are 8, 4, 2 and 1 texels wide and each has a single colour, so a pixel's colour
    // tells which level was read, whatever the filter within a level.
    TestTexture tex(8, 8, 4, D3DFMT_X8R8G8B8, [&](u32 l, u32, u32) { return kLevelColor[l]; });
    struct Case {
        u32 mip;
        f32 span;  // texture repeats over the 4-pixel quad; lod = log2(2 * span)
        u32 want;
    };
    // The quad spreads 8 * span texels over 4 pixels. A span of 2 gives 4 texels per pixel, so lod
    // 2; a span of 16 gives lod 5, which is held at level 3, the last one. Halfway between the
    // green and blue levels each channel is 127.5, which the tolerance of 1 allows to round either
    // way.
    const Case cases[] = {
        {D3DTEXF_POINT, 0.5f, 0xFF0000u},           // lod 0: the largest level
        {D3DTEXF_POINT, 1.0f, 0x00FF00u},           // lod 1
        {D3DTEXF_POINT, 2.0f, 0x0000FFu},           // lod 2
        {D3DTEXF_POINT, 1.2f, 0x00FF00u},           // lod 1.26 rounds to 1
        {D3DTEXF_POINT, 16.0f, 0xFFFFFFu},          // lod 5: the smallest level
        {D3DTEXF_NONE, 2.0f, 0xFF0000u},            // no mip filter: the largest level
        {D3DTEXF_LINEAR, 1.41421356f, 0x008080u},   // lod 1.5: levels 1 and 2 halfway
        {D3DTEXF_LINEAR, 16.0f, 0xFFFFFFu},
    };
    for (const Case& k : cases) {
        Canvas c(4, 4);
        c.state.texture[0] = &tex.texture;
        c.state.tss[0][D3DTSS_MIPFILTER] = k.mip;
        const f32 s = k.span;
        // With w the same at every corner the coordinates change at a constant rate, so all 16
        // pixels share one lod and must show the same colour.
        std::vector<TlTexVertex> q = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 0, 0},
                                          {3.5f, -0.5f, 0, 1, 0xFFFFFFFFu, s, 0},
                                          {-0.5f, 3.5f, 0, 1, 0xFFFFFFFFu, 0, s},
                                          {3.5f, 3.5f, 0, 1, 0xFFFFFFFFu, s, s}};
        ASSERT_TRUE(c.Draw(kScreenTexFvf, D3DPT_TRIANGLESTRIP, q, 2));
        for (u32 y = 0; y < 4; ++y)
            for (u32 x = 0; x < 4; ++x)
                EXPECT_LE(ChannelDiff(c.At(x, y), k.want), 1) << "mip " << k.mip << " span " << k.span;
    }
}

TEST(FfTexture, TextureFormatsDecode) {
    struct Case {
        u32 format;
        u32 texel;  // stored bits
        u32 argb;   // what a sample gives
    };
    // Narrow channels widen by repeating their top bits below. Red 16 of 5 bits becomes 128 + 4 =
    // 0x84, green 32 of 6 bits 128 + 2 = 0x82, and blue 8 of 5 bits 64 + 2 = 0x42. In the same way
    // the nibble 8 becomes 0x88. Formats without alpha read as opaque.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 0x80123456u, 0x80123456u},
        {D3DFMT_X8R8G8B8, 0x00123456u, 0xFF123456u},
        {D3DFMT_R5G6B5, 0xF81Fu, 0xFFFF00FFu},             // red and blue full, green 0
        {D3DFMT_R5G6B5, (16u << 11) | (32u << 5) | 8u, 0xFF848242u},
        {D3DFMT_X1R5G5B5, 0x7C00u, 0xFFFF0000u},
        {D3DFMT_A1R5G5B5, 0x03E0u, 0x0000FF00u},           // alpha bit clear
        {D3DFMT_A1R5G5B5, 0x801Fu, 0xFF0000FFu},
        {D3DFMT_A4R4G4B4, 0x8F40u, 0x88FF4400u},
        {D3DFMT_L8, 0x5Au, 0xFF5A5A5Au},
    };
    for (const Case& k : cases) {
        TestTexture tex(1, 1, 1, k.format, [&](u32, u32, u32) { return k.texel; });
        // The target keeps 8 bits of each channel, alpha included, so the decoded texel can be
        // compared exactly.
        Canvas c(1, 1, 0, D3DFMT_A8R8G8B8);
        c.state.texture[0] = &tex.texture;
        EXPECT_EQ(SampleAt(c, 0.5f, 0.5f), k.argb) << "format " << k.format;
    }
}

TEST(FfTexture, CombinerOperations) {
    const u32 T = 0x80C86432u;   // texture: a 128, r 200, g 100, b 50
    const u32 D = 0xC0649664u;   // diffuse: a 192, r 100, g 150, b 100
    const u32 F = 0x40283C50u;   // texture factor
    const u32 T2 = 0xFF808080u;  // stage 1 texture
    // Works in fractions of 1 and leaves rounding to the end, so the wanted values carry no
    // rounding of intermediate results.
    auto ch = [](u32 c, int s) { return Channel(c, s) / 255.0; };
    struct Case {
        const char* name;
        u32 op0, arg0_0, arg1_0, arg2_0;  // stage 0 colour and alpha op with its args
        u32 op1, arg1_1, arg2_1;          // stage 1 (D3DTOP_DISABLE: off)
        // Called with the shifts 24, 16, 8 and 0. One formula serves alpha and colour, because
        // both get the same operation and arguments.
        std::function<f64(int)> want;     // expected channel at shift
    };
    // Red shows the arithmetic. Modulate gives 200 * 100 / 255 = 78, multiplyadd adds the factor's
    // 40 for 118, and add reaches 300 and saturates at 255. Blending by the texture's alpha of 128
    // gives 40 * 128 / 255 + 100 * 127 / 255 = 70. In the stage 1 blend, alpha 255 of that stage's
    // own texture selects it entirely, where stage 0's 128 would mix. A disabled stage 0 ends the
    // chain, so the ADD set on stage 1 has no effect and the diffuse colour comes through.
    const Case cases[] = {
        {"modulate", D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0,
         [&](int s) { return ch(T, s) * ch(D, s); }},
        {"modulate2x", D3DTOP_MODULATE2X, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0,
         [&](int s) { return std::min(1.0, 2 * ch(T, s) * ch(D, s)); }},
        {"selectarg1", D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0,
         [&](int s) { return ch(T, s); }},
        {"selectarg2", D3DTOP_SELECTARG2, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0,
         [&](int s) { return ch(D, s); }},
        {"add", D3DTOP_ADD, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0,
         [&](int s) { return std::min(1.0, ch(T, s) + ch(D, s)); }},
        {"multiplyadd", D3DTOP_MULTIPLYADD, D3DTA_TFACTOR, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0,
         [&](int s) { return std::min(1.0, ch(F, s) + ch(T, s) * ch(D, s)); }},
        {"blendtexturealpha", D3DTOP_BLENDTEXTUREALPHA, D3DTA_CURRENT, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0,
         [&](int s) { return ch(F, s) * ch(T, 24) + ch(D, s) * (1 - ch(T, 24)); }},
        {"stage1 modulate", D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT,
         [&](int s) { return ch(T, s) * ch(T2, s); }},
        {"stage1 add tfactor", D3DTOP_SELECTARG2, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_ADD, D3DTA_CURRENT, D3DTA_TFACTOR,
         [&](int s) { return std::min(1.0, ch(D, s) + ch(F, s)); }},
        {"stage1 blend by its texture alpha", D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE,
         D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_CURRENT, [&](int s) { return ch(T2, s); }},
        {"stage0 disabled", D3DTOP_DISABLE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT,
         [&](int s) { return ch(D, s); }},
    };
    TestTexture tex0(1, 1, 1, D3DFMT_A8R8G8B8, [&](u32, u32, u32) { return T; });
    TestTexture tex1(1, 1, 1, D3DFMT_A8R8G8B8, [&](u32, u32, u32) { return T2; });
    for (const Case& k : cases) {
        Canvas c(1, 1, 0, D3DFMT_A8R8G8B8);
        c.state.texture[0] = &tex0.texture;
        c.state.texture[1] = &tex1.texture;
        c.state.rs[D3DRS_TEXTUREFACTOR] = F;
        u32* s0 = c.state.tss[0];
        s0[D3DTSS_COLOROP] = s0[D3DTSS_ALPHAOP] = k.op0;
        s0[D3DTSS_COLORARG0] = s0[D3DTSS_ALPHAARG0] = k.arg0_0;
        s0[D3DTSS_COLORARG1] = s0[D3DTSS_ALPHAARG1] = k.arg1_0;
        s0[D3DTSS_COLORARG2] = s0[D3DTSS_ALPHAARG2] = k.arg2_0;
        u32* s1 = c.state.tss[1];
        s1[D3DTSS_COLOROP] = s1[D3DTSS_ALPHAOP] = k.op1;
        // Stage 1 gets no argument 0, since none of the cases gives it a three-argument operation.
        // A MULTIPLYADD case there would need another field.
        s1[D3DTSS_COLORARG1] = s1[D3DTSS_ALPHAARG1] = k.arg1_1;
        s1[D3DTSS_COLORARG2] = s1[D3DTSS_ALPHAARG2] = k.arg2_1;
        ASSERT_TRUE(c.Rect(0, 0, 1, 1, D, 0.5f, 0.5f));
        u32 want = Argb(k.want(24), k.want(16), k.want(8), k.want(0));
        EXPECT_LE(ChannelDiff(c.At(0, 0), want, true), 1) << k.name << std::hex << " got " << c.At(0, 0) << " want " << want;
    }
}

TEST(FfTexture, StageWithoutTextureReadsWhite) {
    Canvas c(1, 1);
    ASSERT_TRUE(c.Rect(0, 0, 1, 1, 0xFF336699u));  // default stage 0: texture x diffuse
    // White leaves the product equal to the vertex colour, where a black read would give 0.
    EXPECT_EQ(c.Rgb(0, 0), 0x336699u);
}

TEST(FfTexture, PalettedTexturesReadThroughTheirPalette) {
    TestTexture tex(2, 1, 1, D3DFMT_P8, [](u32, u32 x, u32) { return x == 0 ? 3u : 200u; });
    // An 8-bit index can reach 256 entries. The unused ones are 0, so a lookup at a wrong index
    // shows up as transparent black.
    std::vector<u32> palette(256, 0);
    palette[3] = 0x80FF0000u;
    palette[200] = 0xFF00FF00u;
    Canvas c(1, 1, 0, D3DFMT_A8R8G8B8);
    c.state.texture[0] = &tex.texture;
    // The texture holds a bare pointer into the vector, which must outlive the draws. The canvas
    // points at this same texture object, so changes made after binding count for the next draw.
    tex.texture.palette = palette.data();
    EXPECT_EQ(SampleAt(c, 0.25f, 0.5f), 0x80FF0000u);
    EXPECT_EQ(SampleAt(c, 0.75f, 0.5f), 0xFF00FF00u);
    tex.texture.palette = nullptr;  // no palette: the stage reads white
    EXPECT_EQ(SampleAt(c, 0.25f, 0.5f), 0xFFFFFFFFu);
}

// A 32-bit texture that masking cannot address (a size not a power of two,
// or another mode than wrapping) is sampled eight pixels at a time; each
// pixel must come out as the single-pixel sampler gives it. That sampler
// reads a paletted texture of the same colours: a quad drawn with each, its
// texture stretched and shifted so that taps fall everywhere, inside and
// over the edges, must match pixel for pixel.
TEST(FfTexture, WideTexturesOfAnySizeSampleAsTheSinglePixelSamplerDoes) {
    struct Case {
        u32 width, height, address, filter;
    };
    // The width times the height must not exceed 256, because each texel of the paletted copy
    // takes a palette entry of its own. The largest case here needs 63.
    const Case cases[] = {
        {5, 3, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR},  {5, 3, D3DTADDRESS_CLAMP, D3DTEXF_POINT},
        {5, 3, D3DTADDRESS_WRAP, D3DTEXF_LINEAR},   {5, 3, D3DTADDRESS_MIRROR, D3DTEXF_LINEAR},
        {5, 3, D3DTADDRESS_BORDER, D3DTEXF_LINEAR}, {8, 4, D3DTADDRESS_CLAMP, D3DTEXF_LINEAR},
        {7, 9, D3DTADDRESS_WRAP, D3DTEXF_POINT},
    };
    // Larger coordinates may spill into the channel above, as 0x35 * 5 = 0x109 does into alpha.
    // This does no harm, because both textures take their colours from this same function.
    const auto colour = [](u32, u32 x, u32 y) { return 0x40000000u * (x % 4) | 0x00350000u * x | 0x2300u * y | 0x19u * (x + y); };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << " x " << k.height << " address " << k.address << " filter "
                                        << k.filter);
        std::vector<u32> palette(256, 0);
        // The callback fills the palette while it hands out indices: texel (x, y) stores y * width
        // + x, and that entry receives its colour. Both textures therefore describe the same
        // picture in different formats.
        TestTexture paletted(k.width, k.height, 1, D3DFMT_P8, [&](u32, u32 x, u32 y) {
            palette[y * k.width + x] = colour(0, x, y);
            return y * k.width + x;
        });
        paletted.texture.palette = palette.data();
        TestTexture wide(k.width, k.height, 1, D3DFMT_A8R8G8B8, colour);
        std::vector<u32> drawn[2];
        // Run 0 draws the paletted texture and is the reference; run 1 draws the 32-bit one with
        // identical states and vertices.
        for (int i = 0; i < 2; ++i) {
            Canvas c(48, 24, 0, D3DFMT_A8R8G8B8);
            c.state.texture[0] = i == 0 ? &paletted.texture : &wide.texture;
            u32* t = c.state.tss[0];
            t[D3DTSS_ADDRESSU] = t[D3DTSS_ADDRESSV] = k.address;
            t[D3DTSS_BORDERCOLOR] = 0xFF204060u;
            t[D3DTSS_MAGFILTER] = t[D3DTSS_MINFILTER] = k.filter;
            // The quad is 46 pixels wide, which leaves 6 after five groups of eight, so short runs
            // are covered too. Across it u runs from -0.3 to 1.4, passing both edges of the
            // texture.
            std::vector<TlTexVertex> q = {{1, 2, 0, 1, 0xFFFFFFFFu, -0.3f, -0.2f}, {47, 2, 0, 1, 0xFFFFFFFFu, 1.4f, -0.2f},
                                          {1, 23, 0, 1, 0xFFFFFFFFu, -0.3f, 1.3f}, {47, 23, 0, 1, 0xFFFFFFFFu, 1.4f, 1.3f}};
            ASSERT_TRUE(c.Draw(kScreenTexFvf, D3DPT_TRIANGLESTRIP, q, 2));
            for (u32 y = 0; y < c.height; ++y)
                for (u32 x = 0; x < c.width; ++x) drawn[i].push_back(c.At(x, y));
        }
        // Position p is turned back into x and y with the canvas width of 48, which must follow
        // the size given above.
        for (std::size_t p = 0; p < drawn[0].size(); ++p)
            ASSERT_EQ(drawn[1][p], drawn[0][p]) << "pixel " << p % 48 << ", " << p / 48;
    }
}
