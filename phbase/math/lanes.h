#pragma once
// Four floats side by side, worked on at once. A lane adds and multiplies as
// the scalar code does, one rounding per operation and nothing fused, so a
// lane that repeats a scalar expression in the same order holds the same bits.
#include <cstring>

#include "base/types.h"

typedef f32 Lanes __attribute__((vector_size(16)));
// A comparison's answer per lane: all ones where it holds, zero elsewhere.
typedef i32 LaneMask __attribute__((vector_size(16)));

// The four floats from p on.
inline Lanes loadLanes(const f32* p) {
    Lanes lanes;
    std::memcpy(&lanes, p, sizeof lanes);
    return lanes;
}

// Writes the four lanes to p on.
inline void storeLanes(f32* p, Lanes lanes) { std::memcpy(p, &lanes, sizeof lanes); }

inline Lanes splat(f32 s) { return Lanes{s, s, s, s}; }

// Lane i of v in every lane.
template <int i>
Lanes splatLane(Lanes v) {
    return __builtin_shufflevector(v, v, i, i, i, i);
}

// Each lane without its sign bit, as std::fabs.
inline Lanes absolute(Lanes v) {
    const LaneMask magnitude{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    return reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(v) & magnitude);
}

// The greater of each pair of lanes; b where they are equal or unordered.
inline Lanes greater(Lanes a, Lanes b) { return a > b ? a : b; }

// The larger of each pair of lanes as the C library's fmaxf picks it, to
// the bit: a lane that is not a number gives way to the other's (two that
// are not numbers keep a's), and of equal lanes (+0 and -0 among them) b's
// is kept. A compiler that folds or inlines fmax may choose otherwise
// between signed zeros: the library's choice is the one the physics was
// written with.
inline Lanes largerNumber(Lanes a, Lanes b) { return (b != b) ? a : (((a != a) | (b >= a)) ? b : a); }
// The smaller of each pair of lanes as fminf picks it, likewise.
inline Lanes smallerNumber(Lanes a, Lanes b) { return (b != b) ? a : (((a != a) | (b <= a)) ? b : a); }
// fmaxf and fminf of two floats, to the bit, by a mask select (the
// library calls take a branch and a call).
inline f32 maxNumber(f32 a, f32 b) { return largerNumber(splat(a), splat(b))[0]; }
inline f32 minNumber(f32 a, f32 b) { return smallerNumber(splat(a), splat(b))[0]; }

// The greatest of the four lanes (all numbers), in every lane.
inline Lanes greatestLane(Lanes v) {
    v = greater(v, __builtin_shufflevector(v, v, 2, 3, 0, 1));
    return greater(v, __builtin_shufflevector(v, v, 1, 0, 3, 2));
}

// Bit i set where lane i of the mask holds.
inline u32 laneBits(LaneMask mask) {
#if defined(__SSE2__)
    return static_cast<u32>(__builtin_ia32_movmskps(reinterpret_cast<Lanes>(mask)));
#else
    return (mask[0] & 1u) | (mask[1] & 2u) | (mask[2] & 4u) | (mask[3] & 8u);
#endif
}

// Whether the first three lanes of a and b hold the same bits (so +0 and
// -0 differ, and a number that is not a number equals its own bits).
inline bool sameBits(Lanes a, Lanes b) {
    return (laneBits(reinterpret_cast<LaneMask>(a) == reinterpret_cast<LaneMask>(b)) & 7u) == 7u;
}

// Lane k set where every lane of mask k holds.
inline LaneMask allOfEach(LaneMask m0, LaneMask m1, LaneMask m2, LaneMask m3) {
    // Lanes 0 and 2, then 1 and 3, of m0 and m1 side by side: their AND
    // holds half of each mask's answer.
    const LaneMask halves01 = __builtin_shufflevector(m0, m1, 0, 4, 1, 5) & __builtin_shufflevector(m0, m1, 2, 6, 3, 7);
    const LaneMask halves23 = __builtin_shufflevector(m2, m3, 0, 4, 1, 5) & __builtin_shufflevector(m2, m3, 2, 6, 3, 7);
    return __builtin_shufflevector(halves01, halves23, 0, 1, 4, 5) &
           __builtin_shufflevector(halves01, halves23, 2, 3, 6, 7);
}

// The cross product of the first three lanes, each lane as the scalar
// cross product forms it; the fourth lane is not meaningful.
inline Lanes crossLanes(Lanes a, Lanes b) {
    const Lanes a1 = __builtin_shufflevector(a, a, 1, 2, 0, 3);
    const Lanes a2 = __builtin_shufflevector(a, a, 2, 0, 1, 3);
    const Lanes b1 = __builtin_shufflevector(b, b, 1, 2, 0, 3);
    const Lanes b2 = __builtin_shufflevector(b, b, 2, 0, 1, 3);
    return a1 * b2 - a2 * b1;
}

// The x, y and z products of a and b added in dot()'s order.
inline f32 dotLanes(Lanes a, Lanes b) {
    const Lanes p = a * b;
    return p[0] + p[1] + p[2];
}

// dotLanes(a, b) in every lane, each lane summed in its order: a value the
// next vector step takes whole needs no broadcast after the sum.
inline Lanes dotSplat(Lanes a, Lanes b) {
    const Lanes p = a * b;
    return __builtin_shufflevector(p, p, 0, 0, 0, 0) + __builtin_shufflevector(p, p, 1, 1, 1, 1) +
           __builtin_shufflevector(p, p, 2, 2, 2, 2);
}

// The square root of each lane, as sqrtf rounds it (with no branch for
// the error report of a negative argument).
inline Lanes sqrtLanes(Lanes v) { return __builtin_ia32_sqrtps(v); }

// Whether the first three lanes are all finite: x - x is 0 for a finite x
// and not a number for an infinite one or one that is not a number.
inline bool allFinite(Lanes v) { return (laneBits((v - v) == splat(0.0f)) & 7u) == 7u; }

// Per lane, a where the mask is set and b where it is clear, for a mask
// whose lanes are all ones or all zeros: by bit operations alone, where the
// vector ?: would first compare the mask with zero.
inline Lanes pickLanes(LaneMask mask, Lanes a, Lanes b) {
    return reinterpret_cast<Lanes>((reinterpret_cast<LaneMask>(a) & mask) | (reinterpret_cast<LaneMask>(b) & ~mask));
}

// v with the sign of each lane flipped where the mask holds: an exact
// negation, so a + negatedWhere(b, mask) rounds as a - b in those lanes.
inline Lanes negatedWhere(Lanes v, LaneMask where) {
    return reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(v) ^ (reinterpret_cast<LaneMask>(splat(-0.0f)) & where));
}
