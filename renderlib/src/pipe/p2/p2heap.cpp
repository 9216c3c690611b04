/*
 * Hands out 32-byte aligned blocks from one fixed-size allocation by first fit, splitting free
 * blocks on allocation and merging them with free neighbours on release. Headers link the blocks
 * in address order, while a free block and its entry in the free array point at each other. That
 * array can move when it grows and is compacted on removal, so a change to an entry must be
 * mirrored in its block's header. Creation and reset share one layout step, which lets a reset
 * drop all blocks without replacing the super block.
 */
#include "renderlib/src/pipe/p2/p2heap.h"

#include <cstdint>
#include <cstring>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"

namespace {

constexpr std::size_t HeaderSize = sizeof(PipelineHeapBlockHeader);
constexpr std::size_t MinimumSize = 1024;
constexpr std::size_t SuperBlockAlignment = 128;
constexpr u32 FreeEntriesGrowth = 8;

// Rounds up to the next multiple of 128, for example 0x1010 to 0x1080. PipelineHeapCreate
// allocates 127 spare bytes so that the rounded range still fits.
u8* SuperBlockStart(const PipelineHeap* heap) {
    const auto raw = reinterpret_cast<std::uintptr_t>(heap->superBlock);
    return reinterpret_cast<u8*>((raw + SuperBlockAlignment - 1) & ~(SuperBlockAlignment - 1));
}

u8* BlockData(PipelineHeapBlockHeader* block) { return reinterpret_cast<u8*>(block) + HeaderSize; }

// The caller must fill in both fields of the returned entry, since a later growth follows the
// block pointer of each used entry. When growth fails, the heap's own fields are left unchanged.
PipelineHeapFreeEntry* NewFreeEntry(PipelineHeap* heap) {
    if (heap->entriesUsed == heap->entriesAlloced) {
        const u32 capacity = heap->entriesAlloced + FreeEntriesGrowth;
        const std::size_t bytes = capacity * sizeof(PipelineHeapFreeEntry);
        auto* entries = static_cast<PipelineHeapFreeEntry*>(engineInstance->memoryFuncs.realloc(heap->freeEntries, bytes));
        if (!entries) {
            ErrorReport(CoreModuleId, ErrOutOfMemory, bytes);
            return nullptr;
        }
        // The blocks point at their entries, which have moved.
        for (u32 i = 0; i < heap->entriesUsed; ++i) entries[i].block->freeEntry = &entries[i];
        heap->freeEntries = entries;
        heap->entriesAlloced = capacity;
    }
    return &heap->freeEntries[heap->entriesUsed++];
}

// The last entry takes the removed one's place.
void RemoveFreeEntry(PipelineHeap* heap, PipelineHeapFreeEntry* entry) {
    // Filling the gap keeps the used entries contiguous, but it moves the last one. A pointer to
    // an entry held across this call may be stale and has to be read again from its block.
    PipelineHeapFreeEntry* last = &heap->freeEntries[heap->entriesUsed - 1];
    if (entry != last) {
        *entry = *last;
        entry->block->freeEntry = entry;
    }
    --heap->entriesUsed;
}

// Lays the super block out afresh: start sentinel, one free block, end
// sentinel.
i32 AddSuperBlock(PipelineHeap* heap) {
    // Taken before any header is written, so that a failure leaves the super block's contents
    // alone.
    PipelineHeapFreeEntry* entry = NewFreeEntry(heap);
    if (!entry) return 0;
    u8* start = SuperBlockStart(heap);
    auto* first = reinterpret_cast<PipelineHeapBlockHeader*>(start);
    auto* last = reinterpret_cast<PipelineHeapBlockHeader*>(start + heap->superBlockSize - HeaderSize);
    auto* block = reinterpret_cast<PipelineHeapBlockHeader*>(start + HeaderSize);
    // Zeroed sentinels have no free entry and so look in use, which stops merging at both ends
    // without bounds checks. Three headers are lost to the layout: a super block of 1024 bytes
    // starts with 928 free.
    std::memset(first, 0, HeaderSize);
    std::memcpy(last, first, HeaderSize);
    first->next = block;
    last->prev = block;
    block->prev = first;
    block->next = last;
    block->size = static_cast<std::size_t>(reinterpret_cast<u8*>(last) - BlockData(block));
    block->freeEntry = entry;
    entry->size = block->size;
    entry->block = block;
    return 1;
}

}  // namespace

