/*
 * Hands out blocks from one piece of memory that the caller supplies. Free and used blocks sit
 * together in a single list in address order, each header directly before its payload, so a
 * payload pointer leads back to its header and heap. Allocation searches that list from the hint
 * and splits off what it does not need; freeing merges, so that two free blocks do not stay side
 * by side.
 */
#include "renderlib/src/plcore/resheap.h"

#include <cstdint>

namespace {

// A payload starts one header after its block, so it is aligned only while the header fills
// exactly one alignment unit.
static_assert(sizeof(ResHeapBlock) == ResHeapAlignment);

// A block with more than this to spare is split.
constexpr std::size_t SplitThreshold = 64;

std::uintptr_t RoundUp(std::uintptr_t value) { return (value + ResHeapAlignment - 1) & ~(ResHeapAlignment - 1); }

std::uintptr_t RoundDown(std::uintptr_t value) { return value & ~(ResHeapAlignment - 1); }

void Unlink(ResHeapBlock* block) {
    if (block->prev) block->prev->next = block->next;
    if (block->next) block->next->prev = block->prev;
}

// The free block next absorbs into block, which it follows.
void Absorb(ResHeap* heap, ResHeapBlock* block, ResHeapBlock* next) {
    block->size += next->size + static_cast<u32>(sizeof(ResHeapBlock));
    Unlink(next);
    if (heap->freeHint == next) heap->freeHint = block;
}

// Carves a free block off the end of block, which keeps size bytes.
void Split(ResHeap* heap, ResHeapBlock* block, u32 size) {
    auto* rest = reinterpret_cast<ResHeapBlock*>(reinterpret_cast<u8*>(block + 1) + size);
    ResHeapBlock* following = block->next;
    rest->heap = heap;
    rest->used = 0;
    rest->prev = block;
    if (following && !following->used) {
        // The new header takes 32 bytes and the swallowed one gives 32 back, so neither shows in
        // the sum: 256 split at 64 before a free 96 leaves 288.
        rest->size = block->size - size + following->size;
        rest->next = following->next;
    } else {
        rest->size = block->size - size - static_cast<u32>(sizeof(ResHeapBlock));
        rest->next = following;
    }
    if (rest->next) rest->next->prev = rest;
    block->next = rest;
    block->size = size;
}

}  // namespace

ResHeap* ResHeapInit(void* memory, std::size_t bytes) {
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t first = RoundUp(start + sizeof(ResHeap));
    const std::uintptr_t end = RoundDown(start + bytes);
    if (end < first + 2 * ResHeapAlignment) return nullptr;
    auto* heap = static_cast<ResHeap*>(memory);
    auto* block = reinterpret_cast<ResHeapBlock*>(first);
    block->heap = heap;
    block->next = nullptr;
    block->prev = nullptr;
    block->size = static_cast<u32>(end - first - sizeof(ResHeapBlock));
    block->used = 0;
    heap->first = block;
    heap->freeHint = block;
    heap->maxPayload = block->size;
    return heap;
}

void* ResHeapAlloc(ResHeap* heap, std::size_t size) {
    if (size > heap->maxPayload) return nullptr;
    // The test above comes first so that rounding cannot overflow; maxPayload is itself a multiple
    // of 32, so the rounded size still lies within it.
    const u32 wanted = static_cast<u32>(RoundUp(size));
    ResHeapBlock* best = nullptr;
    for (ResHeapBlock* block = heap->freeHint; block; block = block->next)
        if (!block->used && block->size >= wanted && (!best || block->size < best->size)) best = block;
    if (!best) return nullptr;
    // Sizes step by 32, so 64 spare bytes stay with the block, while 96 spare become a header and
    // a 64-byte free block.
    if (best->size - wanted > SplitThreshold) Split(heap, best, wanted);
    best->used = 1;
    if (best == heap->freeHint) {
        ResHeapBlock* next = best->next;
        while (next && next->used) next = next->next;
        heap->freeHint = next;
    }
    return best + 1;
}

void ResHeapFree(void* payload) {
    ResHeapBlock* block = static_cast<ResHeapBlock*>(payload) - 1;
    ResHeap* heap = block->heap;
    block->used = 0;
    // Keeps the hint at the lowest free block; a hint beyond block would hide it from the search.
    if (!heap->freeHint || heap->freeHint > block) heap->freeHint = block;
    if (block->prev && !block->prev->used) {
        ResHeapBlock* prev = block->prev;
        Absorb(heap, prev, block);
        block = prev;
    }
    if (block->next && !block->next->used) Absorb(heap, block, block->next);
}
