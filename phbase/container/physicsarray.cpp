/*
 * Manages untyped storage for the array template, turning element counts into bytes with the
 * element size passed in. Growth replaces the block, so pointers into the old one go stale.
 */
#include "phbase/container/physicsarray.h"

#include <cstring>

#include "phbase/memory/physicsmemory.h"
#include "phbase/system/errorreport.h"

namespace {
const char kModulePath[] = "phbase/container/physicsarray.cpp";
}

void PhysicsArrayBase::reallocate(u32 newCapacity, u32 elementSize) {
    if (newCapacity > CAPACITY_MASK)
        ErrorReport::reportError("Error", "PhysicsArray capacity out of range", kModulePath, __LINE__);
    void* storage = PhysicsMemory::allocate(static_cast<size_t>(newCapacity) * elementSize, MEMCLASS_ARRAY);
    // Trimming before the copy keeps a shrink within the new block.
    if (static_cast<u32>(m_size) > newCapacity) m_size = static_cast<i32>(newCapacity);
    if (m_data && m_size > 0) std::memcpy(storage, m_data, static_cast<size_t>(m_size) * elementSize);
    // Must precede the m_capacity change: the old word decides whether and how many bytes are
    // freed.
    releaseStorage(elementSize);
    m_data = storage;
    m_capacity = newCapacity;
}

void PhysicsArrayBase::growForAppend(u32 elementSize) {
    u32 size = static_cast<u32>(m_size);
    // Repeated appends from empty give capacities 1, 2, 4, 8.
    reallocate(size == 0 ? 1 : 2 * size, elementSize);
}

void PhysicsArrayBase::releaseStorage(u32 elementSize) {
    if (ownsStorage() && m_data)
        PhysicsMemory::deallocateSized(m_data, static_cast<size_t>(getCapacity()) * elementSize, MEMCLASS_ARRAY);
}
