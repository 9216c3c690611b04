/*
 * Hands out zeroed blocks of one size from chunks cut into slots and threaded onto a free list per
 * pool. Allocating pops a slot and writes the slot's own address into its header; freeing pushes
 * it back, so the header alone tells a used slot from a free one. Counting, iteration and partial
 * trimming walk the chunks by index and rely on that mark. Pools hang in one global list, and a
 * running byte total follows each chunk and pool record as it comes and goes.
 */
#include "engine/core/blockpool.h"

#include <cstdlib>
#include <cstring>
#include <numeric>

#include "engine/core/memory.h"

namespace {

constexpr u64 kMaxChunkBytes = 0xFFFFFFFFu;

BlockPool* g_pools = nullptr;
u64 g_totalBytes = 0;

// Works for alignments that are not powers of two: RoundUp(10, 8) is 17 / 8 * 8 = 16.
u64 RoundUp(u64 value, u64 alignment) { return (value + alignment - 1) / alignment * alignment; }

// Growing pools double: chunk 0 has 1 slot, chunk 5 has 32. A chunk's size follows from its index,
// so chunks must keep their places.
u32 ChunkSlots(const BlockPool* pool, u32 chunk) { return pool->fixedCapacity ? pool->fixedCapacity : 1u << chunk; }

u64 ChunkBytes(const BlockPool* pool, u32 chunk) { return u64{ChunkSlots(pool, chunk)} * pool->slotSize; }

void*& Header(void* slot) { return *static_cast<void**>(slot); }

// A free slot's header holds another slot or null, so it cannot be mistaken for a used one.
bool InUse(void* slot) { return Header(slot) == slot; }

void* SlotAt(const BlockPool* pool, u32 chunk, u32 index) {
    return pool->chunks[chunk] + u64{index} * pool->slotSize;
}

// Failure is silent; callers check the free list or the chunk count afterwards.
void Grow(BlockPool* pool) {
    if (pool->chunkCount == BLOCKPOOL_MAX_CHUNKS) return;
    if (pool->fixedCapacity && pool->chunkCount) return;
    u32 chunk = pool->chunkCount;
    u64 bytes = ChunkBytes(pool, chunk);
    // With 24-byte slots, chunk 27 needs 3,221,225,472 bytes and passes; chunk 28 would need twice
    // that and is refused.
    if (bytes == 0 || bytes > kMaxChunkBytes) return;
    u8* memory = static_cast<u8*>(Mem_CallocAligned(static_cast<u32>(bytes), pool->alignment));
    if (!memory) return;
    pool->chunks[chunk] = memory;
    pool->chunkCount++;
    g_totalBytes += bytes;
    // Pushing in address order leaves the last slot at the head, so a new chunk is handed out from
    // its end.
    for (u32 i = 0; i < ChunkSlots(pool, chunk); ++i) {
        void* slot = SlotAt(pool, chunk, i);
        Header(slot) = pool->freeList;
        pool->freeList = slot;
    }
}

void FreeChunk(BlockPool* pool, u32 chunk) {
    g_totalBytes -= ChunkBytes(pool, chunk);
    Mem_FreeAligned(pool->chunks[chunk]);
    pool->chunks[chunk] = nullptr;
}

bool ChunkHasBlockInUse(const BlockPool* pool, u32 chunk) {
    for (u32 i = 0; i < ChunkSlots(pool, chunk); ++i)
        if (InUse(SlotAt(pool, chunk, i))) return true;
    return false;
}

// Takes the free slots that lie in the chunk out of the free list.
void UnlinkChunkSlots(BlockPool* pool, u32 chunk) {
    const u8* start = pool->chunks[chunk];
    const u8* end = start + ChunkBytes(pool, chunk);
    // link is the word that refers to the current slot, either the list head or a header. After a
    // removal it stays put, because that word now holds the next slot.
    void** link = &pool->freeList;
    while (*link) {
        const u8* slot = static_cast<const u8*>(*link);
        if (slot >= start && slot < end)
            *link = Header(*link);
        else
            link = &Header(*link);
    }
}

}  // namespace

