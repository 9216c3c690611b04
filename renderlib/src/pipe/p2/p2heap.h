#pragma once
// The pipeline heap: working memory for one pipeline execution, dropped all
// at once by a reset. One super block holds blocks behind 32-byte headers,
// so that data stays 32-byte aligned, between a start and an end sentinel;
// free blocks are listed in a flat array of free entries.
#include <cstddef>

#include "base/types.h"

struct PipelineHeapFreeEntry;

struct PipelineHeapBlockHeader {
    PipelineHeapBlockHeader* prev;
    PipelineHeapBlockHeader* next;
    std::size_t size;  // data bytes behind the header
    PipelineHeapFreeEntry* freeEntry;  // null while in use
};
static_assert(sizeof(PipelineHeapBlockHeader) == 32);

struct PipelineHeapFreeEntry {
    std::size_t size;
    PipelineHeapBlockHeader* block;
};

struct PipelineHeap {
    std::size_t superBlockSize;  // rounded
    void* superBlock;  // the allocation
    PipelineHeapFreeEntry* freeEntries;
    u32 entriesAlloced;
    u32 entriesUsed;
    i32 dirty;  // set by allocations, cleared by a reset
};

PipelineHeap* PipelineHeapCreate(std::size_t size);
void PipelineHeapDestroy(PipelineHeap* heap);
i32 PipelineHeapReset(PipelineHeap* heap);
// 32-byte aligned, or null when no free block is large enough.
// No node of the game's pipelines allocates here; part of the library's interface.
void* PipelineHeapAlloc(PipelineHeap* heap, std::size_t size);
void PipelineHeapFree(PipelineHeap* heap, void* data);
