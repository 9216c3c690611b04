#include "phbase/system/singletonregistry.h"

#include "phbase/container/physicsarray.h"

namespace {

struct Entry {
    PhysicsRoot* object;
    PhysicsRoot** holder;
};

struct Registry {
    PhysicsArray<Entry> entries;
};

Registry* g_registry = nullptr;

}  // namespace

namespace SingletonRegistry {

void create() {
    if (g_registry) return;
    void* block = PhysicsMemory::allocate(sizeof(Registry), MEMCLASS_NONE);
    g_registry = ::new (block) Registry();
}

bool exists() { return g_registry != nullptr; }

void add(PhysicsRoot* object, PhysicsRoot** holder) {
    create();
    g_registry->entries.pushBack(Entry{object, holder});
}

void destroyAll() {
    if (!g_registry) return;
    // A destructor may create a singleton again; it is registered at the end
    // and destroyed by this same walk.
    for (i32 i = 0; i < g_registry->entries.getSize(); ++i) {
        Entry entry = g_registry->entries[i];
        if (entry.object) delete entry.object;
        *entry.holder = nullptr;
    }
    g_registry->~Registry();
    PhysicsMemory::deallocateSized(g_registry, sizeof(Registry), MEMCLASS_NONE);
    g_registry = nullptr;
}

}  // namespace SingletonRegistry
