/*
 * Provides 4 x 4 matrix arithmetic for row vectors: rows 0 to 2 hold the right, up and at axes,
 * row 3 the position, and in a product the left matrix applies first. Most builders fill a local
 * matrix and copy it out at the end, so their output may be the same object as an input;
 * Matrix4_Multiply is the exception. The inversions answer a matrix without a usable determinant
 * with the identity instead of failing.
 */
#include "engine/objects/matrix.h"

#include <cmath>
#include <cstring>

Matrix4* Matrix4_Identity(Matrix4* m) {
    std::memset(m, 0, sizeof *m);
    for (int i = 0; i < 4; ++i) m->m[i][i] = 1.0f;
    return m;
}

Matrix4* Matrix4_Copy(Matrix4* dst, const Matrix4* src) {
    std::memcpy(dst, src, sizeof *dst);
    return dst;
}

// Writes each element straight into out while a and b are still being read, so out must be a
// different matrix from both.
Matrix4* Matrix4_Multiply(Matrix4* out, const Matrix4* a, const Matrix4* b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            f32 sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a->m[i][k] * b->m[k][j];
            out->m[i][j] = sum;
        }
    return out;
}

Vector3d* Matrix4_TransformPoint(Vector3d* out, const Vector3d* p, const Matrix4* m) {
    // Collected before out is written, so p and out may be the same vector.
    f32 r[4];
    for (int j = 0; j < 4; ++j) r[j] = p->x * m->m[0][j] + p->y * m->m[1][j] + p->z * m->m[2][j] + m->m[3][j];
    // Divides by the fourth component, which is 1 for an affine matrix. A zero leaves the result
    // undivided.
    f32 s = r[3] != 0.0f ? 1.0f / r[3] : 1.0f;
    *out = {r[0] * s, r[1] * s, r[2] * s};
    return out;
}

// Takes the fourth column to be 0, 0, 0, 1 and does not read it. The inverse of the upper 3 x 3
// part is its transposed cofactors divided by the determinant.
Matrix4* Matrix4_InvertAffine(Matrix4* out, const Matrix4* m) {
    const f32 (*a)[4] = m->m;
    f32 c[3][3] = {
        {a[1][1] * a[2][2] - a[1][2] * a[2][1], a[1][2] * a[2][0] - a[1][0] * a[2][2], a[1][0] * a[2][1] - a[1][1] * a[2][0]},
        {a[0][2] * a[2][1] - a[0][1] * a[2][2], a[0][0] * a[2][2] - a[0][2] * a[2][0], a[0][1] * a[2][0] - a[0][0] * a[2][1]},
        {a[0][1] * a[1][2] - a[0][2] * a[1][1], a[0][2] * a[1][0] - a[0][0] * a[1][2], a[0][0] * a[1][1] - a[0][1] * a[1][0]},
    };
    f32 det = a[0][0] * c[0][0] + a[0][1] * c[0][1] + a[0][2] * c[0][2];
    // Also catches infinities and NaN in the input, which would otherwise spread through the
    // result.
    if (det == 0.0f || !std::isfinite(det)) return Matrix4_Identity(out);
    f32 inv = 1.0f / det;
    Matrix4 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r.m[i][j] = c[j][i] * inv;
        r.m[i][3] = 0.0f;
    }
    // The inverse translation is the negated old one carried through the inverted 3 x 3 part:
    // scale 2 with x = 6 gives scale 0.5 with x = -3.
    for (int j = 0; j < 3; ++j)
        r.m[3][j] = -(a[3][0] * r.m[0][j] + a[3][1] * r.m[1][j] + a[3][2] * r.m[2][j]);
    r.m[3][3] = 1.0f;
    return Matrix4_Copy(out, &r);
}

namespace {

// Determinant of the 3 x 3 minor without row r and column c.
f32 Minor(const Matrix4* m, int r, int c) {
    int rows[3], cols[3];
    for (int i = 0, n = 0; i < 4; ++i)
        if (i != r) rows[n++] = i;
    for (int j = 0, n = 0; j < 4; ++j)
        if (j != c) cols[n++] = j;
    auto e = [&](int i, int j) { return m->m[rows[i]][cols[j]]; };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

}  // namespace

Matrix4* Matrix4_Adjugate(const Matrix4* m, Matrix4* out) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[j][i] = ((i + j) % 2 ? -1.0f : 1.0f) * Minor(m, i, j);
    return Matrix4_Copy(out, &r);
}

Matrix4* Matrix4_Invert(Matrix4* out, const Matrix4* m) {
    Matrix4 adj;
    Matrix4_Adjugate(m, &adj);
    f32 det = 0.0f;
    // Expands along row 0; the adjugate is transposed, so the matching cofactors stand in its
    // column 0.
    for (int j = 0; j < 4; ++j) det += m->m[0][j] * adj.m[j][0];
    if (det == 0.0f || !std::isfinite(det)) return Matrix4_Identity(out);
    f32 inv = 1.0f / det;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out->m[i][j] = adj.m[i][j] * inv;
    return out;
}

