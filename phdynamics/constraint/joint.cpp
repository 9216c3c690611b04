/*
 * Manages a joint's links to its bodies and the life of its constraint, and puts one shared
 * immovable body in place of a null one. The joint owns its constraint: build makes it, refresh
 * updates it and release deletes it.
 */
#include "phdynamics/constraint/joint.h"

#include "phbase/system/singletonregistry.h"
#include "phdynamics/constraint/constraint.h"
#include "phdynamics/world/bodyownership.h"
#include "phdynamics/world/rigidbody.h"

namespace {

// Owns the fixed world body for the singleton registry.
class FixedWorldBody : public PhysicsRoot {
public:
    FixedWorldBody() : body(phNew<RigidBody>(MEMCLASS_BODY)) { body->setMass(0.0f); }
    ~FixedWorldBody() override { delete body; }

    RigidBody* body;
};

PhysicsRoot* s_fixedWorldBody = nullptr;

}  // namespace

Joint::Joint(RigidBody* bodyA, RigidBody* bodyB, i32 typeCode) : typeCode(typeCode), bodyA(bodyA), bodyB(bodyB) {
    BodyOwnership::link(*this, bodyA, bodyB);
}

Joint::~Joint() {
    releaseChildren();
    notifyOwners(PHYSICS_EVENT_REMOVED);
    // A holder told of the removal has already released the constraint; this call then finds null
    // and covers a joint that no holder released.
    release();
}

int Joint::childCount() const { return BodyOwnership::childCount(bodyA, bodyB); }

PhysicsObject* Joint::child(int index) const { return BodyOwnership::child(bodyA, bodyB, index); }

int Joint::childEvent(PhysicsObject*, u32, int event) {
    if (event == PHYSICS_EVENT_REMOVED) BodyOwnership::forget(*this, bodyA, bodyB);
    return 0;
}

void Joint::release() {
    delete constraint;
    // Null makes a second release harmless and tells buildAs to create a new constraint next time.
    constraint = nullptr;
}

// The null solver is passed only when a constraint exists, so buildAs takes its update path.
Constraint* Joint::refresh() { return constraint ? build(nullptr) : nullptr; }

Joint::BodyPair Joint::getBodies() const {
    return {bodyA ? bodyA : getFixedWorldBody(), bodyB ? bodyB : getFixedWorldBody()};
}

RigidBody* Joint::getFixedWorldBody() {
    return SingletonRegistry::obtain<FixedWorldBody>(s_fixedWorldBody)->body;
}
