#pragma once
// Texture sampling for eight pixels at once: level of detail from the
// primitive's gradients, mip level selection per pixel, and bilinear
// filtering in 8-bit fixed point on packed texels for 32-bit wrapped
// textures. Other samplers read each pixel through the scalar sampler.
#include "os/d3d8/ff_lanes.h"
#include "os/d3d8/ff_sampler.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace ff {

// Colour channels of eight pixels: blue, green, red, alpha in 0..1.
struct Lanes4 {
    vf8 c[4];
};

namespace texel {

FF_LANE Lanes4 Unpack(vu8 t) {
    Lanes4 r;
    for (int k = 0; k < 4; ++k) r.c[k] = ToFloat((vi8)((t >> (8 * k)) & 255)) * (1.0f / 255.0f);
    return r;
}

// (a * (256 - w) + b * w + 128) >> 8 on each channel of packed words, two
// channels per 32-bit lane in 16-bit halves; w is 0..256. It is computed as
// a * 256 + (b - a) * w + 128: the terms wrap around in 16 bits, but the
// sum lies in 0 .. 65408, so it comes out exact.
FF_LANE vu8 Lerp8(vu8 a, vu8 b, vi8 w) {
    const vu8 m = SplatU(0x00FF00FFu);
    const vh16 wb = (vh16)(w | (w << 16)), half = (vh16)SplatU(0x00800080u);
    const vh16 aLo = (vh16)(a & m), aHi = (vh16)((a >> 8) & m);
    const vh16 lo = (aLo << 8) + ((vh16)(b & m) - aLo) * wb + half;
    const vh16 hi = (aHi << 8) + ((vh16)((b >> 8) & m) - aHi) * wb + half;
    return (((vu8)(lo >> 8)) & m) | ((((vu8)(hi >> 8)) & m) << 8);
}

// The texels of a wrap32 sampler at (x, y) on one level per lane.
FF_LANE vu8 Fetch(const Sampler& s, vi8 level, bool oneLevel, vi8 x, vi8 y) {
    vu8 t;
    if (oneLevel) {
        const Surface& l = s.level[level[0]];
        const vi8 at = (y & static_cast<i32>(l.height - 1)) * l.pitch + (x & static_cast<i32>(l.width - 1)) * 4;
        for (i32 i = 0; i < kLanes; ++i) t[i] = Load32(l.bits + at[i]);
        return t | s.alphaOr;
    }
    for (i32 i = 0; i < kLanes; ++i) {
        const Surface& l = s.level[level[i]];
        const u8* p = l.bits + static_cast<std::ptrdiff_t>(y[i] & static_cast<i32>(l.height - 1)) * l.pitch +
                      static_cast<std::ptrdiff_t>(x[i] & static_cast<i32>(l.width - 1)) * 4;
        t[i] = Load32(p);
    }
    return t | s.alphaOr;
}

typedef u64 vq2 __attribute__((vector_size(16)));
typedef u32 vu4 __attribute__((vector_size(16)));

// The 64-bit words at base + at[i] and base + at[i + 1].
FF_LANE vu4 TwoPairs(const u8* base, const i32* at, i32 i) {
    return (vu4)vq2{LoadLanes<u64>(base + at[i]), LoadLanes<u64>(base + at[i + 1])};
}

// Splits the pairs of neighbours at base + at[i] into the left and right
// texels of each lane. The pairs are put together in registers: a wide load
// of words just stored one by one would wait for the stores to finish.
FF_LANE void SplitPairs(const u8* base, const i32* at, vu8& left, vu8& right) {
    const vu8 low = __builtin_shufflevector(TwoPairs(base, at, 0), TwoPairs(base, at, 4), 0, 1, 2, 3, 4, 5, 6, 7);
    const vu8 high = __builtin_shufflevector(TwoPairs(base, at, 2), TwoPairs(base, at, 6), 0, 1, 2, 3, 4, 5, 6, 7);
    left = __builtin_shufflevector(low, high, 0, 2, 8, 10, 4, 6, 12, 14);
    right = __builtin_shufflevector(low, high, 1, 3, 9, 11, 5, 7, 13, 15);
}

// The four bilinear taps of a wrap32 level at (x, y) .. (x + 1, y + 1):
// each pair of neighbours in a row is read as one 64-bit word. False, with
// nothing read, where a lane's x + 1 wraps to the row's start.
FF_LANE bool FetchPairs(const Sampler& s, const Surface& l, vi8 x, vi8 y, vu8 (&t)[2][2]) {
    const i32 wm = static_cast<i32>(l.width - 1), hm = static_cast<i32>(l.height - 1);
    const vi8 cx = x & wm;
    if (Any(cx == wm)) return false;
    const vi8 top = (y & hm) * l.pitch + cx * 4, bottom = ((y + 1) & hm) * l.pitch + cx * 4;
    // The offsets go through memory: taking single lanes out of a vector
    // register costs more here than a store and the loads.
    i32 ti[kLanes], bi[kLanes];
    StoreLanes(ti, top);
    StoreLanes(bi, bottom);
    SplitPairs(l.bits, ti, t[0][0], t[1][0]);
    SplitPairs(l.bits, bi, t[0][1], t[1][1]);
    for (auto& row : t)
        for (vu8& texel : row) texel |= s.alphaOr;
    return true;
}

// Point or bilinear samples of a wrap32 sampler at one level per lane.
FF_LANE vu8 SampleWrapped(const Sampler& s, vi8 level, vf8 u, vf8 v, bool linear) {
    const bool oneLevel = All(level == level[0]);
    vf8 w, h;
    if (oneLevel) {
        w = SplatF(s.size[level[0]][0]);
        h = SplatF(s.size[level[0]][1]);
    } else {
        for (i32 i = 0; i < kLanes; ++i) {
            w[i] = s.size[level[i]][0];
            h[i] = s.size[level[i]][1];
        }
    }
    const f32 lim = 1073741824.0f;
    const f32 centre = linear ? 0.5f : 0.0f;
    // Not a number goes to -lim.
    vf8 fu = MinF(MaxF(u * w - centre, SplatF(-lim)), SplatF(lim));
    vf8 fv = MinF(MaxF(v * h - centre, SplatF(-lim)), SplatF(lim));
    vi8 ix = FloorI(fu), iy = FloorI(fv);
    if (!linear) return Fetch(s, level, oneLevel, ix, iy);
    vi8 wx = ToInt((fu - ToFloat(ix)) * 256.0f), wy = ToInt((fv - ToFloat(iy)) * 256.0f);
    vu8 t[2][2];
    if (oneLevel && FetchPairs(s, s.level[level[0]], ix, iy, t))
        return Lerp8(Lerp8(t[0][0], t[0][1], wy), Lerp8(t[1][0], t[1][1], wy), wx);
    vu8 left = Lerp8(Fetch(s, level, oneLevel, ix, iy), Fetch(s, level, oneLevel, ix, iy + 1), wy);
    vu8 right = Lerp8(Fetch(s, level, oneLevel, ix + 1, iy), Fetch(s, level, oneLevel, ix + 1, iy + 1), wy);
    return Lerp8(left, right, wx);
}

// The texel indexes i and i + 1 of lanes on an axis of n texels under a
// clamping address mode; under another mode they must lie inside already
// (false where one does not).
FF_LANE bool AddressPair(u32 mode, i32 n, bool pair, vi8& i0, vi8& i1) {
    i1 = i0 + 1;
    if (mode == D3DTADDRESS_CLAMP) {
        i0 = MinI(MaxI(i0, SplatI(0)), SplatI(n - 1));
        i1 = MinI(MaxI(i1, SplatI(0)), SplatI(n - 1));
        return true;
    }
    return All((i0 >= 0) & ((pair ? i1 : i0) < n));
}

// The texels of a 32-bit level at (x, y), unpacked.
FF_LANE Lanes4 Gather(const Sampler& s, const Surface& l, vi8 x, vi8 y) {
    const vi8 at = y * l.pitch + x * 4;
    vu8 t;
    for (i32 i = 0; i < kLanes; ++i) t[i] = Load32(l.bits + at[i]);
    return Unpack(t | s.alphaOr);
}

// Point or bilinear samples of level 0 of a plain32 sampler, worked out as
// the single-pixel sampler does, step for step, so that a pixel comes out
// the same whichever way it is sampled. False, with nothing read, where
// the address mode needs that sampler.
FF_LANE bool SamplePlain(const Sampler& s, vf8 u, vf8 v, bool linear, Lanes4& out) {
    const Surface& l = s.level[0];
    const f32 lim = 1073741824.0f;
    const f32 centre = linear ? 0.5f : 0.0f;
    const vf8 fu = MinF(MaxF(u * s.size[0][0] - centre, SplatF(-lim)), SplatF(lim));
    const vf8 fv = MinF(MaxF(v * s.size[0][1] - centre, SplatF(-lim)), SplatF(lim));
    vi8 x0 = FloorI(fu), y0 = FloorI(fv), x1, y1;
    const vf8 fx = fu - ToFloat(x0), fy = fv - ToFloat(y0);
    if (!AddressPair(s.addressU, static_cast<i32>(l.width), linear, x0, x1) ||
        !AddressPair(s.addressV, static_cast<i32>(l.height), linear, y0, y1))
        return false;
    if (!linear) {
        out = Gather(s, l, x0, y0);
        return true;
    }
    const Lanes4 t00 = Gather(s, l, x0, y0), t10 = Gather(s, l, x1, y0);
    const Lanes4 t01 = Gather(s, l, x0, y1), t11 = Gather(s, l, x1, y1);
    for (int k = 0; k < 4; ++k) {
        const vf8 top = t00.c[k] + (t10.c[k] - t00.c[k]) * fx;
        const vf8 bottom = t01.c[k] + (t11.c[k] - t01.c[k]) * fx;
        out.c[k] = top + (bottom - top) * fy;
    }
    return true;
}

}  // namespace texel

