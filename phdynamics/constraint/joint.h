#pragma once
// The user side of a connection between two bodies: which bodies, how stiff.
// Added to the solver's holder, a joint builds its solver-side constraint
// from its own fields, and rebuilds it (refresh) when a field changes. A null
// body stands for the shared fixed world body.
#include "base/types.h"
#include "phbase/object/physicsobject.h"

class Constraint;
class ConstraintSolver;
class RigidBody;

class Joint : public PhysicsObject {
public:
    struct BodyPair {
        RigidBody* a;
        RigidBody* b;
    };

    // Becomes an owner of each body it is not yet linked to.
    Joint(RigidBody* bodyA, RigidBody* bodyB, i32 typeCode);
    // Tells its owners first: the holder then releases the constraint.
    ~Joint() override;

    int childCount() const override;
    PhysicsObject* child(int index) const override;
    // A body being destroyed: the joint lets go of both bodies and tells its
    // own owners that it can no longer act.
    int childEvent(PhysicsObject* child, u32 listIndex, int event) override;

    // Creates the constraint with the solver, or, with a null solver,
    // updates the existing one; answers the constraint.
    virtual Constraint* build(ConstraintSolver* solver) = 0;
    // Deletes the constraint (which unregisters it).
    virtual void release();

    // Rebuilds the existing constraint after a field changed; does nothing
    // (and answers null) before the joint was added.
    Constraint* refresh();
    // The bodies, the fixed world body in place of a null one.
    BodyPair getBodies() const;
    // The shared body of mass 0 that stands for the world, made on first use
    // and deleted when the library stops.
    static RigidBody* getFixedWorldBody();

    Constraint* constraint = nullptr;
    i32 typeCode;
    RigidBody* bodyA;
    RigidBody* bodyB;
    f32 tau = 1.0f;
    f32 damping = 1.0f;

protected:
    // Creates the constraint of type C from the descriptor, or updates the
    // existing one with it.
    template <class C>
    Constraint* buildAs(ConstraintSolver* solver, const typename C::Descriptor& descriptor) {
        if (constraint) {
            static_cast<C*>(constraint)->update(descriptor);
        } else {
            const BodyPair bodies = getBodies();
            constraint = phNew<C>(MEMCLASS_GENERAL, solver, descriptor, bodies.a, bodies.b);
        }
        return constraint;
    }
};
