#pragma once
// Shared resource lists: loaded resources kept by name hash with reference
// counts. The list never destroys a resource; it tells the caller when the
// last reference went.
#include "base/types.h"

struct BlockPool;
using ResourceCache = BlockPool;  // a pool of ResourceCacheEntry

struct ResourceCacheEntry {
    void* resource;
    u32 references;
    u32 nameHash;  // Hash_String(name, 1, 1)
    u32 kind;      // tells variants of one name apart
};

// Null when memory is short.
ResourceCache* ResCache_Create();
// Releases the list; the resources are not touched.
void ResCache_Destroy(ResourceCache* cache);
// A new entry with one reference; it does not look for an existing one.
void ResCache_Add(ResourceCache* cache, const char* name, void* resource, u32 kind);
// The first entry of the name (and of *kind when kind is not null) gains one
// reference; its resource, or null.
void* ResCache_Find(ResourceCache* cache, const char* name, const u32* kind);
ResourceCacheEntry* ResCache_AddRef(ResourceCache* cache, void* resource);
// Drops one reference. 1 when that was the last (the entry is gone) or when
// the resource is not listed: the caller then destroys it. 0 while held.
u32 ResCache_Release(ResourceCache* cache, void* resource);
// The entry of old points at replacement, its count and name kept.
void ResCache_Replace(ResourceCache* cache, void* old, void* replacement);
