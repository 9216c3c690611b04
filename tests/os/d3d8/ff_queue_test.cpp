// The pipeline's queue: triangles wait until Flush, keep what they were given
// and come out in the order they went in.
#include <gtest/gtest.h>

#include <vector>

#include "os/d3d8/ff_canvas.h"

using namespace fftest;

namespace {

// The corners come in strip order, top left, top right, bottom left, bottom right, so two strip
// triangles fill the rectangle.
std::vector<TlVertex> Square(f32 x0, f32 y0, f32 x1, f32 y1, u32 diffuse) {
    return {{x0, y0, 0, 1, diffuse}, {x1, y0, 0, 1, diffuse}, {x0, y1, 0, 1, diffuse}, {x1, y1, 0, 1, diffuse}};
}

// Queues a draw without finishing it.
template <class V>
void Queue(Canvas& c, u32 fvf, u32 type, const std::vector<V>& v, u32 primCount) {
    // The stream only points into v. Callers pass temporaries that are gone before Flush, so Draw
    // must have read the vertices by the time it returns.
    const VertexStream vs{reinterpret_cast<const u8*>(v.data()), sizeof(V), static_cast<u32>(v.size())};
    ASSERT_TRUE(c.pipeline.Draw(c.state, fvf, type, vs, 0, primCount));
}

}  // namespace

TEST(FfQueue, LinesAndPointsComeBetweenTheTrianglesQueuedBeforeAndAfter) {
    Canvas c(16, 8);
    Queue(c, kScreenFvf, D3DPT_TRIANGLESTRIP, Square(0, 0, 16, 8, 0xFFFF0000u), 2);
    Queue(c, kScreenFvf, D3DPT_LINELIST, std::vector<TlVertex>{{0, 4, 0, 1, 0xFF00FF00u}, {16, 4, 0, 1, 0xFF00FF00u}},
          1);
    Queue(c, kScreenFvf, D3DPT_POINTLIST, std::vector<TlVertex>{{2, 2, 0, 1, 0xFFFFFFFFu}}, 1);
    // Blue covers the right half of the line as well, so (12, 4) tells whether the line stayed
    // behind the later square and (4, 4) whether it came after the first.
    Queue(c, kScreenFvf, D3DPT_TRIANGLESTRIP, Square(8, 0, 16, 8, 0xFF0000FFu), 2);
    c.pipeline.Flush();
    EXPECT_EQ(c.Rgb(1, 1), 0xFF0000u);
    EXPECT_EQ(c.Rgb(2, 2), 0xFFFFFFu);
    EXPECT_EQ(c.Rgb(4, 4), 0x00FF00u);
    EXPECT_EQ(c.Rgb(12, 4), 0x0000FFu);
}

TEST(FfQueue, AQueuedDrawKeepsTheStateTextureAndPaletteItWasGiven) {
    Canvas c(16, 8);
    TestTexture tex(1, 1, 1, D3DFMT_P8, [](u32, u32, u32) { return 3u; });
    std::vector<u32> palette(256, 0);
    palette[3] = 0xFFFF0000u;
    tex.texture.palette = palette.data();
    c.state.texture[0] = &tex.texture;
    Queue(c, kScreenTexFvf, D3DPT_TRIANGLESTRIP,
          std::vector<TlTexVertex>{{0, 0, 0, 1, ~0u, 0, 0}, {8, 0, 0, 1, ~0u, 0, 0}, {0, 8, 0, 1, ~0u, 0, 0},
                                   {8, 8, 0, 1, ~0u, 0, 0}},
          2);
    // What the caller gave changes before the queue is drawn: the level
    // description, the palette and the state.
    std::vector<u8> other(1, 7);
    // Each stale read has its own wrong result: the new bits select entry 7, which is green like
    // the changed entry 3, and the new blend factors give black. Only the values held at the draw
    // give red.
    tex.levels[0].bits = other.data();
    palette[3] = palette[7] = 0xFF00FF00u;
    c.state.rs[D3DRS_ALPHABLENDENABLE] = 1;
    c.state.rs[D3DRS_SRCBLEND] = c.state.rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    c.pipeline.Flush();
    EXPECT_EQ(c.Rgb(4, 4), 0xFF0000u);
}

TEST(FfQueue, ADrawThatWouldOverfillTheQueueDrawsTheQueueFirst) {
    Canvas c(16, 8);
    Queue(c, kScreenFvf, D3DPT_TRIANGLESTRIP, Square(0, 0, 4, 4, 0xFFFF0000u), 2);
    std::vector<TlVertex> specks;
    // The three corners, (8.1, 4.01), (8.2, 4.04) and (8.3, 4.09), are not on one line, so each
    // triangle has an area, yet none holds a pixel centre.
    for (u32 i = 0; i < Pipeline::kQueuedTriangles; ++i)
        for (f32 d : {0.1f, 0.2f, 0.3f}) specks.push_back(TlVertex{8.0f + d, 4.0f + d * d, 0, 1, ~0u});
    // The red square is still waiting here; the next draw, not a Flush, has to bring it out.
    EXPECT_EQ(c.Rgb(1, 1), 0u);
    Queue(c, kScreenFvf, D3DPT_TRIANGLELIST, specks, Pipeline::kQueuedTriangles);
    EXPECT_EQ(c.Rgb(1, 1), 0xFF0000u);
}
