#pragma once
// Texture sampling: point and bilinear filters, point and linear mip
// selection, wrap, mirror, clamp and border addressing.
#include "os/d3d8/ff_format.h"
#include "os/d3d8/ff_state.h"

namespace ff {

constexpr u32 kMaxLevels = 16;

struct Sampler {
    const Surface* level;
    u32 levelCount;
    u32 addressU, addressV;
    v4f border;
    bool magLinear, minLinear;
    u32 mip;       // D3DTEXF_NONE, D3DTEXF_POINT or D3DTEXF_LINEAR
    bool needLod;  // the level of detail changes the result
    u32 texelBytes;
    // 32-bit texels, power-of-two levels and wrapping on both axes: texels
    // are found by masking.
    bool wrap32;
    // 32-bit texels otherwise (another size or address mode): texels are
    // found per lane where the address mode is simple enough.
    bool plain32;
    u32 alphaOr;             // 0xFF000000 when the format has no alpha
    const u32* palette;      // for D3DFMT_P8
    v4f size[kMaxLevels];    // (width, height, width, height) of each level
};

// Fills a sampler from a stage's states; false when the texture has no level
// or a format the pipeline does not read.
bool PrepareSampler(const Texture& tex, const u32* tss, Sampler& out);

namespace detail {

inline i32 WrapIndex(i32 i, i32 n) {
    if ((n & (n - 1)) == 0) return i & (n - 1);
    i32 m = i % n;
    return m < 0 ? m + n : m;
}

// Maps a texel index into 0..n-1; out is set when a border texel is meant.
inline i32 AddressIndex(i32 i, i32 n, u32 mode, bool& out) {
    switch (mode) {
        case D3DTADDRESS_MIRROR: {
            i32 m = WrapIndex(i, 2 * n);
            return m < n ? m : 2 * n - 1 - m;
        }
        case D3DTADDRESS_CLAMP:
            return i < 0 ? 0 : (i >= n ? n - 1 : i);
        case D3DTADDRESS_BORDER:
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
    const u8* p = l.bits + static_cast<std::ptrdiff_t>(ay) * l.pitch + static_cast<std::ptrdiff_t>(ax) * s.texelBytes;
    return UnpackColor(l.format == D3DFMT_P8 ? s.palette[p[0]] : ReadArgb(p, l.format));
}

inline u32 WrappedWord(const Sampler& s, const Surface& l, i32 x, i32 y) {
    const u8* p = l.bits + static_cast<std::ptrdiff_t>(y & static_cast<i32>(l.height - 1)) * l.pitch +
                  static_cast<std::ptrdiff_t>(x & static_cast<i32>(l.width - 1)) * 4;
    return Load32(p) | s.alphaOr;
}

// Bilinear weights in 1/256: rows first, then columns, each rounded.
inline v4f Bilinear8(u32 t00, u32 t10, u32 t01, u32 t11, i32 fx, i32 fy) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(128);
    __m128i top = _mm_unpacklo_epi8(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(t00)), _mm_cvtsi32_si128(static_cast<int>(t10))), zero);
    __m128i bottom = _mm_unpacklo_epi8(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(t01)), _mm_cvtsi32_si128(static_cast<int>(t11))), zero);
    // Pairs (top, bottom) of each channel times (256 - fy, fy).
    const __m128i wy = _mm_set1_epi32((fy << 16) | (256 - fy));
    __m128i left = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(top, bottom), wy), round), 8);
    __m128i right = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(top, bottom), wy), round), 8);
    // Pairs (left, right) times (256 - fx, fx).
    __m128i lr = _mm_packs_epi32(left, right);
    const __m128i wx = _mm_set1_epi32((fx << 16) | (256 - fx));
    __m128i col = _mm_madd_epi16(_mm_unpacklo_epi16(lr, _mm_srli_si128(lr, 8)), wx);
    col = _mm_srli_epi32(_mm_add_epi32(col, round), 8);
    return (v4f)_mm_cvtepi32_ps(col) * Splat(1.0f / 255.0f);
