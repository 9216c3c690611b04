/*
 * Plain float arithmetic without stored state; the two random functions take one RandomNumber()
 * draw per call.
 */
#include "engine/objects/scalar.h"

#include <cmath>

#include "renderlib/plugin/random/random.h"

f32 Math_RandomSigned() { return static_cast<f32>(RandomNumber() % 20000u) * 0.0001f - 1.0f; }

f32 Math_RandomRange(f32 a, f32 b) { return a + static_cast<f32>(RandomNumber() % 20000u) * 0.00005f * (b - a); }

f32 Math_Lerp(f32 a, f32 b, f32 t) { return a + (b - a) * t; }

f32 Math_InverseLerp(f32 a, f32 b, f32 x) { return a == b ? 0.0f : (x - a) / (b - a); }

f32 Math_Pow(f32 x, f32 y) { return std::pow(x, y); }

f32 Math_Approach(f32 current, f32 target, f32 step) {
    f32 s = std::fabs(step);
    // Written as a negated test so that a NaN step, like a zero one, leaves current unchanged.
    if (!(s > 0.0f)) return current;
    if (std::fabs(target - current) < s) return target;
    return target > current ? current + s : current - s;
}

f32 Math_AngleDelta(f32 a, f32 b, u32 isSigned, u32 radians) {
    const f32 period = radians ? 6.2831853f : 360.0f;
    a = std::fmod(a, period);
    if (a < 0.0f) a += period;
    b = std::fmod(b, period);
    if (b < 0.0f) b += period;
    f32 forward, backward;
    // From 350 to 10 degrees, backward is 340 and forward is 360 + 10 - 350 = 20.
    if (a > b) {
        backward = a - b;
        forward = period + b - a;
    } else {
        forward = b - a;
        backward = period + a - b;
    }
    if (!isSigned) return forward < backward ? forward : backward;
    // From 0 to 180 both arcs are 180, giving -180; equal angles give forward 0.
    return backward <= forward ? -backward : forward;
}
