#pragma once
// A set of rigid bodies and the actions that act on them, with the
// double-buffered state vectors an integrator works on. Actions are kept
// sorted by priority, lowest first; actions of equal priority keep the order
// in which they were added.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/object/physicsobject.h"
#include "phbase/math/vector4.h"
#include "phdynamics/world/odesystem.h"
#include "phbase/time/splitreal.h"

class Action;
class RigidBody;
class Subspace;

class PhysicsSystem : public PhysicsObject, public OdeSystem {
public:
    static constexpr i32 TYPE_SIMULATION = 1;
    // Child lists of the owner links.
    enum : u32 { CHILD_BODIES = 0, CHILD_ACTIONS = 1 };

    struct ActionEntry {
        Action* action;
        i32 priority;
    };

    explicit PhysicsSystem(i32 typeCode);
    ~PhysicsSystem() override;

    int childCount() const override;
    PhysicsObject* child(int index) const override;
    int childEvent(PhysicsObject* child, u32 listIndex, int event) override;

    // Flips to the other state buffer and reloads its state into the bodies.
    virtual void rollBack();
    virtual void integrate(SplitReal time);
    virtual void updateBounds();
    virtual void resizeStates();
    // Empties both state buffers.
    // No step of the game uses this; tests do.
    virtual void clearStates();
    // Gravity, then every action in priority order.
    virtual void applyActions(SplitReal time);
    virtual void applyGravity(const Vector4& gravity);
    // Floats of the body's state; a system without state vectors has none.
    virtual int getStateSize(int bodyIndex) const;
    // The derivatives of the current body states, into out.
    virtual void computeDerivatives(f32* out, bool flag);
    virtual void resize();

    void getState(f32* out) override;
    void setState(const f32* state) override;
    void computeDerivatives(SplitReal time, const f32* state, f32* out) override;

    // A body without a collision primitive (its factory refused the shape),
    // or whose pose or velocities are faulty (see BodyFault), is refused with
    // a warning: false, and it stays out of the system.
    bool addRigidBody(RigidBody* body);
    void removeRigidBody(RigidBody* body);
    void addAction(Action* action, i32 priority);
    void removeAction(Action* action);

    Subspace* getSubspace() const { return m_subspace; }
    void setSubspace(Subspace* world) { m_subspace = world; }
    void setTime(SplitReal time);

    i32 getTypeCode() const { return m_typeCode; }
    i32 getRigidBodyCount() const { return m_bodies.getSize(); }
    RigidBody* getBody(int index) const { return m_bodies[index]; }
    i32 getActiveBodyCount() const { return m_activeBodies.getSize(); }
    // No step of the game uses these; tests do.
    int getActionCount() const { return m_actions.getSize(); }
    const ActionEntry& getAction(int index) const { return m_actions[index]; }
    SplitReal getLastTime() const { return m_lastTime; }
    void setNoGravity(bool noGravity) { m_noGravity = noGravity; }

protected:
    // Rebuilds the active list from the bodies' active flags.
    void collectActiveBodies();
    int totalStateSize() const { return m_stateSize; }

    i32 m_typeCode;
    PhysicsArray<RigidBody*> m_bodies;
    PhysicsArray<RigidBody*> m_activeBodies;
    SplitReal m_stateTimes[2];
    PhysicsArray<f32> m_states[2];
    PhysicsArray<f32> m_derivatives[2];
    SplitReal m_lastTime;
    int m_current = 0;
    bool m_noGravity = false;
    // The sum of the bodies' state sizes.
    int m_stateSize = 0;
    PhysicsArray<ActionEntry> m_actions;
    Subspace* m_subspace = nullptr;

private:
    void sortActions();
};
