#pragma once
// A physics system: the part of a world that owns rigid bodies and the actions
// on them. The world drives it through the operations below in the phases of
// its step.
#include "base/types.h"
#include "phbase/object/physicsobject.h"
#include "phbase/time/splitreal.h"

class Subspace;

class PhysicsSystem : public PhysicsObject {
public:
    static constexpr i32 TYPE_SIMULATION = 1;

    explicit PhysicsSystem(i32 typeCode) : m_typeCode(typeCode) {}
    // Owners drop the system while it is still a PhysicsSystem.
    ~PhysicsSystem() override { notifyOwners(PHYSICS_EVENT_REMOVED); }

    i32 getTypeCode() const { return m_typeCode; }
    Subspace* getSubspace() const { return m_subspace; }
    void setSubspace(Subspace* world) { m_subspace = world; }
    SplitReal getLastTime() const { return m_lastTime; }

    void setTime(SplitReal time);
    virtual void rollBack();
    virtual void integrate(SplitReal) {}
    virtual void updateBounds() {}
    virtual void applyActions(SplitReal time);

    i32 getRigidBodyCount() const;
    i32 getActiveBodyCount() const;

protected:
    i32 m_typeCode;
    Subspace* m_subspace = nullptr;
    SplitReal m_lastTime;
};
