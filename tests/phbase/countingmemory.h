#pragma once
// A memory hook for tests: forwards to the default allocator and records every
// allocation and every free with its size and memory class.
#include <map>
#include <vector>

#include "phbase/memory/physicsmemory.h"

struct MemoryRecord {
    size_t size;
    MemoryClass memoryClass;
    bool operator==(const MemoryRecord&) const = default;
};

class CountingMemory {
public:
    CountingMemory() {
        s_current = this;
        m_previous = PhysicsMemory::getHooks();
        PhysicsMemoryHooks hooks = {allocate, free};
        PhysicsMemory::setHooks(&hooks);
    }
    ~CountingMemory() {
        PhysicsMemory::setHooks(&m_previous);
        s_current = nullptr;
    }

    std::map<void*, MemoryRecord> live;  // blocks not freed yet
    std::vector<MemoryRecord> allocations;
    std::vector<MemoryRecord> frees;
    int mismatchedFrees = 0;  // frees whose size or class differ from the allocation

    int countFrees(size_t size, MemoryClass memoryClass) const {
        int n = 0;
        for (const MemoryRecord& r : frees) n += (r == MemoryRecord{size, memoryClass});
        return n;
    }

private:
    static void* allocate(size_t size, MemoryClass memoryClass) {
        void* block = PhysicsMemory::getDefaultHooks().allocate(size, memoryClass);
        s_current->live[block] = {size, memoryClass};
        s_current->allocations.push_back({size, memoryClass});
        return block;
    }
    static void free(void* block, size_t size, MemoryClass memoryClass) {
        auto it = s_current->live.find(block);
        if (it == s_current->live.end() || !(it->second == MemoryRecord{size, memoryClass}))
            ++s_current->mismatchedFrees;
        if (it != s_current->live.end()) s_current->live.erase(it);
        s_current->frees.push_back({size, memoryClass});
        PhysicsMemory::getDefaultHooks().free(block, size, memoryClass);
    }

    static inline CountingMemory* s_current = nullptr;
    PhysicsMemoryHooks m_previous;
};
