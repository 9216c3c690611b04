#pragma once
// Eight pixels side by side: the vector types of the span shader. The code
// is written once over these types; the compiler splits them into two SSE2
// halves, or keeps them whole in the AVX2 copy of the shader. Neither copy
// fuses multiplies and adds, so both give the same bits.
#include "base/types.h"

// Vectors of 32 bytes pass between FF_LANE helpers only, which are inlined
// at every optimisation level, so the calling convention without AVX does
// not matter here. No lambda takes or returns them: a lambda's body is a
// function of its own, built for the default target, that an unoptimised
// build calls from the AVX2 copy with the AVX2 convention.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace ff {

constexpr i32 kLanes = 8;

typedef f32 vf8 __attribute__((vector_size(32)));
typedef i32 vi8 __attribute__((vector_size(32)));
typedef u32 vu8 __attribute__((vector_size(32)));
typedef u16 vh16 __attribute__((vector_size(32)));  // 16 lanes: a low and a high half of each vu8 lane

#define FF_LANE inline __attribute__((always_inline))

FF_LANE vf8 SplatF(f32 s) { return vf8{} + s; }
FF_LANE vi8 SplatI(i32 s) { return vi8{} + s; }
FF_LANE vu8 SplatU(u32 s) { return vu8{} + s; }
FF_LANE vf8 LaneIndex() { return vf8{0, 1, 2, 3, 4, 5, 6, 7}; }

// Lane masks are all ones (-1) or zero.
FF_LANE vf8 Select(vi8 mask, vf8 a, vf8 b) { return mask ? a : b; }
FF_LANE vi8 SelectI(vi8 mask, vi8 a, vi8 b) { return mask ? a : b; }
// Folds the lanes with | or &: the two halves into one, whose sign bits
// are read at once where the processor can.
typedef i32 vi4 __attribute__((vector_size(16)));
typedef f32 vf4 __attribute__((vector_size(16)));
FF_LANE vi4 LowHalf(vi8 m) { return __builtin_shufflevector(m, m, 0, 1, 2, 3); }
FF_LANE vi4 HighHalf(vi8 m) { return __builtin_shufflevector(m, m, 4, 5, 6, 7); }
FF_LANE bool Any(vi8 m) {
    const vi4 h = LowHalf(m) | HighHalf(m);
#if defined(__SSE2__)
    return __builtin_ia32_movmskps((vf4)h) != 0;
#else
    return (h[0] | h[1] | h[2] | h[3]) != 0;
#endif
}
FF_LANE bool All(vi8 m) {
    const vi4 h = LowHalf(m) & HighHalf(m);
#if defined(__SSE2__)
    return __builtin_ia32_movmskps((vf4)h) == 0xF;
#else
    return (h[0] & h[1] & h[2] & h[3]) != 0;
#endif
}

// Per lane; b where a lane of either is not a number, as minps and maxps.
FF_LANE vf8 MinF(vf8 a, vf8 b) { return a < b ? a : b; }
FF_LANE vf8 MaxF(vf8 a, vf8 b) { return a > b ? a : b; }
// 0..1; not a number becomes 0.
FF_LANE vf8 Clamp01(vf8 v) { return MinF(MaxF(v, SplatF(0.0f)), SplatF(1.0f)); }
FF_LANE vi8 MinI(vi8 a, vi8 b) { return a < b ? a : b; }
FF_LANE vi8 MaxI(vi8 a, vi8 b) { return a > b ? a : b; }

FF_LANE vi8 ToInt(vf8 v) { return __builtin_convertvector(v, vi8); }  // truncates
FF_LANE vf8 ToFloat(vi8 v) { return __builtin_convertvector(v, vf8); }
// Floor of v already limited to the i32 range.
FF_LANE vi8 FloorI(vf8 v) {
    vi8 i = ToInt(v);
    return i + (ToFloat(i) > v);  // -1 where truncation rounded up
}

// 0..1 to 0..255, rounded to nearest, for v already in 0..1.
FF_LANE vi8 UnitToByte(vf8 v) { return ToInt(v * 255.0f + 0.5f); }
// The same for any v; not a number gives 0.
FF_LANE vi8 ToByte(vf8 v) { return UnitToByte(Clamp01(v)); }

// round(x / 255) for 0 <= x <= 65535; above that, still more than 255
// up to 2 * 255 * 255.
FF_LANE vi8 Div255(vi8 x) { return (x * 257 + 32896) >> 16; }

// log2 of x > 0 with a linear mantissa: monotonic and exact at powers of 2.
FF_LANE vf8 FastLog2(vf8 x) {
    vi8 bits = (vi8)x;
    vf8 e = ToFloat((bits >> 23) - 127);
    vi8 m = (bits & 0x007FFFFF) | 0x3F800000;
    return e + (vf8)m - 1.0f;
}

// log2 of x > 0 within 3e-5, exact at powers of 2: the mantissa is
// brought into sqrt(1/2) .. sqrt(2), where log2(1 + m) is a polynomial of
// the fifth degree fitted at Chebyshev nodes.
FF_LANE vf8 Log2(vf8 x) {
    const vi8 bits = (vi8)x;
    const vf8 m1 = (vf8)((bits & 0x007FFFFF) | 0x3F800000);  // 1 .. 2
    const vi8 high = m1 > 1.41421356f;
    const vf8 m = Select(high, m1 * 0.5f, m1) - 1.0f;
    const vf8 e = ToFloat((bits >> 23) - 127 - high);  // high is -1 where m was halved
    return e + m * (1.44264046f + m * (-0.720629216f + m * (0.485737842f + m * (-0.389675224f + m * 0.250287847f))));
}

template <class V>
FF_LANE V LoadLanes(const void* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
template <class V>
FF_LANE void StoreLanes(void* p, V v) {
    __builtin_memcpy(p, &v, sizeof v);
}

}  // namespace ff

#pragma GCC diagnostic pop
