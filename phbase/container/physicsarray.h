#pragma once
// The library's growable array of plain values: {data, size, capacity}. Bit 31
// of the capacity word set means the storage is not the array's own (a buffer
// inside the owning object, or none): it is never freed, and the first growth
// copies the elements into new owned storage. Storage comes from memory
// class MEMCLASS_ARRAY.
#include <type_traits>

#include "base/types.h"

class PhysicsArrayBase {
public:
    static constexpr u32 NOT_OWNED = 0x80000000u;
    static constexpr u32 CAPACITY_MASK = 0x7FFFFFFFu;

    i32 getSize() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    u32 getCapacity() const { return m_capacity & CAPACITY_MASK; }
    // No step of the game uses this; tests do.
    u32 getCapacityWord() const { return m_capacity; }
    bool ownsStorage() const { return (m_capacity & NOT_OWNED) == 0; }

protected:
    PhysicsArrayBase() = default;
    PhysicsArrayBase(void* buffer, u32 capacity) : m_data(buffer), m_capacity((capacity & CAPACITY_MASK) | NOT_OWNED) {}
    ~PhysicsArrayBase() = default;

    // Moves the elements into new owned storage of newCapacity elements; a
    // capacity below the size keeps only the first newCapacity elements.
    void reallocate(u32 newCapacity, u32 elementSize);
    // Makes room for one more element: 2 x size, or 1 when empty.
    void growForAppend(u32 elementSize);
    void releaseStorage(u32 elementSize);

    void* m_data = nullptr;
    i32 m_size = 0;
    u32 m_capacity = NOT_OWNED;
};

template <class T>
class PhysicsArray : public PhysicsArrayBase {
    static_assert(std::is_trivially_copyable_v<T>, "PhysicsArray copies its elements as bytes");

public:
    PhysicsArray() = default;
    // An array over storage it does not own; capacity is in elements.
    PhysicsArray(T* buffer, u32 capacity) : PhysicsArrayBase(buffer, capacity) {}
    ~PhysicsArray() { releaseStorage(sizeof(T)); }

    PhysicsArray(const PhysicsArray&) = delete;
    PhysicsArray& operator=(const PhysicsArray&) = delete;

    T* data() { return static_cast<T*>(m_data); }
    const T* data() const { return static_cast<const T*>(m_data); }
    T& operator[](i32 i) { return data()[i]; }
    const T& operator[](i32 i) const { return data()[i]; }
    T* begin() { return data(); }
    T* end() { return data() + m_size; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + m_size; }
    T& back() { return data()[m_size - 1]; }
    const T& back() const { return data()[m_size - 1]; }

    void reallocate(u32 newCapacity) { PhysicsArrayBase::reallocate(newCapacity, sizeof(T)); }
    void reserve(u32 capacity) {
        if (capacity > getCapacity()) reallocate(capacity);
    }

    void pushBack(const T& value) {
        T copy = value;  // value may live in the storage that growth frees
        if (static_cast<u32>(m_size) == getCapacity()) growForAppend(sizeof(T));
        data()[m_size++] = copy;
    }
    void popBack() {
        if (m_size > 0) --m_size;
    }
    // Removes element i; the later elements move down.
    void removeAt(i32 i) {
        for (i32 k = i; k + 1 < m_size; ++k) data()[k] = data()[k + 1];
        --m_size;
    }
    // Removes element i by moving the last element into its place.
    void removeAtSwap(i32 i) {
        data()[i] = data()[m_size - 1];
        --m_size;
    }
    i32 indexOf(const T& value) const {
        for (i32 i = 0; i < m_size; ++i)
            if (data()[i] == value) return i;
        return -1;
    }
    bool contains(const T& value) const { return indexOf(value) >= 0; }
    // Removes the first occurrence; returns whether there was one.
    bool remove(const T& value) {
        i32 i = indexOf(value);
        if (i < 0) return false;
        removeAt(i);
        return true;
    }
    void clear() { m_size = 0; }
};
