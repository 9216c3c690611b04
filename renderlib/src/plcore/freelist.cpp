/*
 * Hands out fixed-size entries from larger blocks, with one bitmap bit per entry recording its
 * use. Each list chains its blocks and is itself chained in allFreeLists, which purging and module
 * close walk. FreeListModuleOpen has to come first: it installs the memory functions and sets up
 * the pool that supplies descriptors for later lists. Allocation adds a block when the present
 * ones are full, and freeing gives back a block that became empty unless it is the list's only
 * one.
 */
#include "renderlib/src/plcore/freelist.h"

#include <cstdlib>
#include <cstring>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"

namespace {

// A block: this header, the used bitmap, then the entries at the list's
// alignment. Bit 7 of bitmap byte 0 is entry 0.
struct FreeListBlock {
    LLLink link;
};

// A ring that points at itself is empty.
LLLink allFreeLists = {&allFreeLists, &allFreeLists};
bool moduleOpen = false;
bool preallocate = true;
// The pool cannot supply its own descriptor, so that one lives here.
FreeList descriptorPoolDescriptor;
FreeList* descriptorPool = nullptr;

constexpr i32 DescriptorsPerBlock = 16;

FreeListBlock* BlockFromLink(LLLink* link) { return LLLinkGetData<FreeListBlock>(link, offsetof(FreeListBlock, link)); }

FreeList* ListFromLink(LLLink* link) { return LLLinkGetData<FreeList>(link, offsetof(FreeList, lists)); }

u8* BlockBitmap(FreeListBlock* block) { return reinterpret_cast<u8*>(block + 1); }

// Rounds the end of the bitmap up to the alignment. With alignment 16 and a bitmap ending at
// 0x1009, entries start at 0x1010. The padding depends on where the block was allocated, so it is
// worked out per block.
u8* BlockFirstEntry(const FreeList* freeList, FreeListBlock* block) {
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(BlockBitmap(block) + freeList->heapSize);
    const std::uintptr_t alignment = static_cast<std::uintptr_t>(freeList->alignment);
    const std::uintptr_t aligned = (start + alignment - 1) / alignment * alignment;
    return BlockBitmap(block) + freeList->heapSize + (aligned - start);
}

// Reserves alignment - 1 bytes for the worst padding BlockFirstEntry can add. With a 16-byte
// header, 8 bitmap bytes, alignment 8 and 64 entries of 24 bytes, that is 16 + 8 + 7 + 1536 =
// 1567.
std::size_t BlockBytes(const FreeList* freeList) {
    return sizeof(FreeListBlock) + static_cast<std::size_t>(freeList->heapSize) +
           static_cast<std::size_t>(freeList->alignment) - 1 +
           static_cast<std::size_t>(freeList->entriesPerBlock) * static_cast<std::size_t>(freeList->entrySize);
}

FreeListBlock* BlockCreate(FreeList* freeList) {
    const std::size_t bytes = BlockBytes(freeList);
    auto* block = static_cast<FreeListBlock*>(engineInstance->memoryFuncs.alloc(bytes));
    if (!block) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, bytes);
        return nullptr;
    }
    // Only the bitmap is cleared; entries hold arbitrary bytes until their user fills them.
    std::memset(BlockBitmap(block), 0, static_cast<std::size_t>(freeList->heapSize));
    // Goes to the front of the list, so the next allocation looks at the new block first.
    LLLinkAddAfter(&block->link, &freeList->blockList);
    return block;
}

void BlockDestroy(FreeListBlock* block) {
    LLLinkRemove(&block->link);
    engineInstance->memoryFuncs.free(block);
}

// Whole bytes can be compared because bits beyond the last entry are never set.
bool BlockIsEmpty(const FreeList* freeList, FreeListBlock* block) {
    const u8* bitmap = BlockBitmap(block);
    for (i32 i = 0; i < freeList->heapSize; ++i)
        if (bitmap[i] != 0) return false;
    return true;
}

// In a ring with a single block, both neighbours of that block are the list head.
bool BlockIsOnly(const FreeList* freeList, const FreeListBlock* block) {
    return block->link.next == &freeList->blockList && block->link.prev == &freeList->blockList;
}

