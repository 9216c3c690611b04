/*
 * Builds, combines and inverts 4x3 transforms, using the flags in each matrix to skip work. The
 * flags are believed, not checked: identity turns a product or inverse into a copy, and
 * orthonormal turns an inverse into a transpose. Operations here therefore drop the flags they
 * can't vouch for, and code that writes elements directly must clear them with MatrixMarkChanged
 * or work them out anew with MatrixOptimize. Opening the module sets up the free list, the
 * multiply routine and the tolerances; while it is closed, the arithmetic falls back on built-in
 * defaults.
 */
#include "renderlib/src/plcore/matrix.h"

#include <cmath>
#include <initializer_list>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"

namespace {

constexpr i32 MatricesPerBlock = 256;
constexpr i32 MatrixAlignment = 16;
constexpr f32 DegreesToRadians = 0.017453292f;
// A determinant this small against the row lengths' product has no inverse
// in single precision.
constexpr f32 SingularRatio = 1e-6f;

// Set by MatrixModuleOpen; Globals() is meaningful only after that, which is why the helpers look
// at the open count first.
i32 matrixModuleOffset = -1;
i32 matrixModuleOpenCount = 0;
FreeList matrixFreeListDescriptor;

MatrixGlobals* Globals() { return EngineModuleGlobals<MatrixGlobals>(matrixModuleOffset); }

f32 Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Row times the 3x3 part of m.
Vector3 RowTimes(const Vector3& v, const Matrix* m) {
    return {v.x * m->right.x + v.y * m->up.x + v.z * m->at.x, v.x * m->right.y + v.y * m->up.y + v.z * m->at.y,
            v.x * m->right.z + v.y * m->up.z + v.z * m->at.z};
}

// The implied fourth column is 0, 0, 0, 1, so only the position row picks up b's position.
void MultiplyDefault(Matrix* out, const Matrix* a, const Matrix* b) {
    out->right = RowTimes(a->right, b);
    out->up = RowTimes(a->up, b);
    out->at = RowTimes(a->at, b);
    const Vector3 pos = RowTimes(a->pos, b);
    out->pos = {pos.x + b->pos.x, pos.y + b->pos.y, pos.z + b->pos.z};
}

bool ValidCombine(OpCombineType combine) {
    if (combine == CombineReplace || combine == CombinePreConcat || combine == CombinePostConcat) return true;
    ErrorReport(CoreModuleId, ErrInvalidEnum, "Invalid combination type");
    return false;
}

const MatrixTolerance defaultTolerance = {0.01f, 0.01f, 0.01f};

// Clearing the identity bit in the module's mask turns the identity short cuts off, so that every
// product is computed in full.
u32 OptimizeMask() { return matrixModuleOpenCount > 0 ? Globals()->optimizeMask : MatrixFlagIdentity; }

bool IsIdentity(const Matrix* matrix) { return (matrix->flags & OptimizeMask() & MatrixFlagIdentity) != 0; }

// Through the installed routine, into a copy so that out may alias a or b.
void Multiply(Matrix* out, const Matrix* a, const Matrix* b) {
    Matrix product;
    if (matrixModuleOpenCount > 0)
        Globals()->multiply(&product, a, b);
    else
        MultiplyDefault(&product, a, b);
    // The default routine writes neither the padding nor the flags. The padding is cleared here,
    // while the flags are left to the caller, which must store them after this call.
    product.pad1 = product.pad2 = product.pad3 = 0;
    *out = product;
}

// Axis-angle rotation for row vectors; c holds 1 - cos, not cos. For 90 degrees about z, c = 1 and
// s = 1, so right becomes (0, 1, 0) and up becomes (-1, 0, 0): x turns towards y. The axis may
// have any length except zero, which gives no direction.
Matrix RotationMatrix(const Vector3* axis, f32 angle) {
    const f32 invLength = ScalarInvSqrt(Dot(*axis, *axis));
    const f32 x = axis->x * invLength;
    const f32 y = axis->y * invLength;
    const f32 z = axis->z * invLength;
    const f32 radians = angle * DegreesToRadians;
    const f32 c = 1.0f - std::cos(radians);
    const f32 s = std::sin(radians);
    Matrix rotation;
    MatrixSetIdentity(&rotation);
    rotation.right = {1.0f - (1.0f - x * x) * c, x * y * c + z * s, z * x * c - y * s};
    rotation.up = {x * y * c - z * s, 1.0f - (1.0f - y * y) * c, y * z * c + x * s};
    rotation.at = {z * x * c + y * s, y * z * c - x * s, 1.0f - (1.0f - z * z) * c};
    rotation.flags = MatrixFlagOrthonormal;
    return rotation;
}

}  // namespace

