#pragma once
// Vector and matrix helpers of the fixed-function pipeline. Colours travel as
// four floats in the byte order of an A8R8G8B8 word (blue, green, red, alpha),
// scaled to 0..1.
#include <cmath>

#include "base/types.h"
#include "os/d3d8/d3d8states.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ff {

typedef f32 v4f __attribute__((vector_size(16)));
typedef i32 v4i __attribute__((vector_size(16)));

inline D3DMATRIX IdentityMatrix() {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
    return r;
}

inline D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

inline v4f Splat(f32 s) { return v4f{s, s, s, s}; }

inline f32 Dot(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline D3DVECTOR Normalize(const D3DVECTOR& v) {
    f32 len2 = Dot(v, v);
    if (!(len2 > 0.0f)) return D3DVECTOR{0.0f, 0.0f, 0.0f};
    f32 inv = 1.0f / std::sqrt(len2);
    return D3DVECTOR{v.x * inv, v.y * inv, v.z * inv};
}

// Per lane; b when a lane of either is not a number.
inline v4f Min(v4f a, v4f b) {
#if defined(__SSE2__)
    return (v4f)_mm_min_ps((__m128)a, (__m128)b);
#else
    return a < b ? a : b;
#endif
}
inline v4f Max(v4f a, v4f b) {
#if defined(__SSE2__)
    return (v4f)_mm_max_ps((__m128)a, (__m128)b);
#else
    return a > b ? a : b;
#endif
}

// Clamps each lane to 0..1; NaN becomes 0.
inline v4f Saturate(v4f c) {
    return Min(Max(c, Splat(0.0f)), Splat(1.0f));
}

// A8R8G8B8 word to (b, g, r, a) in 0..1.
inline v4f UnpackColor(u32 argb) {
#if defined(__SSE2__)
    __m128i z = _mm_setzero_si128();
    __m128i x = _mm_cvtsi32_si128(static_cast<int>(argb));
    x = _mm_unpacklo_epi16(_mm_unpacklo_epi8(x, z), z);
    return (v4f)_mm_cvtepi32_ps(x) * Splat(1.0f / 255.0f);
#else
    return v4f{f32(argb & 255), f32((argb >> 8) & 255), f32((argb >> 16) & 255), f32(argb >> 24)} * Splat(1.0f / 255.0f);
#endif
}

// (b, g, r, a) to an A8R8G8B8 word, clamped and rounded to nearest.
inline u32 PackColor(v4f c) {
    v4f s = Saturate(c) * Splat(255.0f) + Splat(0.5f);
#if defined(__SSE2__)
    __m128i i = _mm_cvttps_epi32((__m128)s);
    i = _mm_packs_epi32(i, i);
    i = _mm_packus_epi16(i, i);
    return static_cast<u32>(_mm_cvtsi128_si32(i));
#else
    return u32(s[0]) | (u32(s[1]) << 8) | (u32(s[2]) << 16) | (u32(s[3]) << 24);
#endif
}

// The floor of x as an integer, for x already limited to the i32 range.
inline i32 FloorToInt(f32 x) {
    i32 i = static_cast<i32>(x);
    return i - (static_cast<f32>(i) > x ? 1 : 0);
}

inline f32 FloatFromBits(u32 bits) {
    f32 f;
    __builtin_memcpy(&f, &bits, 4);
    return f;
}

}  // namespace ff
