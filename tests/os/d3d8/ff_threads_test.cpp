// Drawing with several threads gives the same pixels as one; ORX_THREADS
// picks their count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "os/d3d8/ff_canvas.h"

using namespace fftest;

namespace {

// 800 overlapping textured, depth-tested, half-transparent triangles over
// a 160 x 120 target, in a fixed order; every 50th reaches past the guard
// band and is clipped. Enough for the threads to share the vertices, the
// set-up and the rows.
void DrawScene(Canvas& c, const TestTexture& texture) {
    c.state.texture[0] = &texture.texture;
    c.state.tss[0][D3DTSS_MAGFILTER] = c.state.tss[0][D3DTSS_MINFILTER] = D3DTEXF_LINEAR;
    c.state.tss[0][D3DTSS_ALPHAOP] = D3DTOP_MODULATE;
    c.state.tss[0][D3DTSS_ALPHAARG2] = D3DTA_DIFFUSE;
    c.state.rs[D3DRS_ALPHABLENDENABLE] = 1;
    c.state.rs[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
    c.state.rs[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
    u32 seed = 7;
    auto next = [&seed](f32 range) {
        seed = seed * 1664525u + 1013904223u;
        return range * static_cast<f32>(seed >> 8) / 16777216.0f;
    };
    std::vector<TlTexVertex> v;
    for (int i = 0; i < 800; ++i) {
        const f32 x = next(160), y = next(120);
        for (int k = 0; k < 3; ++k)
            v.push_back(TlTexVertex{x + next(60) - 30, y + next(60) - 30, next(1), 0.5f + next(1),
                                    0x80000000u | (seed & 0xFFFFFF), next(4), next(4)});
        if (i % 50 == 0) v.back().x = 40000.0f;
    }
    ASSERT_TRUE(c.Draw(kScreenTexFvf, D3DPT_TRIANGLELIST, v, 800));
}

}  // namespace

TEST(FfThreads, FramesAreTheSameBitForBitWithAnyThreadCount) {
    const TestTexture texture(4, 4, 1, D3DFMT_A8R8G8B8, [](u32, u32 x, u32 y) { return GridTexel(0, x, y) ^ (x << 29); });
    std::vector<u8> color, depth;
    for (u32 threads : {1u, 2u, 8u}) {
        Canvas c(160, 120, D3DFMT_D24S8);
        c.pipeline = Pipeline(threads);
        c.Fill(0xFF204060u);
        DrawScene(c, texture);
        if (threads == 1) {
            color = c.color;
            depth = c.depth;
            continue;
        }
        EXPECT_TRUE(c.color == color) << threads << " threads";
        EXPECT_TRUE(c.depth == depth) << threads << " threads";
    }
}

TEST(FfThreads, OrxThreadsSetsTheCountWithinItsRange) {
    const char* before = std::getenv("ORX_THREADS");
    const std::string saved = before ? before : "";
    const u32 cores = std::thread::hardware_concurrency() ? std::thread::hardware_concurrency() : 1;
    const u32 fallback = cores < kMaxThreads ? cores : kMaxThreads;
    struct Case {
        const char* value;  // null: unset
        u32 want;
    };
    const Case cases[] = {{nullptr, fallback}, {"1", 1}, {"8", 8}, {"64", 64}, {"0", fallback},
                          {"65", fallback},    {"-2", fallback}, {"4x", fallback}, {"", fallback}};
    for (const Case& k : cases) {
        if (k.value)
            setenv("ORX_THREADS", k.value, 1);
        else
            unsetenv("ORX_THREADS");
        EXPECT_EQ(DefaultThreadCount(), k.want) << (k.value ? k.value : "unset");
    }
    if (before)
        setenv("ORX_THREADS", saved.c_str(), 1);
    else
        unsetenv("ORX_THREADS");
}
