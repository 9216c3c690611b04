#pragma once
// Pools of fixed-size records kept in chunks with a free list. A block never
// moves while it is in use.
#include "base/types.h"

constexpr u32 BLOCKPOOL_MAX_CHUNKS = 32;

// Each slot is a header word followed by the block. The header of a slot in
// use holds the slot's own address; of a free slot, the next free slot.
struct BlockPool {
    u32 slotSize;       // header size + block size rounded up to the alignment
    u32 headerSize;     // pointer size rounded up to the alignment
    u32 alignment;      // at least the pointer size
    u8* chunks[BLOCKPOOL_MAX_CHUNKS];
    u32 chunkCount;
    u32 fixedCapacity;  // 0: chunk i holds 2^i slots; n: a single chunk of n slots
    void* freeList;
    u32 refCount;
    BlockPool* next;    // list of all pools, newest first
    BlockPool* previous;
};

// Result non-zero stops the walk at that block.
using BlockPoolCallback = u32 (*)(void* block, void* arg);

// alignment 0 means 4. Null when the slot size does not fit 32 bits or memory is short.
BlockPool* BlockPool_Create(u32 blockSize, u32 alignment);
// No step of the game shares a pool; tests check the reference count with it.
void BlockPool_AddRef(BlockPool* pool);
// Returns the references left; at 0 the pool and all its blocks are freed.
u32 BlockPool_Release(BlockPool* pool);
// Only before the first chunk exists: makes the pool one chunk of n slots,
// allocated at once. 1 when that chunk exists.
u32 BlockPool_SetCapacity(BlockPool* pool, u32 n);
// A zeroed block, or null when the pool cannot grow.
void* BlockPool_Alloc(BlockPool* pool);
// Ignores blocks that are not in use.
void BlockPool_Free(BlockPool* pool, void* block);
u32 BlockPool_Count(const BlockPool* pool);
// Calls back for every block in use, in chunk and address order; the callback
// may free the block it was given. Returns the block that stopped the walk.
void* BlockPool_Iterate(BlockPool* pool, BlockPoolCallback callback, void* arg);
// freeAll: every chunk is freed (blocks still in use are lost). Otherwise the
// trailing chunks without a block in use are freed.
void BlockPool_Trim(BlockPool* pool, u32 freeAll);

// Bytes held by all pool records and chunks.
u64 BlockPool_GetTotalBytes();