PipelineHeap* PipelineHeapCreate(std::size_t size) {
    if (size < MinimumSize) size = MinimumSize;
    size = (size + HeaderSize - 1) & ~(HeaderSize - 1);

    auto* heap = static_cast<PipelineHeap*>(engineInstance->memoryFuncs.alloc(sizeof(PipelineHeap)));
    if (!heap) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, sizeof(PipelineHeap));
        return nullptr;
    }
    const std::size_t bytes = size + SuperBlockAlignment - 1;
    void* superBlock = engineInstance->memoryFuncs.alloc(bytes);
    if (!superBlock) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, bytes);
        engineInstance->memoryFuncs.free(heap);
        return nullptr;
    }
    *heap = PipelineHeap{size, superBlock, nullptr, 0, 0, 1};
    if (!AddSuperBlock(heap)) {
        engineInstance->memoryFuncs.free(superBlock);
        engineInstance->memoryFuncs.free(heap);
        return nullptr;
    }
    heap->dirty = 0;
    return heap;
}

void PipelineHeapDestroy(PipelineHeap* heap) {
    if (!heap) return;
    engineInstance->memoryFuncs.free(heap->freeEntries);
    engineInstance->memoryFuncs.free(heap->superBlock);
    engineInstance->memoryFuncs.free(heap);
}

i32 PipelineHeapReset(PipelineHeap* heap) {
    heap->entriesUsed = 0;
    if (!AddSuperBlock(heap)) return 0;
    heap->dirty = 0;
    return 1;
}

void* PipelineHeapAlloc(PipelineHeap* heap, std::size_t size) {
    // Sizes are multiples of the header size, which keeps the following header and its data
    // aligned: 100 becomes 128, and 0 becomes 32.
    size = size == 0 ? HeaderSize : (size + HeaderSize - 1) & ~(HeaderSize - 1);
    for (u32 i = 0; i < heap->entriesUsed; ++i) {
        PipelineHeapFreeEntry* entry = &heap->freeEntries[i];
        if (entry->size < size) continue;
        PipelineHeapBlockHeader* block = entry->block;
        // A split needs room for a header and at least 32 data bytes. Taking 128 from 928 leaves
        // 768 after the new header; a smaller surplus stays with the block, whose size then
        // exceeds the request.
        if (entry->size >= size + 2 * HeaderSize) {
            // The rest stays free under the same entry.
            auto* rest = reinterpret_cast<PipelineHeapBlockHeader*>(BlockData(block) + size);
            rest->prev = block;
            rest->next = block->next;
            rest->size = entry->size - size - HeaderSize;
            rest->freeEntry = entry;
            block->next->prev = rest;
            block->next = rest;
            block->size = size;
            entry->size = rest->size;
            entry->block = rest;
        } else {
            RemoveFreeEntry(heap, entry);
        }
        block->freeEntry = nullptr;
        heap->dirty = 1;
        return BlockData(block);
    }
    return nullptr;
}

void PipelineHeapFree(PipelineHeap* heap, void* data) {
    if (!data) return;
    auto* block = reinterpret_cast<PipelineHeapBlockHeader*>(static_cast<u8*>(data) - HeaderSize);
    if (block->freeEntry) return;  // already free
    PipelineHeapBlockHeader* prev = block->prev;
    PipelineHeapBlockHeader* next = block->next;
    const bool prevFree = prev->freeEntry != nullptr;
    const bool nextFree = next->freeEntry != nullptr;

    if (!prevFree && !nextFree) {
        PipelineHeapFreeEntry* entry = NewFreeEntry(heap);
        if (!entry) return;  // the block stays in use until the next reset
        entry->size = block->size;
        entry->block = block;
        block->freeEntry = entry;
    } else if (!prevFree) {
        // The block absorbs the free one behind it, header included, and takes over its entry, so
        // no new entry is needed and this case cannot fail.
        PipelineHeapFreeEntry* entry = next->freeEntry;
        block->size += next->size + HeaderSize;
        block->next = next->next;
        next->next->prev = block;
        block->freeEntry = entry;
        entry->block = block;
        entry->size = block->size;
    } else if (!nextFree) {
        prev->size += block->size + HeaderSize;
        prev->next = next;
        next->prev = prev;
        prev->freeEntry->size = prev->size;
    } else {
        prev->size += block->size + next->size + 2 * HeaderSize;
        // The removal may move the entry of prev, so prev->freeEntry is read only afterwards.
        RemoveFreeEntry(heap, next->freeEntry);
        prev->next = next->next;
        next->next->prev = prev;
        prev->freeEntry->size = prev->size;
    }
}
