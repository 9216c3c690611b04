#include "phbase/math/transform.h"

#include <cstring>

#include "phbase/math/lanes.h"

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
    // A transform is twelve floats: three columns of the rotation, then the
    // translation. Each load below takes four of them.
    static_assert(sizeof(Transform) == 12 * sizeof(f32));
    // The columns of R, each with a fourth lane that is not used.
    const Lanes c0 = loadLanes(rotation);
    const Lanes c1 = loadLanes(rotation + 3);
    const Lanes c2 = loadLanes(rotation + 6);
    auto rotate = [&](Lanes x, Lanes y, Lanes z) { return c0 * x + c1 * y + c2 * z; };
    // rhs's floats, four at a time.
    const Lanes f0 = loadLanes(rhs.rotation);
    const Lanes f1 = loadLanes(rhs.rotation + 4);
    const Lanes f2 = loadLanes(rhs.rotation + 8);
    const Lanes a = rotate(splatLane<0>(f0), splatLane<1>(f0), splatLane<2>(f0));
    const Lanes b = rotate(splatLane<3>(f0), splatLane<0>(f1), splatLane<1>(f1));
    const Lanes c = rotate(splatLane<2>(f1), splatLane<3>(f1), splatLane<0>(f2));
    const Lanes ownTranslation = __builtin_shufflevector(loadLanes(rotation + 8), c0, 1, 2, 3, 4);
    const Lanes t = rotate(splatLane<1>(f2), splatLane<2>(f2), splatLane<3>(f2)) + ownTranslation;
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