BlockPool* BlockPool_Create(u32 blockSize, u32 alignment) {
    // Slots must keep their pointer-sized header words aligned.
    u64 a = std::lcm(u64{alignment ? alignment : 4u}, u64{sizeof(void*)});
    if (a > kMaxChunkBytes) return nullptr;
    // With 8-byte pointers, alignment 0 and blockSize 20 give a = 8, a header of 8 and a slot of 8
    // + 24 = 32 bytes.
    u64 header = RoundUp(sizeof(void*), a);
    u64 slot = header + RoundUp(blockSize, a);
    if (slot > kMaxChunkBytes) return nullptr;
    BlockPool* pool = static_cast<BlockPool*>(std::calloc(1, sizeof(BlockPool)));
    if (!pool) return nullptr;
    pool->slotSize = static_cast<u32>(slot);
    pool->headerSize = static_cast<u32>(header);
    pool->alignment = static_cast<u32>(a);
    pool->refCount = 1;
    pool->next = g_pools;
    if (g_pools) g_pools->previous = pool;
    g_pools = pool;
    g_totalBytes += sizeof(BlockPool);
    return pool;
}

void BlockPool_AddRef(BlockPool* pool) {
    if (pool) pool->refCount++;
}

u32 BlockPool_Release(BlockPool* pool) {
    if (!pool) return 0;
    if (--pool->refCount) return pool->refCount;
    BlockPool_Trim(pool, 1);
    if (pool->previous)
        pool->previous->next = pool->next;
    else
        g_pools = pool->next;
    if (pool->next) pool->next->previous = pool->previous;
    g_totalBytes -= sizeof(BlockPool);
    std::free(pool);
    return 0;
}

u32 BlockPool_SetCapacity(BlockPool* pool, u32 n) {
    // A capacity set later would change the slot count computed for chunks that already exist.
    if (!pool || pool->chunkCount) return 0;
    pool->fixedCapacity = n;
    Grow(pool);
    return pool->chunkCount == 1;
}

void* BlockPool_Alloc(BlockPool* pool) {
    if (!pool) return nullptr;
    if (!pool->freeList) Grow(pool);
    void* slot = pool->freeList;
    if (!slot) return nullptr;
    pool->freeList = Header(slot);
    Header(slot) = slot;
    u8* block = static_cast<u8*>(slot) + pool->headerSize;
    // A reused slot still holds its old contents, so clearing happens here and not only when the
    // chunk is made.
    std::memset(block, 0, pool->slotSize - pool->headerSize);
    return block;
}

void BlockPool_Free(BlockPool* pool, void* block) {
    if (!pool || !block) return;
    void* slot = static_cast<u8*>(block) - pool->headerSize;
    // Freeing the same block twice would otherwise link the slot into the list twice.
    if (!InUse(slot)) return;
    Header(slot) = pool->freeList;
    pool->freeList = slot;
}

u32 BlockPool_Count(const BlockPool* pool) {
    if (!pool) return 0;
    u32 count = 0;
    for (u32 c = 0; c < pool->chunkCount; ++c)
        for (u32 i = 0; i < ChunkSlots(pool, c); ++i) count += InUse(SlotAt(pool, c, i));
    return count;
}

void* BlockPool_Iterate(BlockPool* pool, BlockPoolCallback callback, void* arg) {
    if (!pool || !callback) return nullptr;
    for (u32 c = 0; c < pool->chunkCount; ++c) {
        for (u32 i = 0; i < ChunkSlots(pool, c); ++i) {
            void* slot = SlotAt(pool, c, i);
            if (!InUse(slot)) continue;
            void* block = static_cast<u8*>(slot) + pool->headerSize;
            if (callback(block, arg)) return block;
        }
    }
    return nullptr;
}

void BlockPool_Trim(BlockPool* pool, u32 freeAll) {
    if (!pool) return;
    if (freeAll) {
        for (u32 c = 0; c < pool->chunkCount; ++c) FreeChunk(pool, c);
        pool->chunkCount = 0;
        pool->freeList = nullptr;
        return;
    }
    // Only trailing chunks can go; an empty chunk below a used one stays until those above it are
    // empty.
    while (pool->chunkCount) {
        u32 last = pool->chunkCount - 1;
        if (ChunkHasBlockInUse(pool, last)) return;
        UnlinkChunkSlots(pool, last);
        FreeChunk(pool, last);
        pool->chunkCount--;
    }
}

u64 BlockPool_GetTotalBytes() { return g_totalBytes; }