Matrix* MatrixCreate() {
    if (matrixModuleOpenCount == 0) return nullptr;
    auto* matrix = static_cast<Matrix*>(engineInstance->freeListAlloc(Globals()->matrixFreeList));
    if (!matrix) return nullptr;
    MatrixSetIdentity(matrix);
    return matrix;
}

// Goes through the engine's free slot, the partner of the allocation slot used in MatrixCreate, so
// both must belong to the same memory scheme.
i32 MatrixDestroy(Matrix* matrix) {
    engineInstance->freeListFree(Globals()->matrixFreeList, matrix);
    return 1;
}

Matrix* MatrixMultiply(Matrix* out, const Matrix* a, const Matrix* b) {
    if (IsIdentity(a)) {
        *out = *b;
    } else if (IsIdentity(b)) {
        *out = *a;
    } else {
        // Read before the product is stored, because out may be a or b. A flag survives only if
        // both factors carry it: orthonormal (0x3) times a matrix with flags 0 gives 0.
        const u32 flags = a->flags & b->flags;
        Multiply(out, a, b);
        out->flags = flags;
    }
    return out;
}

i32 MatrixSetMultiplyFunction(MatrixMultiplyFunction function) {
    if (matrixModuleOpenCount == 0) return 0;
    Globals()->multiply = function ? function : MultiplyDefault;
    return 1;
}

Matrix* MatrixRotate(Matrix* matrix, const Vector3* axis, f32 angle, OpCombineType combine) {
    if (!ValidCombine(combine)) return nullptr;
    const Matrix rotation = RotationMatrix(axis, angle);
    // Rotating an identity gives the rotation itself in either order, so no product is needed.
    if (combine == CombineReplace || IsIdentity(matrix)) {
        *matrix = rotation;
        return matrix;
    }
    // A rotation keeps an orthonormal matrix orthonormal, but an identity does not stay one, so
    // that bit is masked off. The flags must be saved here since Multiply overwrites the whole
    // matrix.
    const u32 flags = matrix->flags & MatrixFlagOrthonormal;
    if (combine == CombinePreConcat)
        Multiply(matrix, &rotation, matrix);
    else
        Multiply(matrix, matrix, &rotation);
    matrix->flags = flags;
    return matrix;
}

// The combine type is checked before anything is written, so a bad one leaves the matrix as it
// was.
Matrix* MatrixScale(Matrix* matrix, const Vector3* scale, OpCombineType combine) {
    if (!ValidCombine(combine)) return nullptr;
    switch (combine) {
    case CombineReplace:
        MatrixSetIdentity(matrix);
        matrix->right.x = scale->x;
        matrix->up.y = scale->y;
        matrix->at.z = scale->z;
        break;
    // Scaling first stretches each axis row by its own factor and leaves the position alone.
    case CombinePreConcat:
        matrix->right = {matrix->right.x * scale->x, matrix->right.y * scale->x, matrix->right.z * scale->x};
        matrix->up = {matrix->up.x * scale->y, matrix->up.y * scale->y, matrix->up.z * scale->y};
        matrix->at = {matrix->at.x * scale->z, matrix->at.y * scale->z, matrix->at.z * scale->z};
        break;
    // Scaling last acts on the columns, position included: with a scale of (2, 2, 2), a position
    // of (1, 2, 3) becomes (2, 4, 6).
    case CombinePostConcat:
        for (Vector3* row : {&matrix->right, &matrix->up, &matrix->at, &matrix->pos})
            *row = {row->x * scale->x, row->y * scale->y, row->z * scale->z};
        break;
    }
    // Also undoes the flags MatrixSetIdentity has just set in the replace case. They are dropped
    // even for a scale of (1, 1, 1); MatrixOptimize can restore them.
    matrix->flags &= ~static_cast<u32>(MatrixFlagIdentity | MatrixFlagOrthonormal);
    return matrix;
}

