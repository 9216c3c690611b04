#include "phbase/math/transform.h"

#include <cstring>

#include "phbase/math/transformlanes.h"

#include "phbase/math/quaternion.h"

void Transform::setIdentity() { *this = kIdentityTransform; }

void Transform::setRotation(const Quaternion& q) {
    Matrix3 m;
    m.setFromQuaternion(q);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) rotationAt(r, c) = m.at(r, c);
}

void Transform::getRotation(Matrix3& out) const {
    for (int c = 0; c < 3; ++c) out.col[c].set(rotationAt(0, c), rotationAt(1, c), rotationAt(2, c));
}

Transform& Transform::mul(Transform& out, const Transform& rhs) const {
    const TransformLanes own(*this);
    // rhs's twelve floats (three columns, then the translation), four at a
    // time, and each column and the translation taken out of them.
    const Lanes f0 = loadLanes(rhs.rotation);
    const Lanes f1 = loadLanes(rhs.rotation + 4);
    const Lanes f2 = loadLanes(rhs.rotation + 8);
    const Lanes a = own.rotate(f0);
    const Lanes b = own.rotate(__builtin_shufflevector(f0, f1, 3, 4, 5, 5));
    const Lanes c = own.rotate(__builtin_shufflevector(f1, f2, 2, 3, 4, 4));
    const Lanes t = own.place(__builtin_shufflevector(f2, f2, 1, 2, 3, 3));
    // The three columns and the translation, three floats each, packed back.
    const Lanes packed[3] = {__builtin_shufflevector(a, b, 0, 1, 2, 4), __builtin_shufflevector(b, c, 1, 2, 4, 5),
                             __builtin_shufflevector(c, t, 2, 4, 5, 6)};
    std::memcpy(&out, packed, sizeof out);
    return out;
}

Matrix3& Transform::mulMatrix3(Matrix3& out, const Matrix3& m) const {
    for (int c = 0; c < 3; ++c) rotateVector(out.col[c], m.col[c]);
    return out;
}

Transform& Transform::getInverse(Transform& out) const {
    Transform r;
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) r.rotationAt(k, c) = rotationAt(c, k);
    Vector4 t;
    r.rotateVector(t, getTranslation());
    r.setTranslation(-t);
    out = r;
    return out;
}
