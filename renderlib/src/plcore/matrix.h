#pragma once
// 4x3 matrices with flags that let products and inverses take short cuts.
// Row vectors: a point p maps to p.x right + p.y up + p.z at + pos, so
// a x b applies a first, then b.
#include "base/types.h"
#include "renderlib/src/plcore/freelist.h"
#include "renderlib/src/plcore/vector.h"

enum : u32 {
    MatrixFlagNormal = 0x1,      // rows of unit length
    MatrixFlagOrthogonal = 0x2,  // rows mutually orthogonal
    MatrixFlagOrthonormal = 0x3,
    MatrixFlagIdentity = 0x20000,
};

struct Matrix {
    Vector3 right;
    u32 flags;
    Vector3 up;
    u32 pad1;
    Vector3 at;
    u32 pad2;
    Vector3 pos;
    u32 pad3;
};

// How an operation meets the matrix it changes.
enum OpCombineType : i32 {
    CombineReplace = 0,
    CombinePreConcat = 1,   // result = operation x matrix
    CombinePostConcat = 2,  // result = matrix x operation
};

struct MatrixTolerance {
    f32 normal;      // of the sum of (|row|^2 - 1)^2
    f32 orthogonal;  // of the sum of the squared dot products of the rows
    f32 identity;    // of the squared distance from the identity
};

// out = a x b, all 16 words; out may be a or b. Flags are the caller's.
using MatrixMultiplyFunction = void (*)(Matrix* out, const Matrix* a, const Matrix* b);

struct MatrixGlobals {
    FreeList* matrixFreeList;
    u32 optimizeMask;  // short cuts apply to identity flags under this mask
    MatrixMultiplyFunction multiply;
    MatrixTolerance tolerance;
};

inline void MatrixSetIdentity(Matrix* matrix) {
    *matrix = Matrix{{1.0f, 0.0f, 0.0f}, MatrixFlagIdentity | MatrixFlagOrthonormal,
                     {0.0f, 1.0f, 0.0f}, 0,
                     {0.0f, 0.0f, 1.0f}, 0,
                     {0.0f, 0.0f, 0.0f}, 0};
}

// An identity matrix from the matrix free list, or null.
// The game calls neither of these two; part of the library's interface.
Matrix* MatrixCreate();
i32 MatrixDestroy(Matrix* matrix);

Matrix* MatrixMultiply(Matrix* out, const Matrix* a, const Matrix* b);
// Null restores the default routine.
// The game does not call it; part of the library's interface.
i32 MatrixSetMultiplyFunction(MatrixMultiplyFunction function);

// Angle in degrees about the axis (normalised here). Null for a bad combine
// type (0x80000003), the matrix unchanged.
// The game does not call it; part of the library's interface.
Matrix* MatrixRotate(Matrix* matrix, const Vector3* axis, f32 angle, OpCombineType combine);
Matrix* MatrixScale(Matrix* matrix, const Vector3* scale, OpCombineType combine);
Matrix* MatrixTranslate(Matrix* matrix, const Vector3* translation, OpCombineType combine);

// Null for a singular matrix (out unchanged); out may be in.
Matrix* MatrixInvert(Matrix* out, const Matrix* in);

// Sets the flags from what the rows are; null tolerances use the module's.
Matrix* MatrixOptimize(Matrix* matrix, const MatrixTolerance* tolerance);
inline void MatrixMarkChanged(Matrix* matrix) {
    matrix->flags &= ~static_cast<u32>(MatrixFlagIdentity | MatrixFlagOrthonormal);
}

void* MatrixModuleOpen(void* instance, i32 offset, i32 size);
void* MatrixModuleClose(void* instance, i32 offset, i32 size);
