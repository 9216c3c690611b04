/*
 * Converts unit quaternions to matrices and computes determinants, inverses, transposes and the
 * eigenvectors of symmetric matrices. The eigenvector solver first reduces the matrix to
 * tridiagonal form, then rotates the columns until the off-diagonal entries are negligible.
 * Results are written through set or at, so the fourth float of a column keeps its old value.
 */
#include "phbase/math/matrix3.h"

#include <cmath>

#include "phbase/math/quaternion.h"
#include "phbase/math/transformlanes.h"

void Matrix3::setFromQuaternion(const Quaternion& q) {
    Lanes columns[3];
    Quaternion::rotationColumns(q.lanes(), columns);
    for (int c = 0; c < 3; ++c) col[c].set(columns[c][0], columns[c][1], columns[c][2]);
}

f32 Matrix3::determinant() const { return dot(col[0], cross(col[1], col[2])); }

Matrix3& Matrix3::getInverse(Matrix3& out) const {
    // The rows of the inverse are the cross products of the columns.
    const Lanes c0 = lanesOf(col[0]), c1 = lanesOf(col[1]), c2 = lanesOf(col[2]);
    // r0 serves as the first row and, dotted with c0, as the determinant. Passed again as fourth
    // point, it only fills lanes that set drops. The columns are loaded before out is written, so
    // invert can pass this matrix itself.
    const Lanes r0 = crossLanes(c1, c2);
    const PointBlock rows = transposed(r0, crossLanes(c2, c0), crossLanes(c0, c1), r0);
    const Lanes inv = splat(1.0f / dotLanes(c0, r0));
    const Lanes columns[3] = {rows.x * inv, rows.y * inv, rows.z * inv};
    for (int c = 0; c < 3; ++c) out.col[c].set(columns[c][0], columns[c][1], columns[c][2]);
    return out;
}

void Matrix3::transpose() {
    const f32 a01 = at(0, 1), a02 = at(0, 2), a12 = at(1, 2);
    at(0, 1) = at(1, 0);
    at(0, 2) = at(2, 0);
    at(1, 2) = at(2, 1);
    at(1, 0) = a01;
    at(2, 0) = a02;
    at(2, 1) = a12;
}

bool Matrix3::diagonalizeSymmetric(int maxIterations) {
    // Tridiagonal form: diagonal d, off-diagonal e (e[0] = (0,1), e[1] = (1,2)).
    f32 d[3], e[3];
    const f32 a02 = at(0, 2);
    if (a02 != 0.0f) {
        const f32 a10 = at(1, 0), a20 = at(2, 0);
        // Squaring tiny entries would underflow to a length of 0 (and 0 / 0).
        const f32 l = std::hypot(a10, a20);
        // (u, v) is the unit direction of (a10, a20), so the reflection turns that pair into (l,
        // 0): 3 and 4 give l = 5, u = 0.6, v = 0.8.
        const f32 u = a10 / l, v = a20 / l;
        const f32 a11 = at(1, 1), a12 = at(1, 2), a22 = at(2, 2);
        const f32 uv2a12 = 2.0f * u * v * a12;
        d[0] = at(0, 0);
        d[1] = u * u * a11 + uv2a12 + v * v * a22;
        d[2] = v * v * a11 - uv2a12 + u * u * a22;
        e[0] = l;
        e[1] = u * v * (a11 - a22) + (v * v - u * u) * a12;
        // The reflection itself holds the eigenvectors so far.
        col[0].set(1.0f, 0.0f, 0.0f);
        col[1].set(0.0f, u, v);
        col[2].set(0.0f, v, -u);
    } else {
        d[0] = at(0, 0);
        d[1] = at(1, 1);
        d[2] = at(2, 2);
        e[0] = at(1, 0);
        e[1] = at(2, 1);
        setIdentity();
    }
    e[2] = 0.0f;

    // Implicit QL with shifts, one eigenvalue at a time.
    for (int l = 0; l < 3; ++l) {
        int iterations = 0;
        for (;;) {
            int m = l;
            while (m < 2 && !(std::fabs(static_cast<f64>(e[m])) < 0.000001)) ++m;
            if (m == l) break;
            // The count restarts for each l, so maxIterations limits the sweeps per eigenvalue,
            // not in total.
            if (iterations++ == maxIterations) return false;

            // The shift is the eigenvalue of the leading 2x2 block nearer d[l]. Giving r the sign
            // of g keeps the divisor at least 1 in size. With d = (2, 2) and e[0] = 1, g becomes 1
            // and the sweep leaves d near (1, 3).
            f32 g = (d[l + 1] - d[l]) / (2.0f * e[l]);
            f32 r = std::hypot(g, 1.0f);
            g = d[m] - d[l] + e[l] / (g + (g >= 0.0f ? r : -r));
            f32 s = 1.0f, c = 1.0f, p = 0.0f;
            int i = m - 1;
            for (; i >= l; --i) {
                f32 f = s * e[i];
                const f32 b = c * e[i];
                r = std::hypot(f, g);
                e[i + 1] = r;
                if (r == 0.0f) {
                    d[i + 1] -= p;
                    e[m] = 0.0f;
                    break;
                }
                s = f / r;
                c = g / r;
                g = d[i + 1] - p;
                r = (d[i] - g) * s + 2.0f * c * b;
                p = s * r;
                d[i + 1] = g + p;
                g = c * r - b;
                // The same rotation goes into columns i and i + 1, which keeps each eigenvector
                // beside its entry of d.
                for (int k = 0; k < 3; ++k) {
                    f = at(k, i + 1);
                    at(k, i + 1) = s * at(k, i) + c * f;
                    at(k, i) = c * at(k, i) - s * f;
                }
            }
            // r can also be 0 after a full sweep; only i >= l shows that the loop broke off early
            // and the block must be searched again.
            if (r == 0.0f && i >= l) continue;
            d[l] -= p;
            e[l] = g;
            e[m] = 0.0f;
        }
    }
    return true;
}
