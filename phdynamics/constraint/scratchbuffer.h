#pragma once
// A growable, 16-byte aligned block of working memory. It only grows, so a
// user whose needs have stopped growing allocates nothing more.
#include <cstddef>

#include "base/types.h"

class ScratchBuffer {
public:
    ScratchBuffer() = default;
    ~ScratchBuffer();
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;

    // At least size bytes. Too small a block is replaced by one of twice the
    // size asked for; the contents are not kept across the replacement.
    u8* reserve(size_t size);
    u8* data() const { return m_data; }
    size_t getCapacity() const { return m_capacity; }

private:
    u8* m_data = nullptr;
    size_t m_capacity = 0;
};
