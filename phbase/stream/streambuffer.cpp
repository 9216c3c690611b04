/*
 * Passes bytes between callers and the virtual device calls, directly when a capacity is 0 and
 * otherwise through a memory block. Written bytes wait in the write block until it overflows or
 * sync runs; reads drain the read block and refill it from the device. Both directions share one
 * state word that no method clears, so a short read also stops later writes.
 */
#include "phbase/stream/streambuffer.h"

#include <cstring>

StreamBuffer::~StreamBuffer() {
    PhysicsMemory::deallocateSized(m_readBuffer, static_cast<size_t>(m_readCapacity), MEMCLASS_BUFFER);
    PhysicsMemory::deallocateSized(m_writeBuffer, static_cast<size_t>(m_writeCapacity), MEMCLASS_BUFFER);
}

void StreamBuffer::allocateBuffers(i32 readCapacity, i32 writeCapacity) {
    if (readCapacity > 0) {
        m_readBuffer = static_cast<u8*>(PhysicsMemory::allocate(static_cast<size_t>(readCapacity), MEMCLASS_BUFFER));
        m_readCapacity = readCapacity;
    }
    if (writeCapacity > 0) {
        m_writeBuffer = static_cast<u8*>(PhysicsMemory::allocate(static_cast<size_t>(writeCapacity), MEMCLASS_BUFFER));
        m_writeCapacity = writeCapacity;
    }
}

i32 StreamBuffer::write(const void* data, i32 count) {
    if (!isGood() || count <= 0) return 0;
    const u8* src = static_cast<const u8*>(data);
    if (m_writeCapacity == 0) {
        i32 written = writeDevice(src, count);
        if (written < count) setState(STATE_WRITE_SHORT);
        return written > 0 ? written : 0;
    }
    i32 consumed = 0;
    // A write that exactly fills the block stays waiting. With capacity 8 and 6 bytes waiting, a
    // write of 5 tops up 2, sends 8 to the device, keeps the last 3 waiting and returns 5.
    while (count > m_writeCapacity - m_writePosition) {
        i32 waiting = m_writePosition;
        i32 room = m_writeCapacity - m_writePosition;
        std::memcpy(m_writeBuffer + m_writePosition, src, static_cast<size_t>(room));
        src += room;
        count -= room;
        i32 written = writeDevice(m_writeBuffer, m_writeCapacity);
        m_writePosition = 0;
        if (written < m_writeCapacity) {
            // Only the caller's bytes that reached the device count as taken.
            setState(STATE_WRITE_SHORT);
            // The device takes the older waiting bytes first. In the same example, if it takes 7
            // of the 8, then 7 - 6 = 1 byte of this call counts; if it takes 5, none does.
            return consumed + (written > waiting ? written - waiting : 0);
        }
        consumed += room;
    }
    std::memcpy(m_writeBuffer + m_writePosition, src, static_cast<size_t>(count));
    m_writePosition += count;
    return consumed + count;
}

i32 StreamBuffer::read(void* buffer, i32 count) {
    if (!isGood() || count <= 0) return 0;
    u8* dst = static_cast<u8*>(buffer);
    if (m_readCapacity == 0) {
        i32 got = readDevice(dst, count);
        if (got < count) setState(STATE_READ_SHORT);
        return got > 0 ? got : 0;
    }
    i32 copied = 0;
    // With capacity 8 and 3 bytes left, a read of 10 copies 3, refills, and copies 7 more if the
    // device gave at least that many.
    while (count > m_readEnd - m_readPosition) {
        i32 left = m_readEnd - m_readPosition;
        std::memcpy(dst, m_readBuffer + m_readPosition, static_cast<size_t>(left));
        dst += left;
        count -= left;
        copied += left;
        i32 got = readDevice(m_readBuffer, m_readCapacity);
        m_readPosition = 0;
        m_readEnd = got > 0 ? got : 0;
        // A partial refill is no failure here: the loop uses what came and asks again. Only a
        // refill that gives nothing sets the flag, whereas the unbuffered path sets it on any
        // shortfall.
        if (got <= 0) {
            setState(STATE_READ_SHORT);
            return copied;
        }
    }
    std::memcpy(dst, m_readBuffer + m_readPosition, static_cast<size_t>(count));
    m_readPosition += count;
    return copied + count;
}

void StreamBuffer::sync() {
    if (m_writePosition > 0) {
        i32 written = writeDevice(m_writeBuffer, m_writePosition);
        if (written < m_writePosition) setState(STATE_WRITE_SHORT);
    }
    // The positions are reset even after a short write, so bytes the device refused are not sent
    // again.
    m_writePosition = 0;
    m_readPosition = 0;
    m_readEnd = 0;
}

void StreamBuffer::flush() {
    sync();
    flushDevice();
}
