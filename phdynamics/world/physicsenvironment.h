#pragma once
// The top object of the physics library: the list of worlds (not owned) and
// the last time it was given. Once per frame it advances every world to a new
// absolute time in a given number of substeps.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/object/physicsobject.h"
#include "phbase/time/splitreal.h"

class Subspace;

class PhysicsEnvironment : public PhysicsObject {
public:
    // The build number the library was made with; any other number given to
    // the constructor is reported once as a warning.
    static constexpr int LIBRARY_BUILD = 4545;

    explicit PhysicsEnvironment(int buildNumber);

    // Appends the world; no duplicate check.
    void addSubspace(Subspace* world) { m_worlds.pushBack(world); }
    // No step of the game uses this; tests do.
    i32 getSubspaceCount() const { return m_worlds.getSize(); }
    Subspace* getSubspace(i32 index) const { return m_worlds[index]; }

    void step(SplitReal time, int substeps);
    SplitReal getCurrentTime() const { return m_currentTime; }

private:
    PhysicsArray<Subspace*> m_worlds;
    SplitReal m_currentTime;
};