Matrix* MatrixTranslate(Matrix* matrix, const Vector3* translation, OpCombineType combine) {
    if (!ValidCombine(combine)) return nullptr;
    const Vector3& t = *translation;
    switch (combine) {
    case CombineReplace:
        MatrixSetIdentity(matrix);
        matrix->pos = t;
        // The identity flag is left out, or products would skip the translation.
        matrix->flags = MatrixFlagOrthonormal;
        return matrix;
    case CombinePreConcat: {
        // Applied first, the translation is measured along the matrix's own axes. With right = (0,
        // 1, 0), moving by (5, 0, 0) adds (0, 5, 0) to the position.
        const Vector3 moved = RowTimes(t, matrix);
        matrix->pos = {matrix->pos.x + moved.x, matrix->pos.y + moved.y, matrix->pos.z + moved.z};
        break;
    }
    case CombinePostConcat:
        matrix->pos = {matrix->pos.x + t.x, matrix->pos.y + t.y, matrix->pos.z + t.z};
        break;
    }
    // The axis rows are untouched, so the normal and orthogonal flags still hold.
    matrix->flags &= ~static_cast<u32>(MatrixFlagIdentity);
    return matrix;
}

Matrix* MatrixInvert(Matrix* out, const Matrix* in) {
    if (IsIdentity(in)) {
        *out = *in;
        return out;
    }
    // Built in a local, so that out may be in and stays unchanged when the matrix is singular.
    Matrix inverse;
    MatrixSetIdentity(&inverse);
    // The inverse of orthonormal rows is their transpose. A stale flag here would give a wrong
    // inverse without an error.
    if ((in->flags & MatrixFlagOrthonormal) == MatrixFlagOrthonormal) {
        inverse.right = {in->right.x, in->up.x, in->at.x};
        inverse.up = {in->right.y, in->up.y, in->at.y};
        inverse.at = {in->right.z, in->up.z, in->at.z};
        inverse.flags = MatrixFlagOrthonormal;
    } else {
        // Rows of the inverse are the columns of the cofactor matrix.
        const Vector3 upAt = Cross(in->up, in->at);
        const Vector3 atRight = Cross(in->at, in->right);
        const Vector3 rightUp = Cross(in->right, in->up);
        const f32 det = Dot(in->right, upAt);
        const f32 scale = std::sqrt(Dot(in->right, in->right)) * std::sqrt(Dot(in->up, in->up)) *
                          std::sqrt(Dot(in->at, in->at));
        // The determinant is weighed against the row lengths, so a small uniform scale is not
        // mistaken for singularity: 0.001 on each axis gives about 1e-9 for both, a ratio of 1.
        // The negated test also catches a zero row (0 > 0 is false) and NaN.
        if (!(std::fabs(det) > SingularRatio * scale)) {
            ErrorReport(CoreModuleId, ErrSingularMatrix);
            return nullptr;
        }
        const f32 invDet = 1.0f / det;
        inverse.right = {upAt.x * invDet, atRight.x * invDet, rightUp.x * invDet};
        inverse.up = {upAt.y * invDet, atRight.y * invDet, rightUp.y * invDet};
        inverse.at = {upAt.z * invDet, atRight.z * invDet, rightUp.z * invDet};
        inverse.flags = 0;
    }
    // From p = q M + pos follows q = p M^-1 - pos M^-1, so the new position is the old one taken
    // through the inverted rows and negated. The inverse's own position is still zero and takes no
    // part.
    const Vector3 pos = RowTimes(in->pos, &inverse);
    inverse.pos = {-pos.x, -pos.y, -pos.z};
    *out = inverse;
    return out;
}

