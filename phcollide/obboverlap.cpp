#include "phcollide/obboverlap.h"

#include <cmath>

bool ObbOverlap::disjointRelative(const Transform& relative, const Vector4& halfA, const Vector4& halfB,
                                  f32 tolerance) {
    f32 a[3], b[3], t[3], r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i) {
        a[i] = halfA[i] + tolerance;
        b[i] = halfB[i] + tolerance;
        t[i] = relative.translation[i];
        for (int j = 0; j < 3; ++j) {
            r[i][j] = relative.rotationAt(i, j);
            // The slack keeps near-parallel edges from showing a false
            // separating cross-product axis.
            absR[i][j] = std::fabs(r[i][j]) + 1e-6f;
        }
    }
    auto onAxisOfA = [&](int i) { return std::fabs(t[i]) > a[i] + b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2]; };
    auto onAxisOfB = [&](int j) {
        const f32 projection = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        return std::fabs(projection) > b[j] + a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j];
    };
    if (onAxisOfA(0) || onAxisOfB(0) || onAxisOfA(1) || onAxisOfA(2) || onAxisOfB(1) || onAxisOfB(2)) return true;
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const f32 projection = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            const f32 radius =
                a[i1] * absR[i2][j] + a[i2] * absR[i1][j] + b[j1] * absR[i][j2] + b[j2] * absR[i][j1];
            if (std::fabs(projection) > radius) return true;
        }
    }
    return false;
}

bool ObbOverlap::disjoint(const Transform& a, const Transform& b, Transform& relativeOut, const Vector4& halfA,
                          const Vector4& halfB, f32 tolerance) {
    Transform inverseA;
    a.getInverse(inverseA);
    inverseA.mul(relativeOut, b);
    return disjointRelative(relativeOut, halfA, halfB, tolerance);
}
