#pragma once
// Base of the library's actions. A system applies its actions once per
// substep (applyAction) and records when; a world applies its own actions
// once per step, after the substeps (applyStep).
#include "phbase/object/physicsobject.h"
#include "phbase/time/splitreal.h"

class Subspace;

class Action : public PhysicsObject {
public:
    // Owners drop the action while it is still an Action.
    ~Action() override { notifyOwners(PHYSICS_EVENT_REMOVED); }

    virtual void applyAction(Subspace*, SplitReal) {}
    virtual void applyStep(Subspace* world, SplitReal time) = 0;

    // No step of the game uses this; tests do.
    SplitReal getLastApplied() const { return m_lastApplied; }
    void setLastApplied(SplitReal time) { m_lastApplied = time; }

private:
    SplitReal m_lastApplied;
};