// Measures the rows and replaces the normal, orthogonal and identity flags, leaving other bits and
// the elements alone.
Matrix* MatrixOptimize(Matrix* matrix, const MatrixTolerance* tolerance) {
    if (!tolerance) tolerance = matrixModuleOpenCount > 0 ? &Globals()->tolerance : &defaultTolerance;
    const MatrixTolerance& tol = *tolerance;
    f32 normalError = 0.0f;
    for (const Vector3* row : {&matrix->right, &matrix->up, &matrix->at}) {
        // The error is in squared length. At a tolerance of 0.01, a single row of length 1.04
        // passes (0.0816 squared is about 0.0067) and one of 1.05 fails (0.1025 squared is about
        // 0.0105).
        const f32 error = Dot(*row, *row) - 1.0f;
        normalError += error * error;
    }
    const f32 atUp = Dot(matrix->at, matrix->up);
    const f32 atRight = Dot(matrix->at, matrix->right);
    const f32 upRight = Dot(matrix->up, matrix->right);
    const f32 orthogonalError = atUp * atUp + atRight * atRight + upRight * upRight;

    u32 flags = matrix->flags & ~static_cast<u32>(MatrixFlagIdentity | MatrixFlagOrthonormal);
    if (normalError <= tol.normal) flags |= MatrixFlagNormal;
    if (orthogonalError <= tol.orthogonal) flags |= MatrixFlagOrthogonal;
    if ((flags & MatrixFlagOrthonormal) == MatrixFlagOrthonormal) {
        const Vector3 right = Sub(matrix->right, {1.0f, 0.0f, 0.0f});
        const Vector3 up = Sub(matrix->up, {0.0f, 1.0f, 0.0f});
        const Vector3 at = Sub(matrix->at, {0.0f, 0.0f, 1.0f});
        const f32 identityError =
            Dot(right, right) + Dot(up, up) + Dot(at, at) + Dot(matrix->pos, matrix->pos);
        // At a tolerance of 0.01, unit axes with a position of (0.05, 0, 0) give 0.0025 and count
        // as identity, and products then ignore that offset. An offset of 0.2 gives 0.04 and does
        // not.
        if (identityError <= tol.identity) flags |= MatrixFlagIdentity;
    }
    matrix->flags = flags;
    return matrix;
}

void* MatrixModuleOpen(void* instance, i32 offset, i32 /*size*/) {
    // Must come first, because Globals() finds the module's data through this offset.
    matrixModuleOffset = offset;
    MatrixGlobals* globals = Globals();
    globals->matrixFreeList = FreeListCreateAndPreallocate(static_cast<i32>(sizeof(Matrix)), MatricesPerBlock,
                                                           MatrixAlignment, 1, &matrixFreeListDescriptor);
    if (!globals->matrixFreeList) return nullptr;
    globals->optimizeMask = MatrixFlagIdentity;
    globals->multiply = MultiplyDefault;
    globals->tolerance = defaultTolerance;
    // Raised only once the globals are filled in, since a positive count sends the helpers to
    // them. A failed open returns earlier and leaves the count alone.
    ++matrixModuleOpenCount;
    return instance;
}

void* MatrixModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) {
    MatrixGlobals* globals = Globals();
    FreeListDestroy(globals->matrixFreeList);
    globals->matrixFreeList = nullptr;
    // At zero, products use MultiplyDefault again and MatrixCreate returns null.
    --matrixModuleOpenCount;
    return instance;
}