void DestroyBlocks(FreeList* freeList) {
    while (!LLLinkIsEmpty(&freeList->blockList)) BlockDestroy(BlockFromLink(freeList->blockList.next));
}

void DescriptorRelease(FreeList* freeList) {
    if (freeList->flags & FreeListFlagStatic) return;
    // FreeListFree returns null when the descriptor is not from the pool, as when it was made
    // while no pool existed; it then goes back to the general allocator.
    if (descriptorPool && FreeListFree(descriptorPool, freeList)) return;
    engineInstance->memoryFuncs.free(freeList);
}

// Index of the first clear bit among the block's entries, or -1.
i32 BlockFindFreeEntry(const FreeList* freeList, FreeListBlock* block) {
    const u8* bitmap = BlockBitmap(block);
    for (i32 byte = 0; byte < freeList->heapSize; ++byte) {
        if (bitmap[byte] == 0xFF) continue;
        // The last byte may be only partly used. With 10 entries, byte 1 has 2 remaining, so only
        // its first two bits are tested and an index past the last entry is never returned.
        const i32 remaining = freeList->entriesPerBlock - byte * 8;
        const i32 bits = remaining < 8 ? remaining : 8;
        for (i32 bit = 0; bit < bits; ++bit)
            if (!(bitmap[byte] & (0x80 >> bit))) return byte * 8 + bit;
    }
    return -1;
}

}  // namespace

FreeList* FreeListCreateAndPreallocate(i32 entrySize, i32 entriesPerBlock, i32 alignment,
                                       i32 numBlocksToPreallocate, FreeList* staticDescriptor) {
    if (entrySize < 1 || entriesPerBlock < 1 || alignment < 0 || numBlocksToPreallocate < 0) return nullptr;
    // With preallocation switched off, the first allocation creates the first block.
    if (!preallocate) numBlocksToPreallocate = 0;
    if (alignment == 0) alignment = static_cast<i32>(alignof(void*));

    // The rounded entry size must stay representable.
    const i64 rounded = (static_cast<i64>(entrySize) + alignment - 1) / alignment * alignment;
    // A size of 10 at alignment 8 becomes 16, which keeps every later entry aligned as well. The
    // sum is done in 64 bits so that a size near the 32-bit limit is caught here and does not
    // wrap.
    if (rounded > 0x7FFFFFFF) return nullptr;

    FreeList* freeList = staticDescriptor;
    i32 flags = FreeListFlagStatic | FreeListFlagReleaseEmpty;
    if (!freeList) {
        flags = FreeListFlagReleaseEmpty;
        if (descriptorPool) {
            // No report is needed on this path, since BlockCreate has already made one if the pool
            // could not grow.
            freeList = static_cast<FreeList*>(FreeListAlloc(descriptorPool));
        } else {
            freeList = static_cast<FreeList*>(engineInstance->memoryFuncs.alloc(sizeof(FreeList)));
            if (!freeList) ErrorReport(CoreModuleId, ErrOutOfMemory, sizeof(FreeList));
        }
        if (!freeList) return nullptr;
    }

    freeList->entrySize = static_cast<i32>(rounded);
    freeList->entriesPerBlock = entriesPerBlock;
    freeList->heapSize = (entriesPerBlock + 7) / 8;
    freeList->alignment = alignment;
    freeList->flags = flags;
    LLLinkInitialize(&freeList->blockList);

    for (i32 i = 0; i < numBlocksToPreallocate; ++i) {
        if (!BlockCreate(freeList)) {
            // The list is not yet in allFreeLists, so giving back its blocks and descriptor undoes
            // everything.
            DestroyBlocks(freeList);
            DescriptorRelease(freeList);
            return nullptr;
        }
    }
    LLLinkAddAfter(&freeList->lists, &allFreeLists);
    return freeList;
}

FreeList* FreeListCreateWithDescriptor(i32 entrySize, i32 entriesPerBlock, i32 alignment,
                                       i32 numBlocksToPreallocate, FreeList* staticDescriptor) {
    return FreeListCreateAndPreallocate(entrySize, entriesPerBlock, alignment, numBlocksToPreallocate,
                                        staticDescriptor);
}

