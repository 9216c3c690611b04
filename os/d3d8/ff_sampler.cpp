#include "os/d3d8/ff_sampler.h"

namespace ff {

namespace {

inline i32 WrapIndex(i32 i, i32 n) {
    if ((n & (n - 1)) == 0) return i & (n - 1);
    i32 m = i % n;
    return m < 0 ? m + n : m;
}

// Maps a texel index into 0..n-1; out is set when a border texel is meant.
inline i32 AddressIndex(i32 i, i32 n, u32 mode, bool& out) {
    switch (mode) {
        case TADDRESS_MIRROR: {
            i32 m = WrapIndex(i, 2 * n);
            return m < n ? m : 2 * n - 1 - m;
        }
        case TADDRESS_CLAMP:
            return i < 0 ? 0 : (i >= n ? n - 1 : i);
        case TADDRESS_BORDER:
            if (i < 0 || i >= n) {
                out = true;
                return 0;
            }
            return i;
        default:
            return WrapIndex(i, n);
    }
}

inline v4f Texel(const Sampler& s, const Surface& l, i32 x, i32 y) {
    bool border = false;
    i32 ax = AddressIndex(x, static_cast<i32>(l.width), s.addressU, border);
    i32 ay = AddressIndex(y, static_cast<i32>(l.height), s.addressV, border);
    if (border) return s.border;
    const u8* p = l.bits + static_cast<std::ptrdiff_t>(ay) * l.pitch + static_cast<std::ptrdiff_t>(ax) * FormatBytes(l.format);
    return UnpackColor(ReadArgb(p, l.format));
}

v4f SampleLevel(const Sampler& s, u32 level, f32 u, f32 v, bool linear) {
    const Surface& l = s.level[level];
    f32 fu = LimitForInt(u * static_cast<f32>(l.width));
    f32 fv = LimitForInt(v * static_cast<f32>(l.height));
    if (!linear) return Texel(s, l, FloorToInt(fu), FloorToInt(fv));
    fu -= 0.5f;
    fv -= 0.5f;
    i32 x = FloorToInt(fu), y = FloorToInt(fv);
    v4f fx = Splat(fu - static_cast<f32>(x)), fy = Splat(fv - static_cast<f32>(y));
    v4f t00 = Texel(s, l, x, y), t10 = Texel(s, l, x + 1, y);
    v4f t01 = Texel(s, l, x, y + 1), t11 = Texel(s, l, x + 1, y + 1);
    v4f top = t00 + (t10 - t00) * fx;
    v4f bottom = t01 + (t11 - t01) * fx;
    return top + (bottom - top) * fy;
}

}  // namespace

bool PrepareSampler(const Texture& tex, const u32* tss, Sampler& s) {
    if (tex.levelCount == 0 || !tex.level) return false;
    for (u32 i = 0; i < tex.levelCount; ++i) {
        const Surface& l = tex.level[i];
        if (!l.bits || l.width == 0 || l.height == 0 || !IsColorFormat(l.format)) return false;
    }
    s.level = tex.level;
    s.levelCount = tex.levelCount;
    s.addressU = tss[TSS_ADDRESSU];
    s.addressV = tss[TSS_ADDRESSV];
    s.border = UnpackColor(tss[TSS_BORDERCOLOR]);
    s.magLinear = tss[TSS_MAGFILTER] >= TEXF_LINEAR;
    s.minLinear = tss[TSS_MINFILTER] >= TEXF_LINEAR;
    u32 mip = tss[TSS_MIPFILTER];
    s.mip = tex.levelCount < 2 ? TEXF_NONE : (mip >= TEXF_LINEAR ? TEXF_LINEAR : mip);
    s.needLod = s.mip != TEXF_NONE || s.magLinear != s.minLinear;
    s.width = static_cast<f32>(tex.level[0].width);
    s.height = static_cast<f32>(tex.level[0].height);
    return true;
}

v4f SampleTexture(const Sampler& s, f32 u, f32 v, f32 lod) {
    if (!(lod > 0.0f)) return SampleLevel(s, 0, u, v, s.magLinear);
    u32 last = s.levelCount - 1;
    switch (s.mip) {
        case TEXF_POINT: {
            f32 l = lod + 0.5f;
            u32 level = l >= static_cast<f32>(last) ? last : static_cast<u32>(l);
            return SampleLevel(s, level, u, v, s.minLinear);
        }
        case TEXF_LINEAR: {
            if (lod >= static_cast<f32>(last)) return SampleLevel(s, last, u, v, s.minLinear);
            u32 level = static_cast<u32>(lod);
            v4f a = SampleLevel(s, level, u, v, s.minLinear);
            v4f b = SampleLevel(s, level + 1, u, v, s.minLinear);
            return a + (b - a) * Splat(lod - static_cast<f32>(level));
        }
        default:
            return SampleLevel(s, 0, u, v, s.minLinear);
    }
}

}  // namespace ff
