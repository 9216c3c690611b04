#pragma once
// Three-float vector kept in a four-float slot. The fourth float is carried
// along but never read by the vector operations; results leave it 0.
#include <cmath>

#include "base/types.h"

struct alignas(16) Vector4 {
    f32 x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(f32 x_, f32 y_, f32 z_, f32 w_ = 0.0f) : x(x_), y(y_), z(z_), w(w_) {}

    static Vector4 fromArray(const f32* p) { return Vector4(p[0], p[1], p[2]); }
    void toArray(f32* p) const { p[0] = x; p[1] = y; p[2] = z; }

    // Copies all four words of a vector slot.
    static void assign(Vector4& dst, const Vector4& src) { dst = src; }

    f32& operator[](int i) { return (&x)[i]; }
    f32 operator[](int i) const { return (&x)[i]; }

    Vector4& operator+=(const Vector4& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector4& operator-=(const Vector4& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector4& operator*=(f32 s) { x *= s; y *= s; z *= s; return *this; }

    // Sets x, y and z; the fourth word stays as it is.
    void set(f32 x_, f32 y_, f32 z_) { x = x_; y = y_; z = z_; }
    void setZero() { set(0.0f, 0.0f, 0.0f); }
};

inline Vector4 operator+(const Vector4& a, const Vector4& b) { return Vector4(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector4 operator-(const Vector4& a, const Vector4& b) { return Vector4(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector4 operator-(const Vector4& a) { return Vector4(-a.x, -a.y, -a.z); }
inline Vector4 operator*(const Vector4& a, f32 s) { return Vector4(a.x * s, a.y * s, a.z * s); }
inline Vector4 operator*(f32 s, const Vector4& a) { return a * s; }

inline f32 dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector4 cross(const Vector4& a, const Vector4& b) {
    return Vector4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline f32 lengthSquared(const Vector4& a) { return dot(a, a); }
inline f32 length(const Vector4& a) { return std::sqrt(dot(a, a)); }

inline constexpr Vector4 kZeroVector{0.0f, 0.0f, 0.0f, 0.0f};