FreeList* FreeListCreate(i32 entrySize, i32 entriesPerBlock, i32 alignment) {
    return FreeListCreateAndPreallocate(entrySize, entriesPerBlock, alignment, 1, nullptr);
}

FreeList* FreeListCreateFromParams(i32 entrySize, i32 alignment, const FreeListCreateParams* params,
                                   FreeList* staticDescriptor) {
    return FreeListCreateAndPreallocate(entrySize, params->entriesPerBlock, alignment,
                                        params->blocksToPreallocate, staticDescriptor);
}

i32 FreeListDestroy(FreeList* freeList) {
    // Unlinked first, because the link lies in the descriptor that is released last. Entries still
    // in use vanish with their blocks, and nobody is told.
    LLLinkRemove(&freeList->lists);
    DestroyBlocks(freeList);
    DescriptorRelease(freeList);
    return 1;
}

void* FreeListAlloc(FreeList* freeList) {
    for (LLLink* link = freeList->blockList.next; link != &freeList->blockList; link = link->next) {
        FreeListBlock* block = BlockFromLink(link);
        const i32 index = BlockFindFreeEntry(freeList, block);
        if (index >= 0) {
            // Index 11 sets bit 0x80 >> 3 = 0x10 in byte 1.
            BlockBitmap(block)[index / 8] |= static_cast<u8>(0x80 >> (index % 8));
            return BlockFirstEntry(freeList, block) + static_cast<std::size_t>(index) * freeList->entrySize;
        }
    }
    FreeListBlock* block = BlockCreate(freeList);
    if (!block) return nullptr;
    // The new block is empty, so entry 0 is taken without a search.
    BlockBitmap(block)[0] = 0x80;
    return BlockFirstEntry(freeList, block);
}

FreeList* FreeListFree(FreeList* freeList, void* entry) {
    const auto address = reinterpret_cast<std::uintptr_t>(entry);
    const std::size_t entrySize = static_cast<std::size_t>(freeList->entrySize);
    for (LLLink* link = freeList->blockList.next; link != &freeList->blockList; link = link->next) {
        FreeListBlock* block = BlockFromLink(link);
        const auto first = reinterpret_cast<std::uintptr_t>(BlockFirstEntry(freeList, block));
        // The blocks are searched by address range, so freeing costs more as a list gains blocks.
        if (address < first || address >= first + freeList->entriesPerBlock * entrySize) continue;

        const std::size_t offset = address - first;
        if (offset % entrySize != 0) return nullptr;  // not the start of an entry
        // With entries of 16 bytes, offset 48 is entry 3, while offset 50 was refused above.
        const std::size_t index = offset / entrySize;
        u8* bitmap = BlockBitmap(block);
        const u8 mask = static_cast<u8>(0x80 >> (index % 8));
        if (!(bitmap[index / 8] & mask)) return nullptr;  // not in use: freed twice
        bitmap[index / 8] &= static_cast<u8>(~mask);

        // Keeping the only block avoids allocating and freeing a block each time a single entry is
        // taken and returned. The walk must end after a release, since its link was inside the
        // freed block.
        if ((freeList->flags & FreeListFlagReleaseEmpty) && BlockIsEmpty(freeList, block) &&
            !BlockIsOnly(freeList, block))
            BlockDestroy(block);
        return freeList;
    }
    // No block holds the address; DescriptorRelease relies on this null to choose the general
    // allocator.
    return nullptr;
}

// Has the signature of FreeListAlloc but uses the list only for its entry size. Such an entry
// belongs to no block, so it must go back through FreeListFreePlain; FreeListFree would not find
// it.
void* FreeListAllocPlain(FreeList* freeList) {
    void* entry = engineInstance->memoryFuncs.alloc(static_cast<std::size_t>(freeList->entrySize));
    if (!entry) ErrorReport(CoreModuleId, ErrOutOfMemory, static_cast<std::size_t>(freeList->entrySize));
    return entry;
}

FreeList* FreeListFreePlain(FreeList* freeList, void* entry) {
    engineInstance->memoryFuncs.free(entry);
    return freeList;
}

