/*
 * Cuts polygons and segments against up to seven planes, each expressed as a signed distance that
 * is zero or more on the inside. Outcode tells which planes a vertex violates, and the clip
 * functions take a mask of planes to process, one after another, each working on the result of the
 * one before. Vertices stay homogeneous, so position and attributes can be interpolated linearly.
 */
#include "os/d3d8/ff_clip.h"

namespace ff {

namespace {

constexpr f32 kMinW = 1e-6f;

// The plane number is also its bit in every mask: 0 is w, 1 and 2 are the depth range
// (kDepthPlanes, 0x6), 3 to 6 the guard band. For z = 2, w = 1, plane 2 gives -1: outside.
inline f32 PlaneDistance(const Vtx& v, u32 plane) {
    f32 x = v.pos[0], y = v.pos[1], z = v.pos[2], w = v.pos[3];
    switch (plane) {
        case 0:
            return w - kMinW;
        case 1:
            return z;
        case 2:
            return w - z;
        case 3:
            return x + kGuardBand * w;
        case 4:
            return kGuardBand * w - x;
        case 5:
            return y + kGuardBand * w;
        default:
            return kGuardBand * w - y;
    }
}

inline Vtx Lerp(const Vtx& a, const Vtx& b, f32 t) {
    v4f s = Splat(t);
    Vtx r;
    r.pos = a.pos + (b.pos - a.pos) * s;
    r.col = a.col + (b.col - a.col) * s;
    r.tex = a.tex + (b.tex - a.tex) * s;
    r.misc = a.misc + (b.misc - a.misc) * s;
    return r;
}

// The crossing point is always found from the inside vertex, so that an edge
// shared by two polygons is cut at the same point for both.
inline Vtx Intersect(const Vtx& in, f32 din, const Vtx& out, f32 dout) { return Lerp(in, out, din / (din - dout)); }

}  // namespace

// The negated comparison marks a distance that is not a number as outside.
u32 Outcode(const Vtx& v, u32 planes) {
    u32 code = 0;
    for (u32 p = 0; p < kClipPlanes; ++p)
        if ((planes & (1u << p)) && !(PlaneDistance(v, p) >= 0.0f)) code |= 1u << p;
    return code;
}

u32 ClipPolygon(const Vtx* in, u32 n, u32 mask, Vtx* out) {
    // Two buffers take turns: each plane reads the previous result and writes the other buffer, so
    // no vertex is overwritten while still needed.
    Vtx buf[2][kMaxClipVertices];
    const Vtx* src = in;
    u32 count = n;
    int which = 0;
    for (u32 p = 0; p < kClipPlanes && count > 0; ++p) {
        if (!(mask & (1u << p))) continue;
        Vtx* dst = buf[which];
        u32 m = 0;
        for (u32 i = 0; i < count; ++i) {
            const Vtx& a = src[i];
            const Vtx& b = src[i + 1 == count ? 0 : i + 1];
            f32 da = PlaneDistance(a, p), db = PlaneDistance(b, p);
            bool ina = da >= 0.0f, inb = db >= 0.0f;
            if (ina && m < kMaxClipVertices) dst[m++] = a;
            // Once the buffer is full, this skips the crossing points, which are written without a
            // check of their own.
            if (m == kMaxClipVertices) continue;
            // An edge that leaves adds its crossing after the inside vertex. The self-comparison
            // fails for a distance that is not a number, so no crossing is computed from it. With
            // distances 3 and -1, the cut lies at 3 / 4 of the edge.
            if (ina && !inb && db == db)
                dst[m++] = Intersect(a, da, b, db);
            else if (!ina && inb && da == da)
                dst[m++] = Intersect(b, db, a, da);
        }
        src = dst;
        count = m;
        which ^= 1;
    }
    for (u32 i = 0; i < count; ++i) out[i] = src[i];
    return count;
}

bool ClipSegment(Vtx& a, Vtx& b, u32 mask) {
    for (u32 p = 0; p < kClipPlanes; ++p) {
        if (!(mask & (1u << p))) continue;
        f32 da = PlaneDistance(a, p), db = PlaneDistance(b, p);
        bool ina = da >= 0.0f, inb = db >= 0.0f;
        // With both ends outside one plane nothing is left. On false, a and b may already have
        // been moved by an earlier plane.
        if (!ina && !inb) return false;
        if (ina && !inb) {
            if (db != db) return false;
            b = Intersect(a, da, b, db);
        } else if (!ina && inb) {
            if (da != da) return false;
            a = Intersect(b, db, a, da);
        }
    }
    return true;
}

}  // namespace ff
