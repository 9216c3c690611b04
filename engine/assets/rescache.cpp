/*
 * Counts the users of each loaded resource so that one copy can serve them all. Entries sit in a
 * block pool and are found through BlockPool_Iterate, by name hash and kind when a resource is
 * requested, or by resource pointer once it is held. Finding and adding references raise the
 * count, and releasing lowers it until the entry leaves the pool.
 */
#include "engine/assets/rescache.h"

#include "engine/core/blockpool.h"
#include "engine/core/hash.h"

namespace {

struct NameQuery {
    u32 hash;
    const u32* kind;
};

// Names are compared by hash alone, so two names with equal hashes count as one when kind is null
// or equal.
u32 MatchesName(void* block, void* arg) {
    const auto* entry = static_cast<const ResourceCacheEntry*>(block);
    const auto* query = static_cast<const NameQuery*>(arg);
    return entry->nameHash == query->hash && (!query->kind || entry->kind == *query->kind);
}

u32 HoldsResource(void* block, void* arg) { return static_cast<ResourceCacheEntry*>(block)->resource == arg; }

// A null cache gives no entry, so ResCache_Release then returns 1 and the caller destroys the
// resource itself.
ResourceCacheEntry* EntryOf(ResourceCache* cache, void* resource) {
    if (!cache) return nullptr;
    return static_cast<ResourceCacheEntry*>(BlockPool_Iterate(cache, HoldsResource, resource));
}

}  // namespace

ResourceCache* ResCache_Create() { return BlockPool_Create(sizeof(ResourceCacheEntry), 4); }

void ResCache_Destroy(ResourceCache* cache) {
    if (cache) BlockPool_Release(cache);
}

void ResCache_Add(ResourceCache* cache, const char* name, void* resource, u32 kind) {
    if (!cache) return;
    auto* entry = static_cast<ResourceCacheEntry*>(BlockPool_Alloc(cache));
    if (!entry) return;  // not listed: a later release reports the last reference
    entry->resource = resource;
    entry->references = 1;
    entry->nameHash = Hash_String(name, 1, 1);
    entry->kind = kind;
}

void* ResCache_Find(ResourceCache* cache, const char* name, const u32* kind) {
    if (!cache) return nullptr;
    NameQuery query{Hash_String(name, 1, 1), kind};
    auto* entry = static_cast<ResourceCacheEntry*>(BlockPool_Iterate(cache, MatchesName, &query));
    if (!entry) return nullptr;
    ++entry->references;
    return entry->resource;
}

ResourceCacheEntry* ResCache_AddRef(ResourceCache* cache, void* resource) {
    ResourceCacheEntry* entry = EntryOf(cache, resource);
    if (entry) ++entry->references;
    return entry;
}

u32 ResCache_Release(ResourceCache* cache, void* resource) {
    ResourceCacheEntry* entry = EntryOf(cache, resource);
    if (!entry) return 1;
    // After one add and one find the count is 2: the first release returns 0, the second frees the
    // entry and returns 1.
    if (--entry->references > 0) return 0;
    BlockPool_Free(cache, entry);
    return 1;
}

void ResCache_Replace(ResourceCache* cache, void* old, void* replacement) {
    if (old == replacement) return;
    if (ResourceCacheEntry* entry = EntryOf(cache, old)) entry->resource = replacement;
}
