#pragma once
// Triangles as edge functions, walked row by row. Rows are handed out in
// strips, so that several threads can draw the same triangles into
// separate rows with the same result as one.
#include <algorithm>

#include "os/d3d8/ff_pixel.h"

namespace ff {

// The rows one drawer owns: strips of kStripRows rows, every count-th
// strip starting with strip index.
constexpr i32 kStripRows = 8;
struct RowBand {
    i32 index, count;
};
constexpr RowBand kAllRows{0, 1};

// A triangle ready to be drawn row by row.
struct TriangleSetup {
    Plane plane;
    i32 yStart, yEnd;  // rows that may hold pixels, cut to the scissor
    // Edge functions: pixel x of row y is inside every edge where
    // k + dk * (y - yStart) + a * x >= 0. From one row to the next the
    // crossing moves by step pixels, or one more.
    struct Edge {
        i64 k, dk, a;
        f64 inverse;  // 1 / a
        i64 step;
    } edge[3];
    // Left edges (a > 0) come first, then right ones (a < 0); horizontal
    // edges are left out, as the rows already stop at them.
    i32 lefts, rights;
};

// Where an edge crosses a row: for a left edge (a > 0) the first pixel
// inside, for a right edge (a < 0) the first one past the inside; g is the
// edge function there. Left edges keep 0 <= g < a, right edges a <= g < 0,
// so that stepping a row needs one correction at most.
struct Crossing {
    i64 x, g;

    Crossing() = default;
    // Exact, from an estimate in floating point.
    Crossing(const TriangleSetup::Edge& e, i64 k) {
        x = static_cast<i64>(-static_cast<f64>(k) * e.inverse);
        g = k + e.a * x;
        if (e.a > 0) {
            while (g < 0) ++x, g += e.a;
            while (g >= e.a) --x, g -= e.a;
        } else {
            while (g >= 0) ++x, g += e.a;
            while (g < e.a) --x, g -= e.a;
        }
    }

    // To the next row; delta = dk + a * step.
    void StepLeft(const TriangleSetup::Edge& e, i64 delta) {
        x += e.step;
        g += delta;
        if (g >= e.a) --x, g -= e.a;
    }
    void StepRight(const TriangleSetup::Edge& e, i64 delta) {
        x += e.step;
        g += delta;
        if (g >= 0) ++x, g += e.a;
    }
};

// Calls row(y, x0, x1) for each row y of the band with pixels
// x0 <= x < x1 inside the triangle and the scissor.
template <class Row>
__attribute__((always_inline)) inline void WalkRows(const PixelSetup& p, const TriangleSetup& t, RowBand band, Row row) {
    const i32 count = band.count;
    // The band's first strip at or below the first row, then every count-th.
    const i32 first = t.yStart / kStripRows, behind = band.index - first % count;
    for (i32 strip = first + (behind >= 0 ? behind : behind + count); strip * kStripRows < t.yEnd; strip += count) {
        const i32 y0 = std::max(t.yStart, strip * kStripRows), y1 = std::min(t.yEnd, (strip + 1) * kStripRows);
        Crossing cross[3];
        i64 delta[3];
        const i32 edges = t.lefts + t.rights;
        for (i32 i = 0; i < edges; ++i) {
            const TriangleSetup::Edge& e = t.edge[i];
            cross[i] = Crossing(e, e.k + e.dk * (y0 - t.yStart));
            delta[i] = e.dk + e.a * e.step;
        }
        for (i32 y = y0; y < y1; ++y) {
            i64 xs = p.x0, xe = p.x1;
            for (i32 i = 0; i < t.lefts; ++i) {
                xs = std::max(xs, cross[i].x);
                cross[i].StepLeft(t.edge[i], delta[i]);
            }
            for (i32 i = t.lefts; i < edges; ++i) {
                xe = std::min(xe, cross[i].x);
                cross[i].StepRight(t.edge[i], delta[i]);
            }
            if (xs < xe) row(y, static_cast<i32>(xs), static_cast<i32>(xe));
        }
    }
}

}  // namespace ff
