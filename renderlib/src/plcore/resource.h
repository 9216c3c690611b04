#pragma once
// The resource arena: instanced data in one fixed memory area. When the arena
// is full, the entries least recently used, by whole frames, are thrown out;
// their owners learn it by their pointer to the entry going null.
#include <cstddef>

#include "base/types.h"
#include "renderlib/src/plcore/linklist.h"

struct ResourceEntry;

using ResourceEntryDestroyCallBack = void (*)(ResourceEntry* entry);

// The header of an entry; the caller's data follows it.
struct ResourceEntry {
    LLLink link;  // in the current-frame or the older list; next is null outside the arena
    std::size_t size;
    void* owner;
    ResourceEntry** ownerRef;  // cleared when the entry goes
    ResourceEntryDestroyCallBack destroyNotify;
};

struct ResHeap;

struct ResourcesGlobals {
    std::size_t arenaSize;
    std::size_t bytesInUse;
    std::size_t bytesEvictedThisFrame;  // thrown out of the current frame's own entries
    ResHeap* arena;                     // the arena memory, starting with its heap; null for none
    LLLink listA;
    LLLink listB;
    LLLink* olderList;
    LLLink* currentList;
};

// Before the module opens the size is kept for the open; afterwards the arena
// is emptied and made again at the new size.
i32 ResourcesSetArenaSize(u32 bytes);

// An entry with size bytes of data, stored in *ownerRef (when given). Older
// entries are thrown out until it fits; null (error 12) when it cannot.
ResourceEntry* ResourceEntryAlloc(void* owner, ResourceEntry** ownerRef, std::size_t size,
                                  ResourceEntryDestroyCallBack destroyNotify);
i32 ResourceEntryFree(ResourceEntry* entry);
// Marks the entry used in this frame.
void ResourcesUseResEntry(ResourceEntry* entry);
i32 ResourcesEmptyArena();
// Entries not used from now on count as older than those used.
void ResourcesNextFrame();

void* ResourcesModuleOpen(void* instance, i32 offset, i32 size);
void* ResourcesModuleClose(void* instance, i32 offset, i32 size);
