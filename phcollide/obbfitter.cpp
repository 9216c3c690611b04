/*
 * Takes box directions from the triangles' covariance and then projects the corners on them for
 * size and position; fitObb can ignore a failed decomposition because the fallback world axes
 * still give an enclosing box.
 */
#include "phcollide/obbfitter.h"

#include <cfloat>

void ObbFitter::fitObb(Obb& obb, const Vector4* vertices, const IndexTriangle* triangles, u32 count) {
    Matrix3 covariance;
    Vector4 mean;
    phTriangleStore::computeCovariance(vertices, triangles, count, covariance, mean);
    Vector4 axes[3];
    computeAxes(covariance, axes[0], axes[1], axes[2]);
    computeExtents(obb, vertices, triangles, count, axes[0], axes[1], axes[2]);
}

bool ObbFitter::computeAxes(const Matrix3& covariance, Vector4& axis0, Vector4& axis1, Vector4& axis2) {
    Matrix3 m = covariance;
    if (!m.diagonalizeSymmetric(20)) {
        axis0 = kIdentityMatrix3.col[0];
        axis1 = kIdentityMatrix3.col[1];
        axis2 = kIdentityMatrix3.col[2];
        return false;
    }
    axis0 = m.col[0];
    axis1 = m.col[1];
    axis2 = m.col[2];
    // An eigenvector's sign is arbitrary; flipping one makes the triple a proper rotation, not a
    // mirror.
    if (dot(cross(axis0, axis1), axis2) < 0.0f) axis2 = -axis2;
    return true;
}

void ObbFitter::computeExtents(Obb& obb, const Vector4* vertices, const IndexTriangle* triangles, u32 count,
                               const Vector4& axis0, const Vector4& axis1, const Vector4& axis2) {
    const Vector4* axes[3] = {&axis0, &axis1, &axis2};
    // Needs at least one triangle, or these starting bounds would go into the box.
    f32 lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (u32 t = 0; t < count; ++t)
        for (u16 index : triangles[t].indices)
            for (int k = 0; k < 3; ++k) {
                const f32 d = dot(vertices[index], *axes[k]);
                if (d < lo[k]) lo[k] = d;
                if (d > hi[k]) hi[k] = d;
            }
    Vector4 centreInBox;
    // Projections from 2 to 6 along an axis give a half extent of 2 and a centre of 4.
    for (int k = 0; k < 3; ++k) {
        obb.halfExtents[k] = (hi[k] - lo[k]) * 0.5f;
        centreInBox[k] = (hi[k] + lo[k]) * 0.5f;
        for (int r = 0; r < 3; ++r) obb.transform.rotationAt(r, k) = (*axes[k])[r];
    }
    Vector4 centre;
    // The centre is still in box axes; the rotation filled above turns it into the vertices'
    // frame.
    obb.transform.rotateVector(centre, centreInBox);
    obb.transform.setTranslation(centre);
}
