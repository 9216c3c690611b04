/*
 * Computes square roots from two lookup tables and builds vector lengths, normalizing and matrix
 * transforms on top. The tables and the two replaceable transform routines live in the module's
 * globals, found through the offset recorded when the module opens. While the open count is zero,
 * the functions fall back on the C library and the default transforms. Table results are
 * approximate, since an argument is first rounded to the nearest table step.
 */
#include "renderlib/src/plcore/vector.h"

#include <bit>
#include <cmath>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/matrix.h"

namespace {

i32 vectorModuleOffset = -1;
i32 vectorModuleOpenCount = 0;

VectorGlobals* Globals() { return EngineModuleGlobals<VectorGlobals>(vectorModuleOffset); }

// The tables hold the square root (and its reciprocal) of the 4096 mantissa
// steps of [1, 4) with the exponent taken out; a lookup adds the halved
// exponent of the argument back.
void BuildTables(u32* sqrtTable, u32* invSqrtTable) {
    u32 bits = std::bit_cast<u32>(1.0f);
    // A step of 4096 in the bits is one unit of the top 11 mantissa bits, so 2048 steps cover [1,
    // 2). That range has an odd biased exponent (127), which puts it in the upper half of the
    // table.
    for (i32 i = 0; i < SqrtTableEntries / 2; ++i, bits += 4096) {
        const f32 x = std::bit_cast<f32>(bits);
        // The constant is what ScalarSqrt adds back for this range. For 1.0 the entry is
        // 0x3F800000 - 0x1FC00000, and adding 0x1FC00000 restores 1.0.
        sqrtTable[2048 + i] = std::bit_cast<u32>(std::sqrt(x)) - 0x1FC00000u;
        invSqrtTable[2048 + i] = std::bit_cast<u32>(1.0f / std::sqrt(x)) - 0x20000000u;
    }
    // bits runs on from the first loop and now stands at 2.0, so this half covers [2, 4), whose
    // biased exponent is even.
    for (i32 i = 0; i < SqrtTableEntries / 2; ++i, bits += 4096) {
        const f32 x = std::bit_cast<f32>(bits);
        sqrtTable[i] = std::bit_cast<u32>(std::sqrt(x)) - 0x20000000u;
        invSqrtTable[i] = std::bit_cast<u32>(1.0f / std::sqrt(x)) - 0x1FC00000u;
    }
}

u32 TableIndex(u32 rounded) { return (rounded >> 12) & 0xFFFu; }

Vector3* TransformPointsDefault(Vector3* out, const Vector3* in, i32 count, const Matrix* m) {
    for (i32 i = 0; i < count; ++i) {
        // The copy is needed when out and in are the same array, since x is overwritten before y
        // and z are computed.
        const Vector3 p = in[i];
        out[i].x = p.x * m->right.x + p.y * m->up.x + p.z * m->at.x + m->pos.x;
        out[i].y = p.x * m->right.y + p.y * m->up.y + p.z * m->at.y + m->pos.y;
        out[i].z = p.x * m->right.z + p.y * m->up.z + p.z * m->at.z + m->pos.z;
    }
    return out;
}

Vector3* TransformVectorsDefault(Vector3* out, const Vector3* in, i32 count, const Matrix* m) {
    for (i32 i = 0; i < count; ++i) {
        const Vector3 v = in[i];
        out[i].x = v.x * m->right.x + v.y * m->up.x + v.z * m->at.x;
        out[i].y = v.x * m->right.y + v.y * m->up.y + v.z * m->at.y;
        out[i].z = v.x * m->right.z + v.y * m->up.z + v.z * m->at.z;
    }
    return out;
}

}  // namespace

f32 ScalarSqrt(f32 value) {
    // Zero needs its own case: its bits would pick entry 0 and give a tiny nonzero number.
    if (value == 0.0f) return 0.0f;
    // Outside the started engine there are no tables.
    if (vectorModuleOpenCount == 0) return std::sqrt(value);
    // Adding half a table step rounds to the nearest entry. A carry out of the mantissa moves into
    // the exponent, so a value just under 2 correctly uses the entry for 2.
    const u32 rounded = std::bit_cast<u32>(value) + 2048;
    // Shifting right by one halves the exponent. For 4.0 (0x40800000) the masked half is
    // 0x20400000; with entry 2048, 0x1FC00000, the sum is 0x40000000, which is 2.0.
    return std::bit_cast<f32>(Globals()->sqrtTable[TableIndex(rounded)] + ((rounded >> 1) & 0x3FC00000u));
}

