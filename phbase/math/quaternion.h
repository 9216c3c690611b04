#pragma once
// Orientation quaternion, stored w first.
#include <cmath>

#include "base/types.h"
#include "phbase/math/lanes.h"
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
    // No step of the game uses this; tests do.
    f32 getAngle() const;
    // Unit rotation axis; not finite for the identity rotation.
    // No step of the game uses this; tests do.
    void getAxis(Vector4& out) const;

    // out = this x conjugate(other): for unit quaternions, the rotation that
    // takes other to this.
    void mul(Quaternion& out, const Quaternion& other) const;

    // Hamilton product a x b.
    static Quaternion product(const Quaternion& a, const Quaternion& b);

    f32 lengthSquared() const { return w * w + x * x + y * y + z * z; }
    // Scales to unit length by 1 / sqrt of the sum of squares.
    void normalize() { *this = quaternionOf(normalizedLanes(lanes())); }

    // w, x, y and z in four lanes, and back.
    Lanes lanes() const { return loadLanes(&w); }
    static Quaternion quaternionOf(Lanes q) {
        Quaternion r;
        storeLanes(&r.w, q);
        return r;
    }
    // product() and normalize() on the lanes, to the bit: the body's placement
    // keeps them in registers from one to the next.
    static Lanes productLanes(Lanes a, Lanes b);
    static Lanes normalizedLanes(Lanes q);
    // The columns of the rotation matrix of the unit quaternion q (fourth
    // lanes 0).
    static void rotationColumns(Lanes q, Lanes columns[3]);

    // R v for a unit quaternion.
    Vector4 rotate(const Vector4& v) const;
};

inline constexpr Quaternion kIdentityQuaternion{1.0f, 0.0f, 0.0f, 0.0f};

// Each lane of the product adds the four terms in the order of
// w = aw bw - ax bx - ay by - az bz, x = aw bx + ax bw + ay bz - az by,
// y = aw by - ax bz + ay bw + az bx, z = aw bz + ax by - ay bx + az bw;
// a subtracted term is added negated.
inline Lanes Quaternion::productLanes(Lanes a, Lanes b) {
    const Lanes t0 = splatLane<0>(a) * b;
    const Lanes t1 = splatLane<1>(a) * __builtin_shufflevector(b, b, 1, 0, 3, 2);
    const Lanes t2 = splatLane<2>(a) * __builtin_shufflevector(b, b, 2, 3, 0, 1);
    const Lanes t3 = splatLane<3>(a) * __builtin_shufflevector(b, b, 3, 2, 1, 0);
    return ((t0 + negatedWhere(t1, LaneMask{-1, 0, -1, 0})) + negatedWhere(t2, LaneMask{-1, 0, 0, -1})) +
           negatedWhere(t3, LaneMask{-1, -1, 0, 0});
}

inline Quaternion Quaternion::product(const Quaternion& a, const Quaternion& b) {
    return quaternionOf(productLanes(a.lanes(), b.lanes()));
}

inline Lanes Quaternion::normalizedLanes(Lanes q) {
    const Lanes squares = q * q;
    const f32 inv = 1.0f / std::sqrt(((squares[0] + squares[1]) + squares[2]) + squares[3]);
    return q * splat(inv);
}

// Element by element: with x2 = x + x and so on, column 0 is
// (1 - (y y2 + z z2), x y2 + w z2, x z2 - w y2), column 1
// (x y2 - w z2, 1 - (x x2 + z z2), y z2 + w x2) and column 2
// (x z2 + w y2, y z2 - w x2, 1 - (x x2 + y y2)). Each column is the sum of
// two products per lane, the subtracted one added negated, taken from 1 on
// the diagonal.
inline void Quaternion::rotationColumns(Lanes q, Lanes columns[3]) {
    const Lanes q2 = q + q;
    auto column = [](Lanes a, Lanes b, Lanes c, Lanes d, LaneMask negate, LaneMask diagonal) {
        const Lanes sum = a * b + negatedWhere(c * d, negate);
        const LaneMask offDiagonal = ~diagonal & LaneMask{-1, -1, -1, 0};
        return reinterpret_cast<Lanes>((reinterpret_cast<LaneMask>(splat(1.0f) - sum) & diagonal) |
                                       (reinterpret_cast<LaneMask>(sum) & offDiagonal));
    };
    // Lanes 0 to 3 of q are w, x, y and z.
    columns[0] = column(__builtin_shufflevector(q, q, 2, 1, 1, 0), __builtin_shufflevector(q2, q2, 2, 2, 3, 0),
                        __builtin_shufflevector(q, q, 3, 0, 0, 0), __builtin_shufflevector(q2, q2, 3, 3, 2, 0),
                        LaneMask{0, 0, -1, 0}, LaneMask{-1, 0, 0, 0});
    columns[1] = column(__builtin_shufflevector(q, q, 1, 1, 2, 0), __builtin_shufflevector(q2, q2, 2, 1, 3, 0),
                        __builtin_shufflevector(q, q, 0, 3, 0, 0), __builtin_shufflevector(q2, q2, 3, 3, 1, 0),
                        LaneMask{-1, 0, 0, 0}, LaneMask{0, -1, 0, 0});
    columns[2] = column(__builtin_shufflevector(q, q, 1, 2, 1, 0), __builtin_shufflevector(q2, q2, 3, 3, 1, 0),
                        __builtin_shufflevector(q, q, 0, 0, 2, 0), __builtin_shufflevector(q2, q2, 2, 1, 2, 0),
                        LaneMask{0, -1, 0, 0}, LaneMask{0, 0, -1, 0});
}
