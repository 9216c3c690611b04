// The span shader's shapes: a draw that a shape fixed at compile time takes
// comes out bit for bit as the shader of any state draws it. The same test
// also runs with the shader of any state built unoptimised
// (os_d3d8_span_o0), where nothing is inlined that the code does not force.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "os/d3d8/ff_canvas.h"
#include "os/d3d8/ff_span_shader.h"

using namespace fftest;

namespace {

constexpr u32 kWidth = 37, kHeight = 29;  // rows of whole and part groups

// A triangle over most of the canvas whose corners differ in colour, depth,
// texture coordinates and 1 / w, so that every value varies along x and y.
std::vector<TlTexVertex> Triangle(u32 alpha, f32 span) {
    return {{1.5f, 2.0f, 0.1f, 1.0f, (alpha << 24) | 0xF02010u, 0.0f, 0.0f},
            {35.0f, 6.5f, 0.9f, 0.25f, ((alpha / 2) << 24) | 0x10F040u, span, 0.1f},
            {9.0f, 27.5f, 0.5f, 0.6f, ((255 - alpha) << 24) | 0x3050E0u, 0.2f, span}};
}

struct TlFogVertex {  // screen vertices with a specular colour, whose alpha is the fog
    f32 x, y, z, rhw;
    u32 diffuse, specular;
};

struct Scene {
    const char* name;
    u32 depthFormat;
    u32 colorFormat;
    std::function<void(Canvas&)> draw;  // sets stage 0 and the render states, then draws
};

// Stage 1 passes the colour and alpha of stage 0 on unchanged: the draw is
// the same, but no fixed shape runs two stages.
void AddPassThroughStage(State& s) {
    u32* t = s.tss[1];
    t[D3DTSS_COLOROP] = t[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    t[D3DTSS_COLORARG1] = t[D3DTSS_ALPHAARG1] = D3DTA_CURRENT;
}

u32 ShapeOf(const State& s) {
    PixelSetup p{};
    return PreparePixels(s, p) ? KeyOf(p) : kAnyState;
}

// The first pixel (or depth word) where two buffers differ, as text.
std::string FirstDifference(const std::vector<u8>& a, const std::vector<u8>& b, u32 bytes) {
    for (size_t i = 0; i < a.size(); i += bytes) {
        if (std::memcmp(&a[i], &b[i], bytes) != 0)
            return "at x " + std::to_string(i / bytes % kWidth) + ", y " + std::to_string(i / bytes / kWidth);
    }
    return "nowhere";
}

}  // namespace

TEST(FfShapes, AFixedShapeDrawsAsTheShaderOfAnyState) {
    TestTexture grid(4, 4, 1, D3DFMT_A8R8G8B8, GridTexel);
    TestTexture mipmapped(16, 16, 5, D3DFMT_A8R8G8B8,
                          [](u32 level, u32 x, u32 y) { return 0x80000000u | (level * 50) << 16 | x * 15 << 8 | y * 15; });
    auto textured = [](Canvas& c, const TestTexture& t, u32 filter, u32 mip) {
        c.state.texture[0] = &t.texture;
        c.state.tss[0][D3DTSS_MAGFILTER] = c.state.tss[0][D3DTSS_MINFILTER] = filter;
        c.state.tss[0][D3DTSS_MIPFILTER] = mip;
    };
    auto blended = [](Canvas& c, u32 src, u32 dst) {
        for (u32 y = 0; y < kHeight; ++y)  // a background that changes along both axes
            for (u32 x = 0; x < kWidth; ++x) {
                const u32 argb = 0x40000000u | (x * 7) << 16 | (y * 9) << 8 | (x * y) % 256;
                std::memcpy(&c.color[(y * kWidth + x) * 4], &argb, 4);
            }
        c.state.rs[D3DRS_ALPHABLENDENABLE] = 1;
        c.state.rs[D3DRS_SRCBLEND] = src;
        c.state.rs[D3DRS_DESTBLEND] = dst;
        c.state.tss[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG2;
        c.state.tss[0][D3DTSS_ALPHAARG2] = D3DTA_DIFFUSE;
    };
    auto draw = [](Canvas& c, const std::vector<TlTexVertex>& v) {
        ASSERT_TRUE(c.Draw(kScreenTexFvf, D3DPT_TRIANGLELIST, v, 1));
    };
    // Two triangles through each other.
    auto crossing = [&](Canvas& c) {
        draw(c, Triangle(255, 1.0f));
        std::vector<TlTexVertex> across = Triangle(255, 1.0f);
        for (TlTexVertex& v : across) {
            v.z = 1.0f - v.z;
            v.x = 37.0f - v.x;
            v.diffuse ^= 0x00FFFFFFu;
        }
        draw(c, across);
    };
    const Scene scenes[] = {
        {"gouraud", 0, D3DFMT_X8R8G8B8, [&](Canvas& c) { draw(c, Triangle(255, 1.0f)); }},
        {"bilinear in perspective", 0, D3DFMT_X8R8G8B8,
         [&](Canvas& c) {
             textured(c, grid, D3DTEXF_LINEAR, D3DTEXF_NONE);
             draw(c, Triangle(255, 3.0f));
         }},
        {"trilinear", 0, D3DFMT_X8R8G8B8,
         [&](Canvas& c) {
             textured(c, mipmapped, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
             draw(c, Triangle(255, 9.0f));
         }},
        {"source alpha over the target", 0, D3DFMT_A8R8G8B8,
         [&](Canvas& c) {
             blended(c, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
             textured(c, grid, D3DTEXF_POINT, D3DTEXF_NONE);
             draw(c, Triangle(200, 2.0f));
         }},
        {"other blend factors", 0, D3DFMT_A8R8G8B8,
         [&](Canvas& c) {
             blended(c, D3DBLEND_DESTCOLOR, D3DBLEND_INVSRCCOLOR);
             draw(c, Triangle(150, 1.0f));
         }},
        {"vertex fog", 0, D3DFMT_X8R8G8B8,
         [&](Canvas& c) {
             c.state.rs[D3DRS_FOGENABLE] = 1;
             c.state.rs[D3DRS_FOGCOLOR] = 0xFF3070A0u;
             const std::vector<TlFogVertex> v = {{2.0f, 1.5f, 0.2f, 1.0f, 0xFFFFFFFFu, 0x00000000u},
                                                 {36.0f, 14.0f, 0.4f, 0.5f, 0xFF808080u, 0xFF000000u},
                                                 {4.5f, 28.0f, 0.6f, 0.8f, 0xFF20C040u, 0x80000000u}};
             ASSERT_TRUE(c.Draw(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, D3DPT_TRIANGLELIST, v, 1));
         }},
        {"depth tested, 24 bits", D3DFMT_D24S8, D3DFMT_X8R8G8B8, crossing},
        {"depth tested, 32 bits", D3DFMT_D32, D3DFMT_X8R8G8B8, crossing},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        Canvas fixed(kWidth, kHeight, scene.depthFormat, scene.colorFormat);
        Canvas any(kWidth, kHeight, scene.depthFormat, scene.colorFormat);
        AddPassThroughStage(any.state);
        scene.draw(fixed);
        scene.draw(any);
        EXPECT_NE(ShapeOf(fixed.state), kAnyState) << "no fixed shape takes the scene";
        EXPECT_EQ(ShapeOf(any.state), kAnyState);
        EXPECT_TRUE(fixed.color == any.color) << "colours differ " << FirstDifference(fixed.color, any.color, 4);
        EXPECT_TRUE(fixed.depth == any.depth) << "depths differ " << FirstDifference(fixed.depth, any.depth, 4);
        u32 drawn = 0;  // the scene draws: the two are not equal by doing nothing
        for (u32 y = 0; y < kHeight; ++y)
            for (u32 x = 0; x < kWidth; ++x) drawn += fixed.Rgb(x, y) != 0;
        EXPECT_GT(drawn, kWidth * kHeight / 4);
    }
}

// Lines are shaded a row at a time by the shader of any state: a line of
// one colour at half alpha over the target comes out as the blend says.
TEST(FfShapes, ALineBlendsOverTheTarget) {
    Canvas c(kWidth, 4, 0, D3DFMT_A8R8G8B8);
    c.Fill(0xFF0000FFu);
    c.state.rs[D3DRS_ALPHABLENDENABLE] = 1;
    c.state.rs[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
    c.state.rs[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
    c.state.tss[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG2;
    const std::vector<TlVertex> line = {{0.0f, 1.5f, 0.0f, 1.0f, 0x80FF0000u}, {37.0f, 1.5f, 0.0f, 1.0f, 0x80FF0000u}};
    ASSERT_TRUE(c.Draw(kScreenFvf, D3DPT_LINELIST, line, 1));
    // Red 255 * 128 / 255, blue 255 * 127 / 255, alpha 128 * 128 / 255 + 255 * 127 / 255.
    for (u32 x = 0; x < kWidth; ++x) EXPECT_EQ(c.At(x, 1), 0xBF80007Fu) << "x " << x;
    EXPECT_EQ(c.At(5, 0), 0xFF0000FFu);
    EXPECT_EQ(c.At(5, 2), 0xFF0000FFu);
}