i64 FreeListPurge(FreeList* freeList) {
    i64 released = 0;
    LLLink* head = &freeList->blockList;
    LLLink* link = head->next;
    while (link != head) {
        // Saved because the block may be freed or moved below.
        LLLink* next = link->next;
        FreeListBlock* block = BlockFromLink(link);
        // Taking the block out first makes the test simple: if the list is now empty, this was the
        // last one. Of three empty blocks, two are released and the third stays.
        LLLinkRemove(link);
        if (LLLinkIsEmpty(head)) {
            LLLinkAddAfter(link, head);  // the last block is always kept
            break;
        }
        if (BlockIsEmpty(freeList, block)) {
            engineInstance->memoryFuncs.free(block);
            ++released;
        } else {
            // Goes back in at the front, behind the walk, so it is not visited a second time.
            LLLinkAddAfter(link, head);
        }
        link = next;
    }
    return released * freeList->entrySize;
}

i64 FreeListPurgeAll() {
    i64 total = 0;
    // Purging changes only a list's blocks, so this chain stays intact during the walk. The
    // descriptor pool is not in it and keeps its blocks.
    for (LLLink* link = allFreeLists.next; link != &allFreeLists; link = link->next) {
        const i64 released = FreeListPurge(ListFromLink(link));
        if (released > 0) total += released;
    }
    return total;
}

FreeList* FreeListForAllUsed(FreeList* freeList, FreeListEntryCallBack callBack, void* data) {
    const std::size_t bitmapBytes = static_cast<std::size_t>(freeList->heapSize);
    LLLink* link = freeList->blockList.next;
    while (link != &freeList->blockList) {
        FreeListBlock* block = BlockFromLink(link);
        auto* bitmap = static_cast<u8*>(engineInstance->memoryFuncs.alloc(bitmapBytes));
        if (!bitmap) {
            ErrorReport(CoreModuleId, ErrOutOfMemory, bitmapBytes);
            return nullptr;
        }
        // The callbacks work from a copy, because freeing entries changes the bitmap and may
        // release the block. An entry in use when its block is reached is therefore visited even
        // if an earlier callback for that block freed it.
        std::memcpy(bitmap, BlockBitmap(block), bitmapBytes);
        // Worked out before any callback runs, while the block is certain to exist.
        u8* first = BlockFirstEntry(freeList, block);
        link = link->next;  // the callback may free the block's entries

        for (i32 index = 0; index < freeList->entriesPerBlock; ++index)
            if (bitmap[index / 8] & (0x80 >> (index % 8)))
                callBack(first + static_cast<std::size_t>(index) * freeList->entrySize, data);
        engineInstance->memoryFuncs.free(bitmap);
    }
    return freeList;
}

// Affects only lists created afterwards; existing blocks stay.
void FreeListSetPreallocation(i32 flag) { preallocate = flag != 0; }

i32 FreeListModuleOpen(const MemoryFunctions* memoryFunctions) {
    if (moduleOpen) return 0;
    if (memoryFunctions) {
        // The functions must be in place before the first list is made, as all blocks come from
        // them.
        engineInstance->memoryFuncs = *memoryFunctions;
    } else {
        engineInstance->memoryFuncs = MemoryFunctions{std::malloc, std::free, std::realloc, std::calloc};
    }
    LLLinkInitialize(&allFreeLists);
    moduleOpen = true;
    // With constant sizes, a static descriptor and no preallocated blocks, this call allocates
    // nothing and cannot return null.
    descriptorPool = FreeListCreateAndPreallocate(static_cast<i32>(sizeof(FreeList)), DescriptorsPerBlock,
                                                  static_cast<i32>(alignof(FreeList)), 0, &descriptorPoolDescriptor);
    // Kept out of the chain so that the loop in FreeListModuleClose does not destroy the pool
    // while other lists still have their descriptors in it.
    LLLinkRemove(&descriptorPool->lists);
    return 1;
}

void FreeListModuleClose() {
    if (!moduleOpen) return;
    while (!LLLinkIsEmpty(&allFreeLists)) FreeListDestroy(ListFromLink(allFreeLists.next));
    // Comes after the other lists are gone, since destroying them reads and returns descriptors
    // held in these blocks.
    DestroyBlocks(descriptorPool);
    descriptorPool = nullptr;
    moduleOpen = false;
}