// Texels covered per pixel along the steeper screen direction, as log2, -1
// where nothing changes. du, dv: the gradients of u q and v q; dq those of
// q, each (along x, along y); w = 1 / q. Only a blend between levels needs
// the fraction exact; choosing a level or between magnifying and minifying
// switches at powers of 2, where the cheap logarithm is exact too.
FF_LANE vf8 LevelOfDetail(vf8 u, vf8 v, vf8 w, const f32 du[2], const f32 dv[2], const f32 dq[2], v4f size,
                          bool blendsLevels) {
    vf8 ax = (du[0] - u * dq[0]) * (w * size[0]), bx = (dv[0] - v * dq[0]) * (w * size[1]);
    vf8 ay = (du[1] - u * dq[1]) * (w * size[0]), by = (dv[1] - v * dq[1]) * (w * size[1]);
    vf8 rx = ax * ax + bx * bx, ry = ay * ay + by * by;
    vf8 r = rx > ry ? rx : ry;
    return r > 0.0f ? 0.5f * (blendsLevels ? Log2(r) : FastLog2(r)) : SplatF(-1.0f);
}

// Samples a stage's texture at (u, v) with the level of detail lod (used
// when the sampler needs it).
FF_LANE Lanes4 SampleLanes(const Sampler& s, vf8 u, vf8 v, vf8 lod) {
    const vi8 zero = SplatI(0);
    if (s.wrap32 && (!s.needLod || s.magLinear == s.minLinear)) {
        const bool linear = s.needLod ? s.minLinear : s.magLinear;
        const vi8 minified = lod > 0.0f;
        const i32 last = static_cast<i32>(s.levelCount - 1);
        if (!s.needLod || s.mip == D3DTEXF_NONE) return texel::Unpack(texel::SampleWrapped(s, zero, u, v, linear));
        if (s.mip == D3DTEXF_POINT) {
            vf8 l = MinF(lod + 0.5f, SplatF(static_cast<f32>(last)));
            vi8 level = SelectI(minified, ToInt(l), zero);
            return texel::Unpack(texel::SampleWrapped(s, level, u, v, linear));
        }
        const vf8 top = SplatF(static_cast<f32>(last));
        const vi8 between = minified & (lod < top);
        vi8 level = SelectI(between, ToInt(lod), SelectI(minified, SplatI(last), zero));
        vf8 frac = Select(between, lod - ToFloat(level), SplatF(0.0f));
        Lanes4 a = texel::Unpack(texel::SampleWrapped(s, level, u, v, linear));
        Lanes4 b = texel::Unpack(texel::SampleWrapped(s, MinI(level + 1, SplatI(last)), u, v, linear));
        for (int k = 0; k < 4; ++k) a.c[k] = a.c[k] + (b.c[k] - a.c[k]) * frac;
        return a;
    }
    Lanes4 r;
    if (s.plain32 && !s.needLod && texel::SamplePlain(s, u, v, s.magLinear, r)) return r;
    for (i32 i = 0; i < kLanes; ++i) {
        const v4f uv{u[i], v[i], u[i], v[i]};
        const v4f t = s.needLod ? SampleTexture(s, uv, lod[i]) : detail::SampleLevel(s, 0, uv, s.magLinear);
        for (int k = 0; k < 4; ++k) r.c[k][i] = t[k];
    }
    return r;
}

}  // namespace ff

#pragma GCC diagnostic pop
