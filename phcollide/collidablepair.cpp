/*
 * Packs two identifiers into an order-dependent key and settles pair order by type, then
 * identifier.
 */
#include "phcollide/collidablepair.h"

#include "phcollide/primitive.h"

namespace {

u64 keyHalf(const Primitive* collidable) { return collidable ? static_cast<u64>(collidable->id) + 1u : 0u; }

}  // namespace

// Identifiers 4 and 6 give (5 << 32) + 7.
i64 CollidablePair::key() const { return static_cast<i64>((keyHalf(first) << 32) + keyHalf(second)); }

CollidablePair orderedPair(Primitive* a, Primitive* b) {
    if (b->typeCode > a->typeCode || (b->typeCode == a->typeCode && b->id > a->id)) return {b, a};
    return {a, b};
}
