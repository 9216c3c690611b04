#include <gtest/gtest.h>

#include "phbase/countingmemory.h"
#include "phdynamics/constraint/constraintsolver.h"
#include "phdynamics/constraint/constraintsolveraction.h"
#include "phdynamics/constraint/constraintsolveractionholder.h"
#include "phdynamics/steppedworld.h"
#include "phdynamics/constraint/testjoint.h"

namespace {

class ConstraintSolverTest : public SteppedWorldTest {
protected:
    void SetUp() override {
        SteppedWorldTest::SetUp();
        holder = addAction(phNew<ConstraintSolverActionHolder>(MEMCLASS_ACTION));
    }
    void TearDown() override {
        for (Joint* joint : joints) delete joint;
        SteppedWorldTest::TearDown();
    }

    TestJoint* addJoint(RigidBody* a, const Vector4& pivotA, RigidBody* b, const Vector4& pivotB,
                        const char* name = "j") {
        TestJoint* joint = phNew<TestJoint>(MEMCLASS_ACTION, a, pivotA, b, pivotB, &log, name);
        joints.push_back(joint);
        holder->addJoint(joint);
        return joint;
    }
    void forget(Joint* joint) { std::erase(joints, joint); }

    ConstraintSolverActionHolder* holder = nullptr;
    std::vector<Joint*> joints;
    CallLog log;
};

TEST_F(ConstraintSolverTest, EveryStepSetsUpOnceAndSolvesFourPassesInRegistrationOrder) {
    step();  // no joints: the passes have nothing to do
    EXPECT_TRUE(log.empty());
    RigidBody* a = addBody(Vector4(0.0f, 0.0f, 0.0f));
    RigidBody* b = addBody(Vector4(2.0f, 0.0f, 0.0f));
    addJoint(a, Vector4(1.0f, 0.0f, 0.0f), b, Vector4(-1.0f, 0.0f, 0.0f), "first");
    addJoint(b, kZeroVector, nullptr, Vector4(2.0f, 0.0f, 0.0f), "second");
    step();
    const CallLog expected = {
        "setup first 1.0", "setup second 1.0", "solve first 1.0", "solve second 1.0", "solve first 1.0",
        "solve second 1.0", "solve first 1.0", "solve second 1.0", "solve first 0.8", "solve second 0.8",
    };
    EXPECT_EQ(log, expected);
}

// A constraint solved once on its own sets up in a buffer of its own, at full
// strength, and gives that one impulse: two bodies held at a shared anchor,
// one of them moving, come closer to one velocity, their momentum kept.
TEST_F(ConstraintSolverTest, SolvingOnceSetsUpAloneAndGivesOneImpulse) {
    RigidBody* a = addBody(Vector4(0.0f, 0.0f, 0.0f));
    RigidBody* b = addBody(Vector4(2.0f, 0.0f, 0.0f));
    b->linearVelocity = Vector4(0.0f, 1.0f, 0.0f);
    TestPivotConstraint once(nullptr, a, Vector4(1.0f, 0.0f, 0.0f), b, Vector4(-1.0f, 0.0f, 0.0f), &log, "once");
    SolverStepInfo info;
    info.dt = 0.02f;
    info.invDt = 50.0f;
    once.solveOnce(info);
    EXPECT_EQ(log, CallLog{"setup once 1.0"});
    EXPECT_NEAR(a->linearVelocity.y + b->linearVelocity.y, 1.0f, 1e-5f);
    EXPECT_GT(a->linearVelocity.y, 0.05f) << "the anchor pulls the body at rest along";
    log.clear();
}

TEST_F(ConstraintSolverTest, TheSolverKnowsEachBodyOnceAndSumsTheDataSizes) {
    RigidBody* a = addBody(Vector4(0.0f, 0.0f, 0.0f));
    RigidBody* b = addBody(Vector4(2.0f, 0.0f, 0.0f));
    TestJoint* first = addJoint(a, kZeroVector, b, kZeroVector, "first");
    addJoint(b, kZeroVector, a, kZeroVector, "second");
    ConstraintSolver* solver = holder->getSolver();
    ASSERT_EQ(solver->getBodyCount(), 2);
    EXPECT_EQ(solver->getBody(0), b);  // the second body first
    EXPECT_EQ(solver->getBody(1), a);
    const i32 size = first->constraint->dataSize();
    EXPECT_EQ(size % 16, 0);
    EXPECT_EQ(solver->getTotalDataSize(), 2 * size);
    holder->removeJoint(first);
    EXPECT_EQ(first->constraint, nullptr);
    EXPECT_EQ(solver->getConstraintCount(), 1);
    EXPECT_EQ(solver->getTotalDataSize(), size);
    EXPECT_EQ(solver->getBodyCount(), 2);
}

TEST_F(ConstraintSolverTest, ASolverDeletesItsRemainingConstraintsLastFirst) {
    RigidBody* a = addBody(Vector4(0.0f, 0.0f, 0.0f));
    ConstraintSolver* solver = phNew<ConstraintSolver>(MEMCLASS_SOLVER);
    for (const char* name : {"one", "two", "three"})
        phNew<TestPivotConstraint>(MEMCLASS_GENERAL, solver, a, kZeroVector, a, kZeroVector, &log, name);
    delete solver;
    EXPECT_EQ(log, (CallLog{"deleted three 0.0", "deleted two 0.0", "deleted one 0.0"}));
}

TEST_F(ConstraintSolverTest, TheHolderCountsTheJointsThatHoldEachMovableBody) {
    RigidBody* a = addBody(Vector4(0.0f, 0.0f, 0.0f));
    RigidBody* b = addBody(Vector4(2.0f, 0.0f, 0.0f));
    RigidBody* ground = addBody(Vector4(0.0f, -5.0f, 0.0f), 0.0f);
    ConstraintSolverAction* group = holder->getSolverAction();

    TestJoint* fixedToFixed = addJoint(ground, kZeroVector, nullptr, kZeroVector);
    EXPECT_EQ(group->getBodyCount(), 0);
    TestJoint* first = addJoint(a, kZeroVector, b, kZeroVector);
    TestJoint* second = addJoint(b, kZeroVector, ground, kZeroVector);
    EXPECT_EQ(holder->getBodyCount(a), 1);
    EXPECT_EQ(holder->getBodyCount(b), 2);
    EXPECT_EQ(holder->getBodyCount(ground), 0);
    EXPECT_EQ(group->getBodyCount(), 2);
    EXPECT_EQ(b->keepAwakeCount, 1);

    holder->removeJoint(second);
    EXPECT_EQ(holder->getBodyCount(b), 1);
    EXPECT_EQ(b->keepAwakeCount, 1);
    holder->removeJoint(first);
    EXPECT_EQ(holder->getBodyCount(b), 0);
    EXPECT_EQ(b->keepAwakeCount, 0);
    EXPECT_EQ(a->keepAwakeCount, 0);
    EXPECT_EQ(group->getBodyCount(), 0);
    // Removing a joint twice changes nothing.
    holder->removeJoint(first);
    EXPECT_EQ(holder->childCount(), 1);
    EXPECT_EQ(holder->child(0), fixedToFixed);
}

TEST_F(ConstraintSolverTest, JointsOnNullBodiesShareTheFixedWorldBody) {
    RigidBody* a = addBody(Vector4(0.0f, 0.0f, 0.0f));
    TestJoint* first = addJoint(a, kZeroVector, nullptr, kZeroVector);
    TestJoint* second = addJoint(nullptr, kZeroVector, a, kZeroVector);
    RigidBody* world = Joint::getFixedWorldBody();
    EXPECT_TRUE(world->isFixed());
    EXPECT_EQ(first->constraint->bodyB, world);
    EXPECT_EQ(second->constraint->bodyA, world);
    EXPECT_EQ(first->getBodies().b, second->getBodies().a);
}

TEST_F(ConstraintSolverTest, ARefreshBeforeTheJointIsAddedBuildsNothing) {
    RigidBody* a = addBody(Vector4(0.0f, 0.0f, 0.0f));
    TestJoint joint(a, kZeroVector, nullptr, kZeroVector);
    EXPECT_EQ(joint.refresh(), nullptr);
    EXPECT_EQ(joint.constraint, nullptr);
}

TEST_F(ConstraintSolverTest, AHangingBodyKeepsItsAnchorOnTheWorldPoint) {
    world->setGravity(Vector4(0.0f, -9.81f, 0.0f));
    RigidBody* bob = addBody(Vector4(0.0f, -1.0f, 0.0f));
    bob->linearVelocity.set(2.0f, 0.0f, 1.0f);
    addJoint(bob, Vector4(0.0f, 1.0f, 0.0f), nullptr, kZeroVector);
    // The group's coarse freeze test could catch the swing at a turning point.
    holder->getSolverAction()->setFreezeScale(0.0f);
    // The first step moves the anchor with the initial velocity; from then on
    // each step's impulses bring it back.
    step();
    f32 worst = 0.0f, lowest = 0.0f;
    for (int i = 0; i < 300; ++i) {
        step();
        Vector4 anchor;
        bob->transform.transformPoint(anchor, Vector4(0.0f, 1.0f, 0.0f));
        worst = std::max(worst, length(anchor));
        lowest = std::min(lowest, bob->position.y);
    }
    EXPECT_LT(worst, 0.02f);
    EXPECT_GT(lowest, -1.05f);
    EXPECT_TRUE(bob->isActive());
}

TEST_F(ConstraintSolverTest, AConstrainedGroupSleepsTogetherAndWakesTogether) {
    RigidBody* a = addBody(Vector4(0.0f, 0.0f, 0.0f));
    RigidBody* b = addBody(Vector4(2.0f, 0.0f, 0.0f));
    addJoint(a, Vector4(1.0f, 0.0f, 0.0f), b, Vector4(-1.0f, 0.0f, 0.0f));
    // While one body drifts, neither sleeps.
    a->linearVelocity.set(0.0f, 0.0f, 0.5f);
    b->linearVelocity.set(0.0f, 0.0f, 0.5f);
    step(100);
    EXPECT_TRUE(a->isActive());
    EXPECT_TRUE(b->isActive());
    EXPECT_TRUE(holder->getSolverAction()->isGroupActive());

    // At rest, the group falls asleep as a whole within a few short periods.
    a->linearVelocity.setZero();
    b->linearVelocity.setZero();
    step(40);
    EXPECT_FALSE(holder->getSolverAction()->isGroupActive());
    EXPECT_FALSE(a->isActive());
    EXPECT_FALSE(b->isActive());

    // Asleep, the group is not solved.
    log.clear();
    step(5);
    EXPECT_TRUE(log.empty());

    // One body woken wakes the other at the group's next check, and the
    // solver runs again from the step after.
    b->setActive(true, true);
    step();
    EXPECT_TRUE(a->isActive());
    EXPECT_TRUE(holder->getSolverAction()->isGroupActive());
    log.clear();
    step();
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(ConstraintSolverTest, StepsAllocateNothingAfterTheFirst) {
    // A chain of 70 links, more than any small fixed buffer holds.
    RigidBody* previous = nullptr;
    for (int i = 0; i < 70; ++i) {
        RigidBody* link = addBody(Vector4(static_cast<f32>(i), 0.0f, 0.0f));
        addJoint(link, Vector4(-0.5f, 0.0f, 0.0f), previous, previous ? Vector4(0.5f, 0.0f, 0.0f) : kZeroVector);
        previous = link;
    }
    previous->linearVelocity.set(0.0f, 1.0f, 0.0f);
    world->setGravity(Vector4(0.0f, -9.81f, 0.0f));
    step();
    {
        // The solver's buffers are sized in the first step.
        CountingMemory counting;
        step(8);
        EXPECT_EQ(counting.allocations.size(), 0u);
    }
    // Past the first freeze checks (0.2 s), whose timer monitor is made at
    // its first use, nothing allocates either.
    step(10);
    CountingMemory counting;
    step(50);
    EXPECT_EQ(counting.allocations.size(), 0u);
    EXPECT_EQ(counting.frees.size(), 0u);
}

TEST_F(ConstraintSolverTest, JointsHolderAndBodiesMayGoInAnyOrder) {
    RigidBody* a = addBody(Vector4(0.0f, 0.0f, 0.0f));
    RigidBody* b = addBody(Vector4(2.0f, 0.0f, 0.0f));

    // The joint first: the holder drops it and its constraint.
    TestJoint* joint = addJoint(a, kZeroVector, b, kZeroVector);
    forget(joint);
    delete joint;
    EXPECT_EQ(holder->childCount(), 0);
    EXPECT_EQ(holder->getSolver()->getConstraintCount(), 0);
    EXPECT_EQ(a->keepAwakeCount, 0);

    // A body first: the joint forgets its bodies and leaves the holder.
    joint = addJoint(a, kZeroVector, b, kZeroVector);
    std::erase(bodies, b);
    delete b;
    EXPECT_EQ(joint->bodyA, nullptr);
    EXPECT_EQ(joint->constraint, nullptr);
    EXPECT_EQ(holder->childCount(), 0);
    EXPECT_EQ(a->keepAwakeCount, 0);
    // Without joints the holder stays in its system for the next ones.
    EXPECT_EQ(system->getActionCount(), 1);
    step();

    // The holder first: the joint keeps no pointer to a deleted constraint.
    joint = addJoint(a, kZeroVector, nullptr, kZeroVector);
    std::erase(actions, holder);
    delete holder;
    EXPECT_EQ(joint->constraint, nullptr);
    EXPECT_EQ(joint->refresh(), nullptr);
    EXPECT_EQ(system->getActionCount(), 0);
    step();
}

}  // namespace
