#pragma once
// The aligned heap: blocks of any alignment on top of the C heap. It is the
// engine's general allocator and the rendering core's memory functions.
#include "base/types.h"

// Null when the memory is not available or size plus alignment overhead does
// not fit 32 bits. Alignments below the pointer size are raised to it.
void* Mem_AllocAligned(u32 size, u32 alignment);
void* Mem_CallocAligned(u32 size, u32 alignment);
void Mem_FreeAligned(void* block);

// Null block: a new block. A block that already has the alignment and room for
// size bytes is returned unchanged; otherwise its contents move to a new block.
// Failure returns null and leaves the old block valid and unchanged.
void* Mem_ReallocAligned(void* block, u32 alignment, u32 size);
// As Mem_ReallocAligned; the bytes gained beyond the old usable size are zeroed.
void* Mem_ReallocAlignedZero(void* block, u32 alignment, u32 size);

// Bytes usable from the block's start to the end of its heap block (at least
// the size asked for).
u32 Mem_GetUsableSize(const void* block);
// Copy of the whole usable size; null for an empty block or on failure.
// No step of the game copies a block; tests check it.
void* Mem_DupAligned(const void* block);
char* Mem_StrDup(const char* text);

// Adapters in the shape of the rendering core's memory functions.
void* Mem_ReallocAligned16(void* block, u32 size);
void* Mem_CallocAligned16(u32 count, u32 size);  // null when count x size overflows
// No step of the game uses it; tests check it.
void* Mem_AllocForward(u32 size, u32 alignment);
