#pragma once
// Fits an oriented box to a set of triangles: axes from the eigenvectors of
// the surface covariance, extents from the corners' projections.
#include "base/types.h"
#include "phbase/math/matrix3.h"
#include "phbase/math/vector4.h"
#include "phcollide/obb.h"
#include "phcollide/trianglestore.h"

namespace ObbFitter {

void fitObb(Obb& obb, const Vector4* vertices, const IndexTriangle* triangles, u32 count);
// The eigenvectors of covariance as a right-handed frame; the world axes
// (and false) when the decomposition does not converge.
bool computeAxes(const Matrix3& covariance, Vector4& axis0, Vector4& axis1, Vector4& axis2);
// The box with the given axes around every corner of the triangles.
void computeExtents(Obb& obb, const Vector4* vertices, const IndexTriangle* triangles, u32 count,
                    const Vector4& axis0, const Vector4& axis1, const Vector4& axis2);

}  // namespace ObbFitter
