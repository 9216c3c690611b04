/*
 * Inverts and multiplies the small matrices of the constraint rows and supplies two vector helpers
 * for building them. Each inversion computes in local storage and writes its answer only after
 * finding it finite, which is how a refused matrix stays intact. The row stride lets a small block
 * be worked on inside wider storage.
 */
#include "phdynamics/constraint/densematrix.h"

#include <cmath>
#include <utility>

namespace {

// Sizes the stack arrays of invert, which refuses a larger order.
constexpr i32 kMaxOrder = 8;

bool allFinite(const f32* values, i32 count) {
    for (i32 i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

}  // namespace

namespace DenseMatrix {

int invert3x3(f32* m, i32 stride, f32 epsilon) {
    auto a = [&](int r, int c) { return m[r * stride + c]; };
    f32 adj[9];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Cofactor of (c, r), written transposed.
            const int r0 = (c + 1) % 3, r1 = (c + 2) % 3, c0 = (r + 1) % 3, c1 = (r + 2) % 3;
            // The cyclic indices carry the cofactor's sign. For r = 0 and c = 1 they are r0 = 2,
            // r1 = 0, c0 = 1, c1 = 2, giving a(2, 1) * a(0, 2) - a(2, 2) * a(0, 1) with no
            // separate minus.
            adj[r * 3 + c] = a(r0, c0) * a(r1, c1) - a(r0, c1) * a(r1, c0);
        }
    }
    const f32 det = a(0, 0) * adj[0] + a(0, 1) * adj[3] + a(0, 2) * adj[6];
    // A determinant grows with the cube of the entries, so epsilon is on the scale of one entry:
    // 0.01 refuses below 0.000001. The test for 0 still matters when the cube itself is 0.
    if (det == 0.0f || std::fabs(det) < epsilon * epsilon * epsilon) return 1;
    const f32 inv = 1.0f / det;
    for (f32& v : adj) v *= inv;
    if (!allFinite(adj, 9)) return 1;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r * stride + c] = adj[r * 3 + c];
    return 0;
}

int invert2x2(const f32* m, i32 stride, f32* result, i32 resultStride, f32 epsilon) {
    const f32 a = m[0], b = m[1], c = m[stride], d = m[stride + 1];
    const f32 det = a * d - b * c;
    if (det == 0.0f || std::fabs(det) < epsilon) return 1;
    const f32 inv = 1.0f / det;
    // Computed in full before anything is written, so result may be m itself.
    const f32 out[4] = {d * inv, -b * inv, -c * inv, a * inv};
    if (!allFinite(out, 4)) return 1;
    result[0] = out[0];
    result[1] = out[1];
    result[resultStride] = out[2];
    result[resultStride + 1] = out[3];
    return 0;
}

int invert(f32* m, i32 n, i32 stride) {
    if (n < 1 || n > kMaxOrder) return 1;
    // [work | inverse], eliminated column by column.
    f32 work[kMaxOrder][kMaxOrder];
    f32 inverse[kMaxOrder][kMaxOrder];
    for (i32 r = 0; r < n; ++r) {
        for (i32 c = 0; c < n; ++c) {
            work[r][c] = m[r * stride + c];
            inverse[r][c] = r == c ? 1.0f : 0.0f;
        }
    }
    for (i32 col = 0; col < n; ++col) {
        // Without the row exchange an invertible matrix such as [0 1; 1 0] would fail on its first
        // pivot. With it, a zero pivot means that the column has nothing left to divide by.
        i32 pivot = col;
        for (i32 r = col + 1; r < n; ++r)
            if (std::fabs(work[r][col]) > std::fabs(work[pivot][col])) pivot = r;
        if (work[pivot][col] == 0.0f) return 1;
        if (pivot != col) {
            for (i32 c = 0; c < n; ++c) {
                std::swap(work[pivot][c], work[col][c]);
                std::swap(inverse[pivot][c], inverse[col][c]);
            }
        }
        const f32 scale = 1.0f / work[col][col];
        for (i32 c = 0; c < n; ++c) {
            work[col][c] *= scale;
            inverse[col][c] *= scale;
        }
        // Rows above the pivot are cleared as well as those below, so no back substitution is
        // needed.
        for (i32 r = 0; r < n; ++r) {
            if (r == col) continue;
            // Copied first, because the loop below overwrites work[r][col].
            const f32 f = work[r][col];
            if (f == 0.0f) continue;
            for (i32 c = 0; c < n; ++c) {
                work[r][c] -= f * work[col][c];
                inverse[r][c] -= f * inverse[col][c];
            }
        }
    }
    for (i32 r = 0; r < n; ++r)
        if (!allFinite(inverse[r], n)) return 1;
    for (i32 r = 0; r < n; ++r)
        for (i32 c = 0; c < n; ++c) m[r * stride + c] = inverse[r][c];
    return 0;
}

void multiply(const f32* m, i32 n, i32 stride, const f32* v, f32* out) {
    for (i32 r = 0; r < n; ++r) {
        f32 sum = 0.0f;
        for (i32 c = 0; c < n; ++c) sum += m[r * stride + c] * v[c];
        out[r] = sum;
    }
}

void multiplyTransposed(const f32* m, i32 n, i32 stride, const f32* v, f32* out) {
    for (i32 c = 0; c < n; ++c) {
        f32 sum = 0.0f;
        for (i32 r = 0; r < n; ++r) sum += m[r * stride + c] * v[r];
        out[c] = sum;
    }
}

}  // namespace DenseMatrix

Vector4 perpendicular(const Vector4& v) {
    // Picks an axis well away from a unit v, so that the product does not vanish: with |x| at
    // least 0.57, |y| is at most about 0.82.
    const Vector4 axis = std::fabs(v.x) < 0.57f ? Vector4(1.0f, 0.0f, 0.0f) : Vector4(0.0f, 1.0f, 0.0f);
    const Vector4 p = cross(axis, v);
    const f32 len = length(p);
    return len == 0.0f ? kZeroVector : p * (1.0f / len);
}

Matrix3& transposedProduct(Matrix3& out, const Matrix3& a, const Matrix3& b) {
    Matrix3 result;
    // Column c holds b's column c measured along a's columns; for two rotations this is b's
    // orientation seen from a.
    for (int c = 0; c < 3; ++c) result.col[c].set(dot(a.col[0], b.col[c]), dot(a.col[1], b.col[c]), dot(a.col[2], b.col[c]));
    out = result;
    return out;
}
