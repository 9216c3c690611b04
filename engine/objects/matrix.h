#pragma once
// 4 x 4 float matrices, row-major. A transform's rows are right (0), up (1),
// at (2) and position (3), column 3 is (0, 0, 0, 1); points are row vectors,
// p' = (p, 1) x M, so A x B applies A first, then B.
#include "base/types.h"
#include "engine/objects/vector.h"

struct Matrix4 {
    f32 m[4][4];
};

Matrix4* Matrix4_Identity(Matrix4* m);
Matrix4* Matrix4_Copy(Matrix4* dst, const Matrix4* src);
// out = a x b; out must not alias a or b.
Matrix4* Matrix4_Multiply(Matrix4* out, const Matrix4* a, const Matrix4* b);
// (p, 1) x m divided by the resulting w (left undivided when w is 0).
Vector3d* Matrix4_TransformPoint(Vector3d* out, const Vector3d* p, const Matrix4* m);
// Inverse of an affine transform; a singular one gives the identity.
Matrix4* Matrix4_InvertAffine(Matrix4* out, const Matrix4* m);
// General inverse; a singular matrix gives the identity.
// No step of the game needs a general inverse; kept with the matrix functions, tests check it.
Matrix4* Matrix4_Invert(Matrix4* out, const Matrix4* m);
// Transposed cofactor matrix.
Matrix4* Matrix4_Adjugate(const Matrix4* m, Matrix4* out);
// Rotation about the (normalised) axis by the angle in radians, with the
// translation row from the argument or zero.
Matrix4* Matrix4_FromAxisAngle(Matrix4* out, const Vector3d* axis, f32 angle, const Vector3d* translation);
// Rows right = normalised (up x at), up = at x right, at, pos.
Matrix4* Matrix4_FromAtUp(Matrix4* out, const Vector3d* pos, const Vector3d* at, const Vector3d* up);
Matrix4* Matrix4_FromAxes(Matrix4* out, const Vector3d* at, const Vector3d* right, const Vector3d* up,
                          const Vector3d* pos);
// No step of the game uses these two; kept with the matrix functions, tests check them.
Vector3d* Matrix4_GetUp(Matrix4* m);
Vector3d* Matrix4_GetAt(Matrix4* m);
// Normalised at (row 2) and up (row 1); either out may be null.
void Matrix4_GetAtUp(const Matrix4* m, Vector3d* at, Vector3d* up);
// Unit quaternion x, y, z, w of the rotation block.
f32* Matrix4_ToQuaternion(f32 out[4], const Matrix4* m);

// A row of a transform as a vector.
inline Vector3d Matrix4_Row(const Matrix4* m, int row) { return {m->m[row][0], m->m[row][1], m->m[row][2]}; }
inline void Matrix4_SetRow(Matrix4* m, int row, const Vector3d* v) {
    m->m[row][0] = v->x;
    m->m[row][1] = v->y;
    m->m[row][2] = v->z;
}
