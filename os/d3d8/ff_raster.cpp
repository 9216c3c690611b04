#include "os/d3d8/ff_raster.h"

#include <cmath>

#include "os/d3d8/ff_clip.h"

namespace ff {

namespace {

constexpr i32 kSubPixels = 16;

inline i64 FloorDiv(i64 n, i64 d) {  // d > 0
    i64 q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

inline i32 CeilToPixel(i32 sub) { return static_cast<i32>(FloorDiv(static_cast<i64>(sub) + kSubPixels - 1, kSubPixels)); }

// Walks the first pixel column at or right of an edge, row by row, exactly:
// x = ceil(crossing), kept as a quotient and remainder.
struct Edge {
    i64 x, rem, den, stepX, stepRem;

    Edge(const ScreenVertex& a, const ScreenVertex& b, i32 row) {
        i64 dy = b.Y - a.Y, dx = b.X - a.X;
        den = kSubPixels * dy;
        i64 num = static_cast<i64>(a.X) * dy + (static_cast<i64>(kSubPixels) * row - a.Y) * dx + den - 1;
        x = FloorDiv(num, den);
        rem = num - x * den;
        i64 step = kSubPixels * dx;
        stepX = FloorDiv(step, den);
        stepRem = step - stepX * den;
    }

    void Step() {
        x += stepX;
        rem += stepRem;
        if (rem >= den) {
            rem -= den;
            ++x;
        }
    }
};

inline i32 PixelOf(f32 v) { return static_cast<i32>(std::ceil(v - 0.5f)); }

}  // namespace

bool ToScreen(const PixelSetup& p, const Vtx& v, ScreenVertex& o) {
    f32 q = 1.0f / v.pos[3];
    o.x = v.pos[0] * q;
    o.y = v.pos[1] * q;
    const f32 lim = kGuardBand + 1.0f;
    if (!(std::fabs(o.x) <= lim && std::fabs(o.y) <= lim && std::isfinite(q))) return false;
    o.X = FloorToInt(o.x * kSubPixels + 0.5f);
    o.Y = FloorToInt(o.y * kSubPixels + 0.5f);
    f32 z = p.depthOffset + p.depthScale * (v.pos[2] * q);
    o.a.qzf = v4f{q, z, v.misc[0] * q, 0.0f};
    o.a.col = v.col * Splat(q);
    o.a.tex = v.tex * Splat(q);
    return true;
}

void RasterTriangle(const PixelSetup& p, const ScreenVertex& va, const ScreenVertex& vb, const ScreenVertex& vc) {
    const ScreenVertex v[3] = {va, vb, vc};
    i64 area = static_cast<i64>(v[1].X - v[0].X) * (v[2].Y - v[0].Y) - static_cast<i64>(v[2].X - v[0].X) * (v[1].Y - v[0].Y);
    if (area == 0) return;
    // y grows downwards, so a positive area is clockwise on screen.
    if ((p.cull == D3DCULL_CW && area > 0) || (p.cull == D3DCULL_CCW && area < 0)) return;

    const f32 sub = 1.0f / kSubPixels;
    f32 x10 = static_cast<f32>(v[1].X - v[0].X) * sub, y10 = static_cast<f32>(v[1].Y - v[0].Y) * sub;
    f32 x20 = static_cast<f32>(v[2].X - v[0].X) * sub, y20 = static_cast<f32>(v[2].Y - v[0].Y) * sub;
    f32 inv = static_cast<f32>(kSubPixels * kSubPixels) / static_cast<f32>(area);
    PixelBatch batch;
    Gradients& g = batch.gradients;
    {
        v4f a = Splat(y20 * inv), b = Splat(y10 * inv), c = Splat(x10 * inv), d = Splat(x20 * inv);
        v4f d1 = v[1].a.qzf - v[0].a.qzf, d2 = v[2].a.qzf - v[0].a.qzf;
        g.dx.qzf = d1 * a - d2 * b;
        g.dy.qzf = d2 * c - d1 * d;
        d1 = v[1].a.col - v[0].a.col, d2 = v[2].a.col - v[0].a.col;
        g.dx.col = d1 * a - d2 * b;
        g.dy.col = d2 * c - d1 * d;
        d1 = v[1].a.tex - v[0].a.tex, d2 = v[2].a.tex - v[0].a.tex;
        g.dx.tex = d1 * a - d2 * b;
        g.dy.tex = d2 * c - d1 * d;
    }
    batch.origin = v[0].a;
    batch.originX = static_cast<f32>(v[0].X) * sub;
    batch.originY = static_cast<f32>(v[0].Y) * sub;
    batch.count = 0;

    const ScreenVertex* t = &v[0];
    const ScreenVertex* m = &v[1];
    const ScreenVertex* b = &v[2];
    if (m->Y < t->Y) std::swap(t, m);
    if (b->Y < m->Y) std::swap(m, b);
    if (m->Y < t->Y) std::swap(t, m);

    i32 yMid = CeilToPixel(m->Y);
    i32 y = CeilToPixel(t->Y);
    i32 yEnd = CeilToPixel(b->Y);
    if (y < p.y0) y = p.y0;
    if (yEnd > p.y1) yEnd = p.y1;
    if (y >= yEnd) return;
    // The middle vertex right of the long edge puts the long edge on the left.
    bool longLeft = static_cast<i64>(m->X - t->X) * (b->Y - t->Y) - static_cast<i64>(b->X - t->X) * (m->Y - t->Y) > 0;

    Edge longEdge(*t, *b, y);
    auto rows = [&](Edge& shortEdge, i32 stop) {
        for (; y < stop; ++y, longEdge.Step(), shortEdge.Step()) {
            const Edge& l = longLeft ? longEdge : shortEdge;
            const Edge& r = longLeft ? shortEdge : longEdge;
            i32 xs = static_cast<i32>(l.x > p.x0 ? l.x : p.x0);
            i32 xe = static_cast<i32>(r.x < p.x1 ? r.x : p.x1);
            if (xs < xe) AddSpan(p, batch, y, xs, xe);
        }
    };
    if (y < yMid) {
        Edge upper(*t, *m, y);
        rows(upper, yMid < yEnd ? yMid : yEnd);
    }
    if (y < yEnd) {
        Edge lower(*m, *b, y);
        rows(lower, yEnd);
    }
    if (batch.count) ShadeBatch(p, batch);
}

void RasterLine(const PixelSetup& p, const ScreenVertex& a, const ScreenVertex& b, bool lastPixel) {
    f32 dx = b.x - a.x, dy = b.y - a.y;
    bool xMajor = std::fabs(dx) >= std::fabs(dy);
    f32 ma = xMajor ? a.x : a.y, mb = xMajor ? b.x : b.y;
    f32 na = xMajor ? a.y : a.x, nb = xMajor ? b.y : b.x;
    i32 first = PixelOf(ma), last = PixelOf(mb);
    if (first == last && !lastPixel) return;
    i32 dir = last >= first ? 1 : -1;
    i32 stop = lastPixel ? last + dir : last;
    // The values change along the major axis only.
    PixelBatch batch;
    batch.origin = a.a;
    batch.originX = a.x;
    batch.originY = a.y;
    batch.count = 0;
    const f32 inv = mb != ma ? 1.0f / (mb - ma) : 0.0f;
    Interp along{(b.a.qzf - a.a.qzf) * Splat(inv), (b.a.col - a.a.col) * Splat(inv), (b.a.tex - a.a.tex) * Splat(inv)};
    const Interp none{};
    batch.gradients = xMajor ? Gradients{along, none} : Gradients{none, along};
    for (i32 c = first; c != stop; c += dir) {
        f32 t = (static_cast<f32>(c) - ma) * inv;
        t = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
        i32 n = PixelOf(na + (nb - na) * t);
        i32 x = xMajor ? c : n, y = xMajor ? n : c;
        if (x < p.x0 || x >= p.x1 || y < p.y0 || y >= p.y1) continue;
        // The values at the pixel's own spot on the line, ends included.
        const f32 along = t * (mb - ma);
        batch.x[batch.count] = x;
        batch.y[batch.count] = y;
        batch.dx[batch.count] = xMajor ? along : 0.0f;
        batch.dy[batch.count] = xMajor ? 0.0f : along;
        if (++batch.count == kBatchPixels) ShadeBatch(p, batch);
    }
    if (batch.count) ShadeBatch(p, batch);
}

void RasterPoint(const PixelSetup& p, const ScreenVertex& a) {
    i32 x = PixelOf(a.x), y = PixelOf(a.y);
    if (x < p.x0 || x >= p.x1 || y < p.y0 || y >= p.y1) return;
    PixelBatch batch;
    batch.gradients = Gradients{};
    batch.origin = a.a;
    batch.originX = static_cast<f32>(x);
    batch.originY = static_cast<f32>(y);
    batch.count = 0;
    AddSpan(p, batch, y, x, x + 1);
    ShadeBatch(p, batch);
}

}  // namespace ff
