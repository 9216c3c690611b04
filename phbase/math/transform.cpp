/*
 * Implements the transform operations, mostly by loading the twelve floats into lanes, computing
 * there and storing them back. Operands are loaded before the store, so mul and getInverse may
 * write over their inputs.
 */
#include "phbase/math/transform.h"

#include "phbase/math/quaternion.h"
#include "phbase/math/transformlanes.h"

void Transform::setIdentity() { *this = kIdentityTransform; }

void Transform::setRotation(const Quaternion& q) {
    Lanes columns[3];
    Quaternion::rotationColumns(q.lanes(), columns);
    // store writes all twelve floats, so the current translation is passed through to survive.
    TransformLanes(columns[0], columns[1], columns[2], TransformLanes(*this).translation()).store(*this);
}

void Transform::getRotation(Matrix3& out) const {
    for (int c = 0; c < 3; ++c) out.col[c].set(rotationAt(0, c), rotationAt(1, c), rotationAt(2, c));
}

Transform& Transform::mul(Transform& out, const Transform& rhs) const {
    (TransformLanes(*this) * TransformLanes(rhs)).store(out);
    return out;
}

Matrix3& Transform::mulMatrix3(Matrix3& out, const Matrix3& m) const {
    // rotateVector finishes x, y and z before writing, so out may be m.
    for (int c = 0; c < 3; ++c) rotateVector(out.col[c], m.col[c]);
    return out;
}

Transform& Transform::getInverse(Transform& out) const {
    TransformLanes(*this).inverse().store(out);
    return out;
}
