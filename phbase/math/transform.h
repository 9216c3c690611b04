#pragma once
// Rigid placement: a 3x3 rotation packed column by column, then the
// translation. A point p maps to R p + t.
#include "base/types.h"
#include "phbase/math/matrix3.h"
#include "phbase/math/vector4.h"

struct Quaternion;

struct Transform {
    f32 rotation[9];
    f32 translation[3];

    f32& rotationAt(int r, int c) { return rotation[3 * c + r]; }
    f32 rotationAt(int r, int c) const { return rotation[3 * c + r]; }

    Vector4 getTranslation() const { return Vector4(translation[0], translation[1], translation[2]); }
    void setTranslation(const Vector4& t) {
        translation[0] = t.x;
        translation[1] = t.y;
        translation[2] = t.z;
    }

    void setIdentity();
    // The rotation from a unit quaternion; the translation is kept.
    void setRotation(const Quaternion& q);
    // Copies the rotation into the padded layout.
    void getRotation(Matrix3& out) const;

    // out = R v (out's fourth word untouched).
    void rotateVector(Vector4& out, const Vector4& v) const {
        const f32* m = rotation;
        const f32 x = m[0] * v.x + m[3] * v.y + m[6] * v.z;
        const f32 y = m[1] * v.x + m[4] * v.y + m[7] * v.z;
        const f32 z = m[2] * v.x + m[5] * v.y + m[8] * v.z;
        out.set(x, y, z);
    }
    // out = R p + t (out's fourth word untouched).
    void transformPoint(Vector4& out, const Vector4& p) const {
        rotateVector(out, p);
        out.x += translation[0];
        out.y += translation[1];
        out.z += translation[2];
    }
    void rotateVectorInPlace(Vector4& v) const { rotateVector(v, v); }
    void transformPointInPlace(Vector4& p) const { transformPoint(p, p); }

    // out = this x rhs: rotation R Rrhs, translation R trhs + t. out may be
    // this or rhs.
    Transform& mul(Transform& out, const Transform& rhs) const;
    // out = R m.
    Matrix3& mulMatrix3(Matrix3& out, const Matrix3& m) const;
    void rotateMatrix3InPlace(Matrix3& m) const { mulMatrix3(m, m); }

    // Rotation transposed, translation -R^T t.
    Transform& getInverse(Transform& out) const;
    void invert() { getInverse(*this); }
};

inline constexpr Transform kIdentityTransform{{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f},
                                              {0.0f, 0.0f, 0.0f}};
