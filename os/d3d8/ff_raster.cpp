#include "os/d3d8/ff_raster.h"

#include <algorithm>
#include <cmath>

#include "os/d3d8/ff_clip.h"

namespace ff {

namespace {

constexpr i32 kSubPixels = 1 << kSubPixelBits;

// The first pixel row or column at or after a sub-pixel position.
inline i32 CeilToPixel(i32 sub) { return (sub + kSubPixels - 1) >> kSubPixelBits; }

// The whole pixels a row moves an edge's crossing by, rounded so that
// dk + a * step lies in 0 .. |a| - 1.
i64 CrossingStep(const TriangleSetup::Edge& e) {
    const i64 span = e.a > 0 ? e.a : -e.a;
    i64 s = static_cast<i64>(-static_cast<f64>(e.dk) * e.inverse);
    i64 delta = e.dk + e.a * s;
    while (delta < 0) s += e.a > 0 ? 1 : -1, delta += span;
    while (delta >= span) s += e.a > 0 ? -1 : 1, delta -= span;
    return s;
}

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

bool SetupTriangle(const PixelSetup& p, const ScreenVertex& va, const ScreenVertex& vb, const ScreenVertex& vc,
                   TriangleSetup& t) {
    const ScreenVertex* v[3] = {&va, &vb, &vc};
    const i64 area = static_cast<i64>(vb.X - va.X) * (vc.Y - va.Y) - static_cast<i64>(vc.X - va.X) * (vb.Y - va.Y);
    if (area == 0) return false;
    // y grows downwards, so a positive area is clockwise on screen.
    if ((p.cull == D3DCULL_CW && area > 0) || (p.cull == D3DCULL_CCW && area < 0)) return false;

    const i32 top = std::min({va.Y, vb.Y, vc.Y}), bottom = std::max({va.Y, vb.Y, vc.Y});
    t.yStart = std::max(CeilToPixel(top), p.y0);
    t.yEnd = std::min(CeilToPixel(bottom), p.y1);
    if (t.yStart >= t.yEnd || p.x0 >= p.x1) return false;

    // Edges in the order that makes the inside positive. A pixel centre on
    // an edge is inside when the edge is a left edge or a top one.
    if (area < 0) std::swap(v[1], v[2]);
    TriangleSetup::Edge right[2];
    t.lefts = t.rights = 0;
    for (int i = 0; i < 3; ++i) {
        const ScreenVertex& from = *v[i];
        const ScreenVertex& to = *v[(i + 1) % 3];
        const i64 dx = to.X - from.X, dy = to.Y - from.Y;
        if (dy == 0) continue;
        const bool topLeft = dy < 0;
        TriangleSetup::Edge& e = topLeft ? t.edge[t.lefts++] : right[t.rights++];
        e.a = -dy * kSubPixels;
        e.dk = dx * kSubPixels;
        e.k = dx * (static_cast<i64>(t.yStart) * kSubPixels - from.Y) + dy * from.X - (topLeft ? 0 : 1);
        e.inverse = 1.0 / static_cast<f64>(e.a);
        e.step = CrossingStep(e);
    }
    for (i32 i = 0; i < t.rights; ++i) t.edge[t.lefts + i] = right[i];

    // Coverage follows the snapped corners, but the values are planes through
    // the real ones: snapping moves a corner by up to 1/512 pixel, enough to
    // tilt the depth of a thin triangle past its neighbour's. Where the real
    // corners are too close to a line for single precision, the snapped ones
    // give the plane.
    f64 x10 = static_cast<f64>(vb.x) - va.x, y10 = static_cast<f64>(vb.y) - va.y;
    f64 x20 = static_cast<f64>(vc.x) - va.x, y20 = static_cast<f64>(vc.y) - va.y;
    f64 real = x10 * y20 - x20 * y10;
    f64 ox = static_cast<f64>(va.x), oy = static_cast<f64>(va.y);
    const f64 snapped = static_cast<f64>(area) / (kSubPixels * kSubPixels);
    const bool steady = (real > 0.0) == (snapped > 0.0) && 4.0 * std::fabs(real) >= std::fabs(snapped);
    if (!steady) {
        const f64 sub = 1.0 / kSubPixels;
        x10 = (vb.X - va.X) * sub, y10 = (vb.Y - va.Y) * sub;
        x20 = (vc.X - va.X) * sub, y20 = (vc.Y - va.Y) * sub;
        real = snapped;
        ox = va.X * sub, oy = va.Y * sub;
    }
    const f64 inv = 1.0 / real;
    Gradients& g = t.plane.g;
    {
        const v4f a = Splat(static_cast<f32>(y20 * inv)), b = Splat(static_cast<f32>(y10 * inv));
        const v4f c = Splat(static_cast<f32>(x10 * inv)), d = Splat(static_cast<f32>(x20 * inv));
        v4f d1 = vb.a.qzf - va.a.qzf, d2 = vc.a.qzf - va.a.qzf;
        g.dx.qzf = d1 * a - d2 * b;
        g.dy.qzf = d2 * c - d1 * d;
        d1 = vb.a.col - va.a.col, d2 = vc.a.col - va.a.col;
        g.dx.col = d1 * a - d2 * b;
        g.dy.col = d2 * c - d1 * d;
        d1 = vb.a.tex - va.a.tex, d2 = vc.a.tex - va.a.tex;
        g.dx.tex = d1 * a - d2 * b;
        g.dy.tex = d2 * c - d1 * d;
    }
    // The values at the pixel centre nearest the first vertex.
    t.plane.ox = static_cast<f32>(va.X >> kSubPixelBits);
    t.plane.oy = static_cast<f32>(va.Y >> kSubPixelBits);
    const v4f sx = Splat(static_cast<f32>(t.plane.ox - ox)), sy = Splat(static_cast<f32>(t.plane.oy - oy));
    t.plane.at = Interp{va.a.qzf + g.dx.qzf * sx + g.dy.qzf * sy, va.a.col + g.dx.col * sx + g.dy.col * sy,
                        va.a.tex + g.dx.tex * sx + g.dy.tex * sy};
    return true;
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
    Plane plane;
    plane.at = a.a;
    plane.ox = a.x;
    plane.oy = a.y;
    const f32 inv = mb != ma ? 1.0f / (mb - ma) : 0.0f;
    Interp along{(b.a.qzf - a.a.qzf) * Splat(inv), (b.a.col - a.a.col) * Splat(inv), (b.a.tex - a.a.tex) * Splat(inv)};
    const Interp none{};
    plane.g = xMajor ? Gradients{along, none} : Gradients{none, along};
    for (i32 c = first; c != stop; c += dir) {
        f32 t = (static_cast<f32>(c) - ma) * inv;
        t = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
        i32 n = PixelOf(na + (nb - na) * t);
        i32 x = xMajor ? c : n, y = xMajor ? n : c;
        if (x < p.x0 || x >= p.x1 || y < p.y0 || y >= p.y1) continue;
        // The values at the pixel's own spot on the line, ends included.
        const f32 along = t * (mb - ma);
        ShadeSpan(p, plane, y, x, x + 1, xMajor ? along : 0.0f, xMajor ? 0.0f : along);
    }
}

void RasterPoint(const PixelSetup& p, const ScreenVertex& a) {
    i32 x = PixelOf(a.x), y = PixelOf(a.y);
    if (x < p.x0 || x >= p.x1 || y < p.y0 || y >= p.y1) return;
    const Plane plane{a.a, Gradients{}, static_cast<f32>(x), static_cast<f32>(y)};
    ShadeSpan(p, plane, y, x, x + 1, 0.0f, 0.0f);
}

}  // namespace ff
