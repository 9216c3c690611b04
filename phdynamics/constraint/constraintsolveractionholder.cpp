/*
 * Ties joints to the solver and to the group of bodies that sleeps as one. Adding a joint builds
 * its constraint and counts its movable bodies; the first hold on a body enters it in the group
 * and keeps it awake, and the last one let go undoes both. A step enters the group action in the
 * world once, then runs the solver if the group is active and time moves forward.
 */
#include "phdynamics/constraint/constraintsolveractionholder.h"

#include "phdynamics/constraint/constraintsolver.h"
#include "phdynamics/constraint/constraintsolveraction.h"
#include "phdynamics/constraint/joint.h"
#include "phdynamics/world/rigidbody.h"
#include "phdynamics/world/subspace.h"

namespace {
// The freeze thresholds of constrained groups: ten times a lone body's.
constexpr f32 kGroupFreezeScale = 10.0f;
}  // namespace

ConstraintSolverActionHolder::ConstraintSolverActionHolder()
    : m_solver(phNew<ConstraintSolver>(MEMCLASS_SOLVER)), m_action(phNew<ConstraintSolverAction>(MEMCLASS_ACTION)) {
    m_action->setFreezeScale(kGroupFreezeScale);
}

ConstraintSolverActionHolder::~ConstraintSolverActionHolder() {
    releaseChildren();
    notifyOwners(PHYSICS_EVENT_REMOVED);
    for (Joint* joint : m_joints) joint->release();
    delete m_solver;
    delete m_action;
}

PhysicsObject* ConstraintSolverActionHolder::child(int index) const {
    return index >= 0 && index < m_joints.getSize() ? m_joints[index] : nullptr;
}

int ConstraintSolverActionHolder::childEvent(PhysicsObject* child, u32, int event) {
    if (event != PHYSICS_EVENT_REMOVED) return 0;
    // The joint may be part way through its destructor: it is found by its
    // base address, never cast down.
    for (Joint* joint : m_joints) {
        if (static_cast<PhysicsObject*>(joint) == child) {
            removeJoint(joint);
            // removeJoint has just taken an entry out of the array being walked, so the loop must
            // end here.
            break;
        }
    }
    // The holder stays in its system when its last joint goes, so that
    // joints added later are solved.
    return 0;
}

void ConstraintSolverActionHolder::addJoint(Joint* joint) {
    m_joints.pushBack(joint);
    joint->build(m_solver);
    if (!joint->containsObject(this)) joint->addOwnerLink(this, 0);
    holdBody(joint->bodyA);
    holdBody(joint->bodyB);
}

void ConstraintSolverActionHolder::removeJoint(Joint* joint) {
    const i32 index = m_joints.indexOf(joint);
    if (index < 0) return;
    joint->removeOwnerLinks(this);
    joint->release();
    m_joints.removeAt(index);
    letGoBody(joint->bodyA);
    letGoBody(joint->bodyB);
}

i32 ConstraintSolverActionHolder::getBodyCount(const RigidBody* body) const {
    for (const BodyCount& entry : m_bodyCounts)
        if (entry.body == body) return entry.count;
    return 0;
}

void ConstraintSolverActionHolder::holdBody(RigidBody* body) {
    if (!body || body->isFixed()) return;
    for (BodyCount& entry : m_bodyCounts) {
        if (entry.body == body) {
            // Two joints on one body take the count to 2 while the group still lists the body
            // once.
            ++entry.count;
            return;
        }
    }
    m_bodyCounts.pushBack({body, 1});
    m_action->addBody(body);
    body->keepAwake(true);
}

void ConstraintSolverActionHolder::letGoBody(RigidBody* body) {
    // The same test as in holdBody: a body must not change between fixed and movable while it is
    // held, or the counts no longer pair up.
    if (!body || body->isFixed()) return;
    for (i32 i = 0; i < m_bodyCounts.getSize(); ++i) {
        BodyCount& entry = m_bodyCounts[i];
        if (entry.body != body) continue;
        if (--entry.count == 0) {
            m_action->removeBody(body);
            body->keepAwake(false);
            m_bodyCounts.removeAt(i);
        }
        return;
    }
}

void ConstraintSolverActionHolder::applyAction(Subspace* world, SplitReal time) {
    if (!m_addedToWorld) {
        world->addWorldAction(m_action);
        m_addedToWorld = true;
    }
    if (!m_action->isGroupActive()) return;
    SolverStepInfo step;
    // time is the end of the step and the world's current time its start. The split times are
    // subtracted directly because the f32 startTime below loses fine digits once the time is
    // large.
    step.dt = time.minus(world->getCurrentTime());
    // Also returns for a NaN; a dt of 0 would make invDt infinite.
    if (!(step.dt > 0.0f)) return;
    step.invDt = 1.0f / step.dt;
    const SplitReal now = world->getCurrentTime();
    step.startTime = static_cast<f32>(now.whole) + now.fraction;
    step.endTime = step.startTime + step.dt;
    m_solver->solve(step);
}
