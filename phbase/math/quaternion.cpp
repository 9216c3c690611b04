/*
 * Extracts quaternions from rotation matrices and reads, combines and applies them. Both
 * extractions share one template, which divides by a component known to be large enough. The angle
 * and axis getters treat q and -q as the same rotation, so their results belong together.
 */
#include "phbase/math/quaternion.h"

#include <cmath>

#include "phbase/math/matrix3.h"
#include "phbase/math/transform.h"

namespace {

// Shared by the matrix and the transform forms; m(r, c) reads one element.
template <typename Element>
void quaternionFromRotation(Quaternion& q, Element m) {
    const f32 trace = m(0, 0) + m(1, 1) + m(2, 2);
    if (trace >= 0.0f) {
        // For a rotation s is 2|w|, and at least 1 here, so the division below cannot blow up.
        const f32 s = std::sqrt(trace + 1.0f);
        q.w = 0.5f * s;
        const f32 f = 0.5f / s;
        q.x = (m(2, 1) - m(1, 2)) * f;
        q.y = (m(0, 2) - m(2, 0)) * f;
        q.z = (m(1, 0) - m(0, 1)) * f;
        return;
    }
    // With a negative trace w may be near 0, so the largest diagonal element picks the component
    // to divide by. A half turn about x has diagonal (1, -1, -1): i = 0, s = 2, x = 1 and w = 0.
    int i = 0;
    if (m(1, 1) > m(0, 0)) i = 1;
    if (m(2, 2) > m(i, i)) i = 2;
    const int j = (i + 1) % 3;
    const int k = (i + 2) % 3;
    const f32 s = std::sqrt(m(i, i) - m(j, j) - m(k, k) + 1.0f);
    f32 v[3];
    v[i] = 0.5f * s;
    const f32 f = 0.5f / s;
    q.w = (m(k, j) - m(j, k)) * f;
    v[j] = (m(j, i) + m(i, j)) * f;
    v[k] = (m(k, i) + m(i, k)) * f;
    q.x = v[0];
    q.y = v[1];
    q.z = v[2];
}

}  // namespace

void Quaternion::setFromMatrix3(const Matrix3& m) {
    quaternionFromRotation(*this, [&m](int r, int c) { return m.at(r, c); });
}

void Quaternion::setFromRotation(const Transform& t) {
    quaternionFromRotation(*this, [&t](int r, int c) { return t.rotationAt(r, c); });
}

f32 Quaternion::getAngle() const { return 2.0f * std::acos(std::fabs(w)); }

void Quaternion::getAxis(Vector4& out) const {
    f32 s = std::sqrt(1.0f - w * w);
    // Flipping the axis for a negative w matches getAngle, which drops the sign of w.
    if (w < 0.0f) s = -s;
    out.set(x / s, y / s, z / s);
}

void Quaternion::mul(Quaternion& out, const Quaternion& o) const {
    // Built in a local so that out may be this or o.
    Quaternion r;
    r.w = w * o.w + x * o.x + y * o.y + z * o.z;
    r.x = x * o.w - w * o.x + z * o.y - y * o.z;
    r.y = y * o.w - w * o.y + x * o.z - z * o.x;
    r.z = z * o.w - w * o.z + y * o.x - x * o.y;
    out = r;
}

Vector4 Quaternion::rotate(const Vector4& v) const {
    // v + 2w (u x v) + 2 u x (u x v), u = (x, y, z)
    const Vector4 u(x, y, z);
    const Vector4 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
}
