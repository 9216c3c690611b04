#include <algorithm>
#include <cmath>

#include "engine/objects/animpath.h"
#include "engine/objects/scalar.h"

namespace {

constexpr f32 kPi = 3.14159265358979f;
constexpr f32 kNearlyReversed = 2.8274333f;  // 0.9 pi
constexpr f32 kFlatEpsilon = 1e-6f;

// (x, 0, z) normalised; false (and zero) for a vertical or zero vector.
bool Flatten(const Vector3d& v, Vector3d* out) {
    const f32 length = std::sqrt(v.x * v.x + v.z * v.z);
    if (length < kFlatEpsilon) {
        *out = {0.0f, 0.0f, 0.0f};
        return false;
    }
    *out = {v.x / length, 0.0f, v.z / length};
    return true;
}

// Nearly a half turn off: the smaller of the two angles decides, the other
// is given up (it would fight the first).
void DropNearHalfTurn(f32* angle) {
    if (std::fabs(*angle) <= kPi)
        *angle = 0.0f;
    else
        *angle -= std::copysign(kPi, *angle);
}

// acos of the clamped cosine, the other way round when up points down.
f32 RollAngle(const Vector3d& side, const Vector3d& up) {
    const f32 c = std::clamp(Vector3d_Dot(&side, &up), -1.0f, 1.0f);
    const f32 angle = std::acos(c);
    return up.y < 0.0f ? 2.0f * kPi - angle : angle;
}

}  // namespace

Vector3d AnimPath_SteerAngularVelocity(const Vector3d& at, const Vector3d& up, const Vector3d& targetAt,
                                       const Vector3d& targetUp) {
    Vector3d flat;
    Vector3d targetFlat;
    const bool level = Flatten(at, &flat);
    // A vertical axis has no heading: no yaw rather than 0 / 0.
    f32 yaw = level && Flatten(targetAt, &targetFlat)
                  ? Math_AngleDelta(Vector3d_Heading(&flat), Vector3d_Heading(&targetFlat), 1, 1)
                  : 0.0f;

    const f32 a = Vector3d_AngleFromUp(&at);
    f32 b = Vector3d_AngleFromUp(&targetAt);
    const bool reversed = std::fabs(yaw) >= kNearlyReversed;
    if (reversed) b = 2.0f * kPi - b;
    f32 pitch = Math_AngleDelta(a, b, 1, 1);
    if (reversed) {
        if (std::fabs(pitch) >= std::fabs(yaw))
            DropNearHalfTurn(&pitch);
        else
            DropNearHalfTurn(&yaw);
    }

    const Vector3d vertical = {0.0f, 1.0f, 0.0f};
    Vector3d side;
    Vector3d_Cross(&side, &vertical, &flat);
    const f32 roll = Math_AngleDelta(RollAngle(side, up), RollAngle(side, targetUp), 1, 1);

    return {flat.z * pitch + flat.x * roll, yaw, -flat.x * pitch + flat.z * roll};
}
