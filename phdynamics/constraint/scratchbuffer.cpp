/*
 * Owns one block of PhysicsMemory, which must be freed with the capacity and memory class it was
 * allocated with.
 */
#include "phdynamics/constraint/scratchbuffer.h"

#include "phbase/memory/physicsmemory.h"

ScratchBuffer::~ScratchBuffer() {
    if (m_data) PhysicsMemory::deallocateSized(m_data, m_capacity, MEMCLASS_GENERAL);
}

u8* ScratchBuffer::reserve(size_t size) {
    if (size <= m_capacity) return m_data;
    if (m_data) PhysicsMemory::deallocateSized(m_data, m_capacity, MEMCLASS_GENERAL);
    // Asking for 100 allocates 200, and pointers to the old block are dead from here.
    m_capacity = 2 * size;
    m_data = static_cast<u8*>(PhysicsMemory::allocate(m_capacity, MEMCLASS_GENERAL));
    return m_data;
}
