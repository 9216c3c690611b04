/*
 * Destroys an object and frees its block if phNew recorded a size for it.
 */
#include "phbase/object/physicsroot.h"

void PhysicsRoot::operator delete(PhysicsRoot* object, std::destroying_delete_t) {
    if (!object) return;
    // Size, class and block address must be read while the object is still alive.
    u32 size = object->m_allocationSize;
    MemoryClass memoryClass = object->m_memoryClass;
    void* block = dynamic_cast<void*>(object);
    object->~PhysicsRoot();
    if (size != 0) PhysicsMemory::deallocateSized(block, size, memoryClass);
}