f32 ScalarInvSqrt(f32 value) {
    if (value == 0.0f) return 0.0f;
    if (vectorModuleOpenCount == 0) return 1.0f / std::sqrt(value);
    const u32 rounded = std::bit_cast<u32>(value) + 2048;
    // Inverting the bits negates the exponent before it is halved. For 4.0 this adds 0x1F800000 to
    // the entry 0x1F800000 and gives 0x3F000000, which is 0.5.
    return std::bit_cast<f32>(Globals()->invSqrtTable[TableIndex(rounded)] + ((~rounded >> 1) & 0x3FC00000u));
}

f32 VectorLength(const Vector3* vector) {
    return ScalarSqrt(vector->x * vector->x + vector->y * vector->y + vector->z * vector->z);
}

f32 VectorLength2d(const Vector2* vector) { return ScalarSqrt(vector->x * vector->x + vector->y * vector->y); }

f32 VectorNormalize(Vector3* out, const Vector3* in) {
    const f32 length = VectorLength(in);
    // Written as a negation so that a NaN length also takes the error path.
    if (!(length > 0.0f)) {
        ErrorReport(CoreModuleId, ErrZeroVector);
        *out = Vector3{0.0f, 0.0f, 0.0f};
        return 0.0f;
    }
    // For (3, 0, 4) the length is 5 and the result about (0.6, 0, 0.8). The new vector is built
    // whole before it is stored, so out may be in.
    const f32 scale = 1.0f / length;
    *out = Vector3{in->x * scale, in->y * scale, in->z * scale};
    return length;
}

Vector3* VectorTransformPoints(Vector3* out, const Vector3* in, i32 count, const Matrix* matrix) {
    if (vectorModuleOpenCount == 0) return TransformPointsDefault(out, in, count, matrix);
    return Globals()->transformPoints(out, in, count, matrix);
}

Vector3* VectorTransformVectors(Vector3* out, const Vector3* in, i32 count, const Matrix* matrix) {
    if (vectorModuleOpenCount == 0) return TransformVectorsDefault(out, in, count, matrix);
    return Globals()->transformVectors(out, in, count, matrix);
}

i32 VectorSetTransformFunctions(VectorTransformFunction points, VectorTransformFunction vectors) {
    if (vectorModuleOpenCount == 0) return 0;
    VectorGlobals* globals = Globals();
    globals->transformPoints = points ? points : TransformPointsDefault;
    globals->transformVectors = vectors ? vectors : TransformVectorsDefault;
    return 1;
}

void* VectorModuleOpen(void* instance, i32 offset, i32 /*size*/) {
    // The offset must be set first, because Globals() reads it.
    vectorModuleOffset = offset;
    VectorGlobals* globals = Globals();
    const std::size_t bytes = sizeof(u32) * SqrtTableEntries;
    globals->sqrtTable = static_cast<u32*>(engineInstance->memoryFuncs.alloc(bytes));
    globals->invSqrtTable = globals->sqrtTable ? static_cast<u32*>(engineInstance->memoryFuncs.alloc(bytes)) : nullptr;
    // One test covers both allocations, as the second is not tried when the first fails.
    if (!globals->invSqrtTable) {
        engineInstance->memoryFuncs.free(globals->sqrtTable);
        globals->sqrtTable = nullptr;
        ErrorReport(CoreModuleId, ErrOutOfMemory, bytes);
        return nullptr;
    }
    BuildTables(globals->sqrtTable, globals->invSqrtTable);
    globals->transformPoints = TransformPointsDefault;
    globals->transformVectors = TransformVectorsDefault;
    // Counted only once tables and routines are in place; after a failed open the functions keep
    // to their fallbacks.
    ++vectorModuleOpenCount;
    return instance;
}

void* VectorModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) {
    VectorGlobals* globals = Globals();
    engineInstance->memoryFuncs.free(globals->invSqrtTable);
    engineInstance->memoryFuncs.free(globals->sqrtTable);
    globals->sqrtTable = nullptr;
    globals->invSqrtTable = nullptr;
    --vectorModuleOpenCount;
    return instance;
}
