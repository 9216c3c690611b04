/*
 * Gives out aligned blocks from the C heap, with two words in front of each that record the heap
 * block's size and address. Allocate writes them, and freeing, sizing and reallocating read them
 * back, so these functions accept only null or a block that came from here. Such a block must go
 * to Mem_FreeAligned, not to free, because its address is not the one malloc returned.
 */
#include "engine/core/memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Layout of a heap block: padding, the heap block's size, the heap block's
// address, then the user block. Both words are pointer-sized.
namespace {

constexpr size_t kWord = sizeof(std::uintptr_t);
constexpr size_t kHeader = 2 * kWord;
constexpr u64 kMaxTotal = 0xFFFFFFFFu;

// The minimum of one word also keeps an alignment of 0 out of the modulo in Allocate.
u32 EffectiveAlignment(u32 alignment) { return alignment < kWord ? static_cast<u32>(kWord) : alignment; }

std::uintptr_t ReadWord(const void* block, size_t wordsBefore) {
    std::uintptr_t v;
    std::memcpy(&v, static_cast<const u8*>(block) - wordsBefore * kWord, kWord);
    return v;
}

void WriteWord(void* block, size_t wordsBefore, std::uintptr_t v) {
    std::memcpy(static_cast<u8*>(block) - wordsBefore * kWord, &v, kWord);
}

u8* HeapBlock(const void* block) { return reinterpret_cast<u8*>(ReadWord(block, 1)); }
size_t HeapSize(const void* block) { return ReadWord(block, 2); }

void* Allocate(u32 size, u32 alignment, bool zero) {
    u32 a = EffectiveAlignment(alignment);
    // Leaves room for the header and the worst padding, a - 1 bytes. With 8-byte words, size 100
    // and alignment 16 the total is 132.
    u64 total = u64{size} + a + kHeader;
    if (total > kMaxTotal) return nullptr;
    u8* heap = static_cast<u8*>(zero ? std::calloc(1, total) : std::malloc(total));
    if (!heap) return nullptr;
    std::uintptr_t user = reinterpret_cast<std::uintptr_t>(heap) + kHeader;
    // The outer modulo makes the padding 0 when already aligned. A heap block at 0x1008 gives
    // 0x1018, then 8 more: 0x1020.
    user += (a - user % a) % a;
    void* block = reinterpret_cast<void*>(user);
    WriteWord(block, 2, static_cast<std::uintptr_t>(total));
    WriteWord(block, 1, reinterpret_cast<std::uintptr_t>(heap));
    return block;
}

}  // namespace

void* Mem_AllocAligned(u32 size, u32 alignment) { return Allocate(size, alignment, false); }

void* Mem_CallocAligned(u32 size, u32 alignment) { return Allocate(size, alignment, true); }

void Mem_FreeAligned(void* block) {
    if (block) std::free(HeapBlock(block));
}

u32 Mem_GetUsableSize(const void* block) {
    if (!block) return 0;
    // Padding left over behind the block counts as usable, so the result exceeds the size asked
    // for: 132 - 24 = 108 in the example above.
    size_t offset = static_cast<const u8*>(block) - HeapBlock(block);
    return static_cast<u32>(HeapSize(block) - offset);
}

void* Mem_ReallocAligned(void* block, u32 alignment, u32 size) {
    if (!block) return Mem_AllocAligned(size, alignment);
    u32 a = EffectiveAlignment(alignment);
    u32 usable = Mem_GetUsableSize(block);
    // Shrinking keeps the block and its memory; an aligned block moves only when it is too small.
    if (reinterpret_cast<std::uintptr_t>(block) % a == 0 && size <= usable) return block;
    void* moved = Mem_AllocAligned(size, alignment);
    // The old block stays valid and still belongs to the caller.
    if (!moved) return nullptr;
    std::memcpy(moved, block, usable < size ? usable : size);
    Mem_FreeAligned(block);
    return moved;
}

void* Mem_ReallocAlignedZero(void* block, u32 alignment, u32 size) {
    // Must be taken before reallocating, which may free the block. Null counts as 0, so a new
    // block is cleared whole; one that stays in place has nothing cleared.
    u32 before = Mem_GetUsableSize(block);
    void* result = Mem_ReallocAligned(block, alignment, size);
    if (!result) return nullptr;
    u32 after = Mem_GetUsableSize(result);
    if (after > before) std::memset(static_cast<u8*>(result) + before, 0, after - before);
    return result;
}

void* Mem_DupAligned(const void* block) {
    u32 size = Mem_GetUsableSize(block);
    if (size == 0) return nullptr;
    // The copy gets word alignment, whatever the original had.
    void* copy = Mem_AllocAligned(size, 4);
    if (copy) std::memcpy(copy, block, size);
    return copy;
}

char* Mem_StrDup(const char* text) {
    if (!text) return nullptr;
    size_t length = std::strlen(text) + 1;
    if (length > kMaxTotal) return nullptr;
    char* copy = static_cast<char*>(Mem_AllocAligned(static_cast<u32>(length), 4));
    if (copy) std::memcpy(copy, text, length);
    return copy;
}

void* Mem_ReallocAligned16(void* block, u32 size) { return Mem_ReallocAligned(block, 16, size); }

void* Mem_CallocAligned16(u32 count, u32 size) {
    // Multiplied in 64 bits, so 0x10000 x 0x10000 is refused instead of wrapping to 0.
    u64 total = u64{count} * size;
    if (total > kMaxTotal) return nullptr;
    return Mem_CallocAligned(static_cast<u32>(total), 16);
}

void* Mem_AllocForward(u32 size, u32 alignment) { return Mem_AllocAligned(size, alignment); }
