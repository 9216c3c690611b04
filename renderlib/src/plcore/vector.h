#pragma once
// 3D vectors and the table-driven square roots of the rendering math.
#include "base/types.h"

struct Vector3 {
    f32 x;
    f32 y;
    f32 z;
};

struct Vector2 {
    f32 x;
    f32 y;
};

struct Matrix;

// Transforms count vectors of in into out (in place allowed); returns out.
using VectorTransformFunction = Vector3* (*)(Vector3* out, const Vector3* in, i32 count, const Matrix* matrix);

constexpr i32 SqrtTableEntries = 4096;

struct VectorGlobals {
    u32* sqrtTable;
    u32* invSqrtTable;
    VectorTransformFunction transformPoints;
    VectorTransformFunction transformVectors;
};

// Both give 0 for 0.
f32 ScalarSqrt(f32 value);
f32 ScalarInvSqrt(f32 value);

f32 VectorLength(const Vector3* vector);
// The game calls neither of these two; part of the library's interface.
f32 VectorLength2d(const Vector2* vector);
// out = in / |in|; returns |in|. A zero-length input gives out = 0 and error 25.
f32 VectorNormalize(Vector3* out, const Vector3* in);

// Points take the matrix's position, vectors do not.
Vector3* VectorTransformPoints(Vector3* out, const Vector3* in, i32 count, const Matrix* matrix);
Vector3* VectorTransformVectors(Vector3* out, const Vector3* in, i32 count, const Matrix* matrix);
// Null restores the default routine.
// The game does not call it; part of the library's interface.
i32 VectorSetTransformFunctions(VectorTransformFunction points, VectorTransformFunction vectors);

void* VectorModuleOpen(void* instance, i32 offset, i32 size);
void* VectorModuleClose(void* instance, i32 offset, i32 size);
