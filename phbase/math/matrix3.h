#pragma once
// 3x3 matrix stored as three four-float columns; element (r, c) is float
// 4c + r. The fourth float of each column is never read.
#include "base/types.h"
#include "phbase/math/vector4.h"

struct Quaternion;

struct Matrix3 {
    Vector4 col[3];

    f32& at(int r, int c) { return col[c][r]; }
    f32 at(int r, int c) const { return col[c][r]; }

    void setIdentity() {
        col[0].set(1.0f, 0.0f, 0.0f);
        col[1].set(0.0f, 1.0f, 0.0f);
        col[2].set(0.0f, 0.0f, 1.0f);
    }
    void setZero() {
        col[0].setZero();
        col[1].setZero();
        col[2].setZero();
    }
    void setDiagonal(f32 a, f32 b, f32 c) {
        col[0].set(a, 0.0f, 0.0f);
        col[1].set(0.0f, b, 0.0f);
        col[2].set(0.0f, 0.0f, c);
    }
    // Rotation matrix of a unit quaternion.
    void setFromQuaternion(const Quaternion& q);
    // The matrix that maps w to v x w.
    // No step of the game uses this; tests do.
    void setCrossProduct(const Vector4& v) {
        col[0].set(0.0f, v.z, -v.y);
        col[1].set(-v.z, 0.0f, v.x);
        col[2].set(v.y, -v.x, 0.0f);
    }

    // out = this x rhs; out may be this or rhs. Inline: the contact
    // resolvers and the collision filters multiply many a step.
    Matrix3& mul(Matrix3& out, const Matrix3& rhs) const {
        const Vector4 c0 = transform(rhs.col[0]);
        const Vector4 c1 = transform(rhs.col[1]);
        const Vector4 c2 = transform(rhs.col[2]);
        out.col[0].set(c0.x, c0.y, c0.z);
        out.col[1].set(c1.x, c1.y, c1.z);
        out.col[2].set(c2.x, c2.y, c2.z);
        return out;
    }
    // Cofactors over the determinant; a singular matrix gives non-finite
    // elements.
    Matrix3& getInverse(Matrix3& out) const;
    void invert() { getInverse(*this); }
    void transpose();

    f32 trace() const { return at(0, 0) + at(1, 1) + at(2, 2); }
    // No step of the game uses this; tests do.
    f32 determinant() const;

    // M v.
    Vector4 transform(const Vector4& v) const { return col[0] * v.x + col[1] * v.y + col[2] * v.z; }
    // M^T v.
    Vector4 transformTransposed(const Vector4& v) const {
        return Vector4(dot(col[0], v), dot(col[1], v), dot(col[2], v));
    }

    // This matrix holds a symmetric matrix on entry and its eigenvectors, as
    // columns, on exit (a partial result when it returns false because an
    // eigenvalue did not converge within maxIterations sweeps).
    bool diagonalizeSymmetric(int maxIterations);
};

inline constexpr Matrix3 kZeroMatrix3{};
inline constexpr Matrix3 kIdentityMatrix3{
    {Vector4(1.0f, 0.0f, 0.0f), Vector4(0.0f, 1.0f, 0.0f), Vector4(0.0f, 0.0f, 1.0f)}};
