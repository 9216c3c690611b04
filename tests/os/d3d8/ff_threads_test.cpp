// Drawing with several threads gives the same pixels as one; ORX_THREADS
// picks their count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "os/d3d8/ff_canvas.h"

using namespace fftest;

namespace {

// 800 overlapping textured, depth-tested, half-transparent triangles over
// a 160 x 120 target, in a fixed order; every 50th reaches past the guard
// band and is clipped.
std::vector<TlTexVertex> SceneTriangles() {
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
    return v;
}

// Draws the scene in draws of perDraw triangles, the filter and blending
// changing from one draw to the next, every tenth followed by a line across
// the target and every seventh by a fill of a band of rows. Each draw is
// finished at once, or they are queued and the queue drawn at the end.
void DrawScene(Canvas& c, const TestTexture& texture, u32 perDraw, bool eachAtOnce) {
    c.state.texture[0] = &texture.texture;
    c.state.tss[0][D3DTSS_ALPHAOP] = D3DTOP_MODULATE;
    c.state.tss[0][D3DTSS_ALPHAARG2] = D3DTA_DIFFUSE;
    c.state.rs[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
    c.state.rs[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
    const std::vector<TlTexVertex> v = SceneTriangles();
    const std::vector<TlTexVertex> line = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0}, {160, 120, 0.5f, 1, 0xFFFFFFFFu, 1, 1}};
    auto draw = [&](const std::vector<TlTexVertex>& vertices, u32 type, u32 first, u32 count) {
        const VertexStream vs{reinterpret_cast<const u8*>(vertices.data()), sizeof(TlTexVertex),
                              static_cast<u32>(vertices.size())};
        ASSERT_TRUE(c.pipeline.Draw(c.state, kScreenTexFvf, type, vs, first, count));
        if (eachAtOnce) c.pipeline.Flush();
    };
    for (u32 k = 0; k * perDraw < 800; ++k) {
        c.state.tss[0][D3DTSS_MAGFILTER] = c.state.tss[0][D3DTSS_MINFILTER] = k % 2 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
        c.state.rs[D3DRS_ALPHABLENDENABLE] = k % 3 != 0;
        draw(v, D3DPT_TRIANGLELIST, 3 * k * perDraw, perDraw);
        if (perDraw < 800 && k % 10 == 9) draw(line, D3DPT_LINELIST, 0, 1);
        if (perDraw < 800 && k % 7 == 6) {
            const i32 top = static_cast<i32>(k * 13 % 100);
            c.pipeline.QueueFill(top, top + 17, [&c, k](i32 y0, i32 y1) {
                for (i32 y = y0; y < y1; ++y) std::memset(&c.color[(y * 160 + 40) * 4], static_cast<int>(k), 4 * 30);
            });
            if (eachAtOnce) c.pipeline.Flush();
        }
    }
    c.pipeline.Flush();
}

}  // namespace

// The same pixels as drawing each draw at once on one thread, whether the
// scene is one big draw or many small ones.
TEST(FfThreads, FramesAreTheSameBitForBitWithAnyThreadCount) {
    const TestTexture texture(4, 4, 1, D3DFMT_A8R8G8B8, [](u32, u32 x, u32 y) { return GridTexel(0, x, y) ^ (x << 29); });
    struct Run {
        u32 threads;
        bool eachAtOnce;
    };
    const Run runs[] = {{1, true}, {1, false}, {2, false}, {8, false}};  // the first is the reference
    for (u32 perDraw : {800u, 4u}) {
        std::vector<u8> color, depth;
        for (const Run& run : runs) {
            Canvas c(160, 120, D3DFMT_D24S8);
            c.pipeline = Pipeline(run.threads);
            c.Fill(0xFF204060u);
            DrawScene(c, texture, perDraw, run.eachAtOnce);
            if (color.empty()) {
                color = c.color;
                depth = c.depth;
                continue;
            }
            EXPECT_TRUE(c.color == color) << perDraw << " per draw, " << run.threads << " threads";
            EXPECT_TRUE(c.depth == depth) << perDraw << " per draw, " << run.threads << " threads";
        }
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
