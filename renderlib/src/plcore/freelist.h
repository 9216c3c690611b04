#pragma once
// Free lists: pools of fixed-size entries carved from blocks, one used bit per
// entry. Every rendering object comes from one. The module also owns the
// engine's memory-function slots.
#include <cstddef>

#include "base/types.h"
#include "renderlib/src/plcore/linklist.h"

struct MemoryFunctions {
    void* (*alloc)(std::size_t size);
    void (*free)(void* memory);
    void* (*realloc)(void* memory, std::size_t size);
    void* (*calloc)(std::size_t count, std::size_t size);
};

enum : i32 {
    FreeListFlagStatic = 0x1,        // descriptor not freed with the list
    FreeListFlagReleaseEmpty = 0x2,  // a free that empties a block releases it
};

struct FreeList {
    i32 entrySize;        // rounded up to the alignment
    i32 entriesPerBlock;
    i32 heapSize;         // used-bitmap bytes per block
    i32 alignment;
    LLLink blockList;
    i32 flags;
    LLLink lists;         // link in the list of all free lists
};

// Creation parameters a module keeps beside its object registry; the module's
// set-parameters operation changes them before it opens.
struct FreeListCreateParams {
    i32 entriesPerBlock;
    i32 blocksToPreallocate;
};

FreeList* FreeListCreateAndPreallocate(i32 entrySize, i32 entriesPerBlock, i32 alignment,
                                       i32 numBlocksToPreallocate, FreeList* staticDescriptor);
// The game does not call it; part of the library's interface.
FreeList* FreeListCreateWithDescriptor(i32 entrySize, i32 entriesPerBlock, i32 alignment,
                                       i32 numBlocksToPreallocate, FreeList* staticDescriptor);
FreeList* FreeListCreate(i32 entrySize, i32 entriesPerBlock, i32 alignment);
FreeList* FreeListCreateFromParams(i32 entrySize, i32 alignment, const FreeListCreateParams* params,
                                   FreeList* staticDescriptor);
i32 FreeListDestroy(FreeList* freeList);

void* FreeListAlloc(FreeList* freeList);
// Null when the entry is not a used entry of the list.
FreeList* FreeListFree(FreeList* freeList, void* entry);
void* FreeListAllocPlain(FreeList* freeList);
FreeList* FreeListFreePlain(FreeList* freeList, void* entry);

// Releases empty blocks (the last block is kept); entry size x blocks released.
i64 FreeListPurge(FreeList* freeList);
i64 FreeListPurgeAll();

using FreeListEntryCallBack = void (*)(void* entry, void* data);
// Calls back for every used entry; the callback may free the entry.
FreeList* FreeListForAllUsed(FreeList* freeList, FreeListEntryCallBack callBack, void* data);

void FreeListSetPreallocation(i32 flag);

i32 FreeListModuleOpen(const MemoryFunctions* memoryFunctions);
void FreeListModuleClose();
