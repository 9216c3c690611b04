/*
 * Builds the two square root tables from std::sqrt, each in its own function-local static, so
 * asking for one does not fill the other and the returned pointer stays valid.
 */
#include "phbase/math/sqrttables.h"

#include <bit>
#include <cmath>

namespace {

f32 tableInput(int i) {
    const u32 one = std::bit_cast<u32>(1.0f);
    return std::bit_cast<f32>((one & ~(0x3ffu << 14)) | (static_cast<u32>(i) << 14));
}

u32 tableEntry(f32 result) {
    // 1.0 has an all-zero fraction, so masking would give 0; the largest entry stands in for it.
    if (result == 1.0f) return kSqrtTableMask;
    return std::bit_cast<u32>(result) & kSqrtTableMask;
}

struct SqrtTable {
    u32 entries[kSqrtTableSize];
    explicit SqrtTable(bool inverse) {
        for (int i = 0; i < kSqrtTableSize; ++i) {
            const f32 root = std::sqrt(tableInput(i));
            entries[i] = tableEntry(inverse ? 1.0f / root : root);
        }
    }
};

}  // namespace

const u32* SqrtTables::inverseSqrt() {
    static const SqrtTable table(true);
    return table.entries;
}

const u32* SqrtTables::sqrt() {
    static const SqrtTable table(false);
    return table.entries;
}