Matrix4* Matrix4_FromAxisAngle(Matrix4* out, const Vector3d* axis, f32 angle, const Vector3d* translation) {
    // Normalizes a copy, so the caller's axis keeps its length. About +z by a quarter turn, row 0
    // becomes (0, -1, 0), which takes the x axis to -y.
    Vector3d n = *axis;
    Vector3d_Normalize(&n);
    f32 x = n.x, y = n.y, z = n.z;
    f32 c = std::cos(angle), s = std::sin(angle), u = 1.0f - c;
    Matrix4 r = {{
        {x * x * u + c, x * y * u - z * s, x * z * u + y * s, 0.0f},
        {x * y * u + z * s, y * y * u + c, y * z * u - x * s, 0.0f},
        {x * z * u - y * s, y * z * u + x * s, z * z * u + c, 0.0f},
        {0.0f, 0.0f, 0.0f, 1.0f},
    }};
    if (translation) Matrix4_SetRow(&r, 3, translation);
    return Matrix4_Copy(out, &r);
}

Matrix4* Matrix4_FromAtUp(Matrix4* out, const Vector3d* pos, const Vector3d* at, const Vector3d* up) {
    // Copies the inputs first, so they may point into out.
    Vector3d a = *at, u = *up, p = *pos, right;
    Vector3d_Normalize(&a);
    Vector3d_Normalize(&u);
    Vector3d_Normalize(Vector3d_Cross(&right, &u, &a));
    // Recomputes up square to at and right, so the up passed in only has to avoid being parallel
    // to at. For at (0, 0, 1) and up (0, 1, 1) the row becomes (0, 1, 0).
    Vector3d_Cross(&u, &a, &right);
    return Matrix4_FromAxes(out, &a, &right, &u, &p);
}

Matrix4* Matrix4_FromAxes(Matrix4* out, const Vector3d* at, const Vector3d* right, const Vector3d* up,
                          const Vector3d* pos) {
    Matrix4 r = {{
        {right->x, right->y, right->z, 0.0f},
        {up->x, up->y, up->z, 0.0f},
        {at->x, at->y, at->z, 0.0f},
        {pos->x, pos->y, pos->z, 1.0f},
    }};
    return Matrix4_Copy(out, &r);
}

// Points into the matrix itself, so writing through the result changes the up row; it is valid
// only as long as the matrix.
Vector3d* Matrix4_GetUp(Matrix4* m) { return reinterpret_cast<Vector3d*>(m->m[1]); }

Vector3d* Matrix4_GetAt(Matrix4* m) { return reinterpret_cast<Vector3d*>(m->m[2]); }

void Matrix4_GetAtUp(const Matrix4* m, Vector3d* at, Vector3d* up) {
    if (at) {
        *at = Matrix4_Row(m, 2);
        Vector3d_Normalize(at);
    }
    if (up) {
        *up = Matrix4_Row(m, 1);
        Vector3d_Normalize(up);
    }
}

// Writes x, y, z, w and expects unit-length axes. For the identity the trace is 3, s is 2 and the
// result is (0, 0, 0, 1).
f32* Matrix4_ToQuaternion(f32 out[4], const Matrix4* mat) {
    const f32 (*m)[4] = mat->m;
    f32 trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0f) {
        f32 s = std::sqrt(trace + 1.0f);
        out[3] = 0.5f * s;
        s = 0.5f / s;
        out[0] = (m[1][2] - m[2][1]) * s;
        out[1] = (m[2][0] - m[0][2]) * s;
        out[2] = (m[0][1] - m[1][0]) * s;
        return out;
    }
    static const int kNext[3] = {1, 2, 0};
    int i = 0;
    // With a trace of 0 or less, w may be close to zero and a poor divisor, so the largest
    // diagonal element picks the component to start from. Diagonal (1, -1, -1) picks x and gives
    // (1, 0, 0, 0).
    if (m[1][1] > m[0][0]) i = 1;
    if (m[2][2] > m[i][i]) i = 2;
    // The other two axes in cyclic order; i = 1 gives j = 2 and k = 0.
    int j = kNext[i], k = kNext[j];
    f32 s = std::sqrt(m[i][i] - (m[j][j] + m[k][k]) + 1.0f);
    out[i] = 0.5f * s;
    // Guards the division when the root is zero; the remaining components then become 0.
    s = s != 0.0f ? 0.5f / s : 0.0f;
    out[3] = (m[j][k] - m[k][j]) * s;
    out[j] = (m[j][i] + m[i][j]) * s;
    out[k] = (m[k][i] + m[i][k]) * s;
    return out;
}
