#include "phbase/math/transform.h"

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
    Transform r;
    for (int c = 0; c < 3; ++c) {
        Vector4 column;
        rotateVector(column, Vector4(rhs.rotationAt(0, c), rhs.rotationAt(1, c), rhs.rotationAt(2, c)));
        r.rotationAt(0, c) = column.x;
        r.rotationAt(1, c) = column.y;
        r.rotationAt(2, c) = column.z;
    }
    Vector4 t;
    transformPoint(t, rhs.getTranslation());
    r.setTranslation(t);
    out = r;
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
