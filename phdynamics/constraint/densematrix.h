#pragma once
// The small dense matrices of the constraint rows: square matrices stored row
// by row with a row stride (in floats), vectors as plain float arrays.
// Inversions answer 0 on success and 1 when they refuse the matrix; a refused
// matrix is left as it was, so the caller applies no impulse from it.
#include "base/types.h"
#include "phbase/math/matrix3.h"
#include "phbase/math/vector4.h"

namespace DenseMatrix {

// In place by the adjugate over the determinant. Refuses when
// |determinant| < epsilon^3, when the determinant is 0 and when the inverse
// is not finite.
int invert3x3(f32* m, i32 stride, f32 epsilon);
// Into result. Refuses when |determinant| < epsilon, when it is 0 and when
// the inverse is not finite (nothing written then).
int invert2x2(const f32* m, i32 stride, f32* result, i32 resultStride, f32 epsilon);
// In place by Gauss-Jordan elimination with partial pivoting, for n up to 8.
// Refuses a zero pivot and a non-finite inverse.
int invert(f32* m, i32 n, i32 stride);

// out = M v and out = M^T v for an n x n matrix; out is not v.
void multiply(const f32* m, i32 n, i32 stride, const f32* v, f32* out);
// No step of the game multiplies by a transpose (the constraint rows solve
// with multiply alone); tests do.
void multiplyTransposed(const f32* m, i32 n, i32 stride, const f32* v, f32* out);

}  // namespace DenseMatrix

// A unit vector at right angles to v: cross((1, 0, 0), v) when |v.x| < 0.57,
// else cross((0, 1, 0), v), normalised; the zero vector when that product is
// exactly zero.
Vector4 perpendicular(const Vector4& v);

// out = A^T B; out may be a or b.
Matrix3& transposedProduct(Matrix3& out, const Matrix3& a, const Matrix3& b);
