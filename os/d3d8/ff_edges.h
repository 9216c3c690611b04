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

// The band's first strip from strip `from` (>= 0) on.
inline i32 NextStrip(i32 from, RowBand band) {
    const i32 behind = band.index - from % band.count;
    return from + (behind >= 0 ? behind : behind + band.count);
}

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
    // Exact, from an estimate in floating point. Inlined: the caller reads
    // x and g back as one, which would wait for two separate stores.
    __attribute__((always_inline)) Crossing(const TriangleSetup::Edge& e, i64 k) {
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

    // To the next row; delta = dk + a * step. Whether the crossing moves
    // one more pixel changes from row to row with no pattern a branch could
    // predict, so the correction is applied through a mask.
    void StepLeft(const TriangleSetup::Edge& e, i64 delta) {
        g += delta;
        const i64 more = -static_cast<i64>(g >= e.a);
        x += e.step + more;
        g -= e.a & more;
    }
    void StepRight(const TriangleSetup::Edge& e, i64 delta) {
        g += delta;
        const i64 more = -static_cast<i64>(g >= 0);
        x += e.step - more;
        g += e.a & more;
    }
};

// The spans of n <= kStripRows rows from the crossings' row on, each cut
// to the scissor; the crossings move on to the row after them. Lefts and
// Rights: the triangle's counts of left and right edges, or -1 where only
// known when drawing.
template <i32 Lefts, i32 Rights>
inline void StepSpans(const PixelSetup& p, const TriangleSetup& t, Crossing* cross, const i64* delta, i32 n,
                      i64* xs, i64* xe) {
    const i32 lefts = Lefts >= 0 ? Lefts : t.lefts, edges = lefts + (Rights >= 0 ? Rights : t.rights);
    for (i32 r = 0; r < n; ++r) {
        i64 s = p.x0, e = p.x1;
        for (i32 i = 0; i < lefts; ++i) {
            s = std::max(s, cross[i].x);
            cross[i].StepLeft(t.edge[i], delta[i]);
        }
        for (i32 i = lefts; i < edges; ++i) {
            e = std::min(e, cross[i].x);
            cross[i].StepRight(t.edge[i], delta[i]);
        }
        xs[r] = s;
        xe[r] = e;
    }
}

// Calls row(y, x0, x1) for each row y of the band with pixels
// x0 <= x < x1 inside the triangle and the scissor.
template <class Row>
__attribute__((always_inline)) inline void WalkRows(const PixelSetup& p, const TriangleSetup& t, RowBand band, Row row) {
    const i32 count = band.count;
    // The band's first strip at or below the first row, then every count-th.
    // A band of every strip walks its rows in one go: crossings stepped into
    // a strip are the ones it would start with.
    for (i32 strip = NextStrip(t.yStart / kStripRows, band); strip * kStripRows < t.yEnd; strip += count) {
        const i32 y0 = std::max(t.yStart, strip * kStripRows);
        const i32 y1 = count == 1 ? t.yEnd : std::min(t.yEnd, (strip + 1) * kStripRows);
        Crossing cross[3];
        i64 delta[3];
        const i32 edges = t.lefts + t.rights;
        for (i32 i = 0; i < edges; ++i) {
            const TriangleSetup::Edge& e = t.edge[i];
            cross[i] = Crossing(e, e.k + e.dk * (y0 - t.yStart));
            delta[i] = e.dk + e.a * e.step;
        }
        for (i32 y = y0; y < y1; y += kStripRows) {
            const i32 n = std::min(kStripRows, y1 - y);
            i64 xs[kStripRows], xe[kStripRows];
            if (t.lefts == 1 && t.rights == 1)
                StepSpans<1, 1>(p, t, cross, delta, n, xs, xe);
            else if (t.lefts == 1 && t.rights == 2)
                StepSpans<1, 2>(p, t, cross, delta, n, xs, xe);
            else if (t.lefts == 2 && t.rights == 1)
                StepSpans<2, 1>(p, t, cross, delta, n, xs, xe);
            else
                StepSpans<-1, -1>(p, t, cross, delta, n, xs, xe);
            for (i32 r = 0; r < n; ++r)
                if (xs[r] < xe[r]) row(y + r, static_cast<i32>(xs[r]), static_cast<i32>(xe[r]));
        }
        if (count == 1) break;
    }
}

}  // namespace ff