#else
    v4f r;
    for (int c = 0; c < 4; ++c) {
        auto ch = [c](u32 t) { return static_cast<i32>((t >> (8 * c)) & 255); };
        i32 top = (ch(t00) * (256 - fy) + ch(t01) * fy + 128) >> 8;
        i32 bottom = (ch(t10) * (256 - fy) + ch(t11) * fy + 128) >> 8;
        r[c] = static_cast<f32>((top * (256 - fx) + bottom * fx + 128) >> 8) * (1.0f / 255.0f);
    }
    return r;
#endif
}

// Texel position of lanes 0 and 1 of uv on a level: the texel index and,
// with linear filtering, the weight of the next texel.
struct TexelPos {
    i32 x, y;
    v4f frac;
};

inline TexelPos Locate(const Sampler& s, u32 level, v4f uv, bool linear) {
    const f32 lim = 1073741824.0f;
    v4f f = uv * s.size[level] - Splat(linear ? 0.5f : 0.0f);
    f = Min(Max(f, Splat(-lim)), Splat(lim));  // not a number goes to -lim
    v4i i = __builtin_convertvector(f, v4i);
    i += (__builtin_convertvector(i, v4f) > f);  // truncation to floor: -1 where it rounded up
    return TexelPos{i[0], i[1], f - __builtin_convertvector(i, v4f)};
}

// Samples one level of a wrap32 sampler.
inline v4f SampleWrapped(const Sampler& s, u32 level, v4f uv, bool linear) {
    const Surface& l = s.level[level];
    TexelPos t = Locate(s, level, uv, linear);
    if (!linear) return UnpackColor(WrappedWord(s, l, t.x, t.y));
    v4i w = __builtin_convertvector(t.frac * Splat(256.0f), v4i);
    return Bilinear8(WrappedWord(s, l, t.x, t.y), WrappedWord(s, l, t.x + 1, t.y), WrappedWord(s, l, t.x, t.y + 1),
                     WrappedWord(s, l, t.x + 1, t.y + 1), w[0], w[1]);
}

// Samples one level; lanes 0 and 1 of uv hold (u, v).
inline v4f SampleLevel(const Sampler& s, u32 level, v4f uv, bool linear) {
    if (s.wrap32) return SampleWrapped(s, level, uv, linear);
    const Surface& l = s.level[level];
    TexelPos t = Locate(s, level, uv, linear);
    if (!linear) return Texel(s, l, t.x, t.y);
    v4f t00 = Texel(s, l, t.x, t.y), t10 = Texel(s, l, t.x + 1, t.y);
    v4f t01 = Texel(s, l, t.x, t.y + 1), t11 = Texel(s, l, t.x + 1, t.y + 1);
    v4f fx = Splat(t.frac[0]), fy = Splat(t.frac[1]);
    v4f top = t00 + (t10 - t00) * fx;
    v4f bottom = t01 + (t11 - t01) * fx;
    return top + (bottom - top) * fy;
}

}  // namespace detail

// Samples at lanes 0 and 1 of uv with lod = log2 of the texels covered per
// pixel.
inline v4f SampleTexture(const Sampler& s, v4f uv, f32 lod) {
    if (!(lod > 0.0f)) return detail::SampleLevel(s, 0, uv, s.magLinear);
    u32 last = s.levelCount - 1;
    switch (s.mip) {
        case D3DTEXF_POINT: {
            f32 l = lod + 0.5f;
            u32 level = l >= static_cast<f32>(last) ? last : static_cast<u32>(l);
            return detail::SampleLevel(s, level, uv, s.minLinear);
        }
        case D3DTEXF_LINEAR: {
            if (lod >= static_cast<f32>(last)) return detail::SampleLevel(s, last, uv, s.minLinear);
            u32 level = static_cast<u32>(lod);
            v4f a = detail::SampleLevel(s, level, uv, s.minLinear);
            v4f b = detail::SampleLevel(s, level + 1, uv, s.minLinear);
            return a + (b - a) * Splat(lod - static_cast<f32>(level));
        }
        default:
            return detail::SampleLevel(s, 0, uv, s.minLinear);
    }
}

}  // namespace ff
