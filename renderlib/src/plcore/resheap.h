#pragma once
// The heap inside the resource arena: blocks aligned to 32 bytes, each with a
// 32-byte header, taken best-fit from a first-free hint onwards, and merged
// with free neighbours when given back.
#include <cstddef>

#include "base/types.h"

struct ResHeap;

struct alignas(32) ResHeapBlock {
    ResHeap* heap;
    ResHeapBlock* next;
    ResHeapBlock* prev;
    u32 size;  // payload bytes, a multiple of 32
    u32 used;
};

struct ResHeap {
    ResHeapBlock* first;
    ResHeapBlock* freeHint;  // no free block lies before it
    std::size_t maxPayload;  // the most one block can ever hold
};

constexpr std::size_t ResHeapAlignment = 32;

// Sets the heap up at the start of memory; null when fewer than 32 bytes of
// payload would remain.
ResHeap* ResHeapInit(void* memory, std::size_t bytes);
// A payload of at least size bytes, or null.
void* ResHeapAlloc(ResHeap* heap, std::size_t size);
void ResHeapFree(void* payload);
