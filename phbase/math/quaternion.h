#pragma once
// Orientation quaternion, stored w first.
#include "base/types.h"
#include "phbase/math/vector4.h"

struct Matrix3;
struct Transform;

struct Quaternion {
    f32 w = 1.0f, x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(f32 w_, f32 x_, f32 y_, f32 z_) : w(w_), x(x_), y(y_), z(z_) {}

    void setFromMatrix3(const Matrix3& m);
    // From the rotation part of a transform.
    void setFromRotation(const Transform& t);

    // Rotation angle in [0, pi].
    f32 getAngle() const;
    // Unit rotation axis; not finite for the identity rotation.
    void getAxis(Vector4& out) const;

    // out = this x conjugate(other): for unit quaternions, the rotation that
    // takes other to this.
    void mul(Quaternion& out, const Quaternion& other) const;

    // Hamilton product a x b.
    static Quaternion product(const Quaternion& a, const Quaternion& b);

    f32 lengthSquared() const { return w * w + x * x + y * y + z * z; }
    // Scales to unit length by 1 / sqrt of the sum of squares.
    void normalize();

    // R v for a unit quaternion.
    Vector4 rotate(const Vector4& v) const;
};

inline constexpr Quaternion kIdentityQuaternion{1.0f, 0.0f, 0.0f, 0.0f};
