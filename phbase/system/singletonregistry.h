#pragma once
// Library-wide single objects. Each is made on first use by its getter,
// which keeps it in a holder word and registers (object, holder) here;
// destroyAll, run by BaseSystem::quit, deletes them in registration order and
// clears their holders, so a getter called afterwards makes a fresh object.
#include "base/types.h"
#include "phbase/object/physicsroot.h"

namespace SingletonRegistry {

// Makes the registry (BaseSystem::init does); nothing when it exists.
void create();
// Registers an object; a registry is made when none exists yet.
void add(PhysicsRoot* object, PhysicsRoot** holder);
void destroyAll();
bool exists();

// The getter pattern: the object in holder, made and registered when the
// holder is null.
template <class T>
T* obtain(PhysicsRoot*& holder) {
    if (!holder) {
        T* object = phNew<T>(MEMCLASS_SINGLETON);
        holder = object;
        add(object, &holder);
    }
    return static_cast<T*>(holder);
}

}  // namespace SingletonRegistry
