#pragma once
// Scalar helpers and the engine's random numbers.
#include "base/types.h"

// (RandomNumber() mod 20000) x 0.0001 - 1.0: -1.0 .. 0.9999 in steps of 0.0001.
f32 Math_RandomSigned();
// a + (RandomNumber() mod 20000) x 0.00005 x (b - a).
f32 Math_RandomRange(f32 a, f32 b);

f32 Math_Lerp(f32 a, f32 b, f32 t);
// (x - a) / (b - a); 0 when a = b.
f32 Math_InverseLerp(f32 a, f32 b, f32 x);
// No step of the game uses it; kept with the scalar helpers, tests check it.
f32 Math_Pow(f32 x, f32 y);
// Moves current toward target by at most |step|.
f32 Math_Approach(f32 current, f32 target, f32 step);
// Difference from angle a to angle b over the shorter arc: unsigned, or
// signed (negative backwards, a half turn counts as negative); in radians
// when radians is non-zero, else in degrees.
f32 Math_AngleDelta(f32 a, f32 b, u32 isSigned, u32 radians);
