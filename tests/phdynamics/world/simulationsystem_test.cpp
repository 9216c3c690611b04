/*
 * Checks a simulation system by itself: the order of its actions, its choice of integrator, the
 * motion it computes, its roll back and its list of bodies. Most motion tests follow one cycle, in
 * which applyActions() puts forces on the bodies and integrate() then moves them up to a given
 * time. makeSystem() sets up the ways of integrating, so that one test body can run against
 * several of them. Bodies, actions and systems are made on the heap and deleted by the test
 * itself, often while still linked, which also exercises the unlinking in their destructors.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "boxprimitive.h"
#include "phbase/countingmemory.h"
#include "phdynamics/world/action.h"
#include "phdynamics/world/integrator.h"
#include "phdynamics/world/simulationsystem.h"
#include "phdynamics/world/subspace.h"
#include "splittimes.h"

namespace {

constexpr f32 kG = -9.81f;

// Records the order in which actions run.
class RecordingAction : public Action {
public:
    RecordingAction(std::vector<int>* log, int tag) : m_log(log), m_tag(tag) {}
    // The log belongs to the test and must outlive the action; the tag tells the actions apart in
    // it.
    void applyAction(Subspace*, SplitReal) override { m_log->push_back(m_tag); }
    void applyStep(Subspace*, SplitReal) override {}

private:
    std::vector<int>* m_log;
    int m_tag;
};

// Pulls every active body of its system down, as world gravity does.
class GravityAction : public Action {
public:
    explicit GravityAction(PhysicsSystem* system) : m_system(system) {}
    void applyAction(Subspace*, SplitReal) override {
        for (int i = 0; i < m_system->getRigidBodyCount(); ++i) {
            RigidBody* body = m_system->getBody(i);
            // The force is added to what is already there, and the mass factor makes the
            // acceleration the same for any body. The system is read at each call, so bodies added
            // later are pulled too.
            if (body->isActive()) body->force += Vector4(0.0f, kG, 0.0f) * body->mass;
        }
    }
    void applyStep(Subspace*, SplitReal) override {}

private:
    PhysicsSystem* m_system;
};

// A unit cube, as 0.5 is the half width. The caller deletes the body; no system does it.
RigidBody* newBox(f32 mass = 2.0f) {
    RigidBody* body = phNew<RigidBody>(MEMCLASS_BODY);
    attachBox(*body, Vector4(0.5f, 0.5f, 0.5f), mass);
    return body;
}


// The actions phase gives each active body its world's gravity as a force,
// unless the system is set to go without gravity.
TEST(SimulationSystem, ASystemWithoutGravityGivesItsBodiesNone) {
    for (const bool noGravity : {false, true}) {
        Subspace world(nullptr);
        world.setGravity(Vector4(0.0f, kG, 0.0f));
        SimulationSystem* system = phNew<SimulationSystem>(MEMCLASS_BODY);
        world.addSystem(system, false);
        RigidBody* body = newBox();
        system->addRigidBody(body);
        system->setNoGravity(noGravity);
        system->applyActions(at(0.5f));
        // For the default mass of 2 the expected force is -9.81 * 2 = -19.62, and exactly 0 with
        // gravity turned off.
        EXPECT_EQ(body->force.y, noGravity ? 0.0f : kG * body->mass) << noGravity;
        delete body;
        delete system;
    }
}

TEST(SimulationSystem, ActionsRunByPriorityKeepingTies) {
    SimulationSystem* system = phNew<SimulationSystem>(MEMCLASS_BODY);
    std::vector<int> log;
    std::vector<RecordingAction*> actions;
    // Lower numbers run first: tag 3 has -1, tag 1 has 0, and tags 0 and 2 share 5, so they keep
    // the order in which they were added. That gives 3, 1, 0, 2.
    const i32 priorities[] = {5, 0, 5, -1};
    for (int i = 0; i < 4; ++i) {
        actions.push_back(phNew<RecordingAction>(MEMCLASS_ACTION, &log, i));
        system->addAction(actions.back(), priorities[i]);
    }
    system->applyActions(at(0.5f));
    EXPECT_EQ(log, (std::vector<int>{3, 1, 0, 2}));
    EXPECT_EQ(actions[0]->getLastApplied().fraction, 0.5f);

    // Removing one keeps the others in order; so does destroying one.
    system->removeAction(actions[1]);
    // Deleting an action that is still listed must take it out of the system, or the next
    // applyActions() would call a dead object.
    delete actions[2];
    log.clear();
    system->applyActions(at(1.0f));
    EXPECT_EQ(log, (std::vector<int>{3, 0}));
    // Removal gives up the link but not the object, so the test still has to delete this action.
    EXPECT_EQ(actions[1]->getOwnerLinkCount(), 0);
    delete actions[1];
    delete system;
    // The system is gone: its actions no longer point at it.
    EXPECT_EQ(actions[0]->getOwnerLinkCount(), 0);
    delete actions[0];
    delete actions[3];
}

TEST(SimulationSystem, LongActionListsKeepTiesInOrder) {
    SimulationSystem* system = phNew<SimulationSystem>(MEMCLASS_BODY);
    std::vector<int> log;
    std::vector<int> expected;
    // Builds the wanted order by hand: for each priority, the indices in the order they are added.
    // As 7 leaves remainder 1 when divided by 3, the priority equals i % 3, so the list starts 0,
    // 3, 6 and later goes on with 1, 4, 7.
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 40; ++i)
            if ((i * 7) % 3 == p) expected.push_back(i);
    // Forty actions on three priorities make runs of 13 or 14 ties, where an ordering that does
    // not keep ties shows up more readily than in a list of four. The actions are reached again
    // through the system for deletion; that loop ends because a destroyed action leaves the list.
    for (int i = 0; i < 40; ++i) system->addAction(phNew<RecordingAction>(MEMCLASS_ACTION, &log, i), (i * 7) % 3);
    system->applyActions(at(0.0f));
    EXPECT_EQ(log, expected);
    while (system->getActionCount() > 0) delete system->getAction(0).action;
    delete system;
}

TEST(SimulationSystem, IntegratorChoice) {
    struct Case {
        const char* name;
        std::function<void(SimulationSystem&)> run;
        bool hasIntegrator, needsDerivatives, worldIntegrates;
    };
    // The order of the calls matters. Choosing Euler while the world integrates removes the
    // integrator, whereas a new system keeps the Euler one it started with until setIntegrator()
    // is called. Runge-Kutta turns the world's integration off whether it is chosen before or
    // after the request. An unknown kind leaves no integrator and no integration by the world.
    const Case cases[] = {
        {"new: Euler", [](SimulationSystem&) {}, true, false, false},
        {"world asks: Euler can leave it to the bodies", [](SimulationSystem& s) { s.setWorldIntegrates(true); },
         true, false, true},
        {"the engine's set-up: no integrator",
         [](SimulationSystem& s) { s.setWorldIntegrates(true); s.setIntegrator(0); }, false, false, true},
        {"Runge-Kutta needs the state vectors",
         [](SimulationSystem& s) { s.setIntegrator(1); s.setWorldIntegrates(true); }, true, true, false},
        {"Runge-Kutta chosen once in a world",
         [](SimulationSystem& s) { s.setWorldIntegrates(true); s.setIntegrator(1); }, true, true, false},
        {"back to Euler in a world",
         [](SimulationSystem& s) { s.setWorldIntegrates(true); s.setIntegrator(1); s.setIntegrator(0); }, false, false,
         true},
        {"unknown kind", [](SimulationSystem& s) { s.setIntegrator(7); }, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulationSystem* system = phNew<SimulationSystem>(MEMCLASS_BODY);
        c.run(*system);
        EXPECT_EQ(system->getIntegrator() != nullptr, c.hasIntegrator);
        // Without an integrator there is nothing to ask, so the needsDerivatives column has no
        // effect in those rows.
        if (system->getIntegrator()) {
            EXPECT_EQ(system->getIntegrator()->needsDerivatives(), c.needsDerivatives);
        }
        EXPECT_EQ(system->getWorldIntegrates(), c.worldIntegrates);
        delete system;
    }
}

enum class Integration { Bodies, Euler, RungeKutta, RungeKuttaSplit };

SimulationSystem* makeSystem(Integration how) {
    SimulationSystem* system = phNew<SimulationSystem>(MEMCLASS_BODY);
    switch (how) {
    case Integration::Bodies:
        // This must come before setIntegrator(): with the world integrating, the Euler choice
        // leaves the system without an integrator and the bodies move themselves.
        system->setWorldIntegrates(true);
        system->setIntegrator(SimulationSystem::INTEGRATOR_EULER);
        break;
    case Integration::Euler:
        break;
    case Integration::RungeKutta:
        system->setIntegrator(SimulationSystem::INTEGRATOR_RUNGE_KUTTA);
        break;
    case Integration::RungeKuttaSplit:
        system->setIntegrator(SimulationSystem::INTEGRATOR_RUNGE_KUTTA);
        // A substep of 0.02 s is 2.5 times this limit, so it takes at least three pieces to cover
        // it.
        system->setMaxStep(0.008f);
        break;
    }
    return system;
}

TEST(SimulationSystem, FallingBodyMatchesTheClosedForm) {
    struct Case {
        const char* name;
        Integration how;
        bool exact;  // Runge-Kutta is exact for constant acceleration
    };
    const Case cases[] = {
        {"bodies integrate themselves", Integration::Bodies, false},
        {"Euler integrator", Integration::Euler, false},
        {"Runge-Kutta", Integration::RungeKutta, true},
        {"Runge-Kutta in pieces", Integration::RungeKuttaSplit, true},
    };
    const f32 dt = 0.02f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulationSystem* system = makeSystem(c.how);
        GravityAction* gravity = phNew<GravityAction>(MEMCLASS_ACTION, system);
        system->addAction(gravity, 0);
        RigidBody* body = newBox();
        const f32 start[3] = {0.0f, 100.0f, 0.0f};
        body->setPositionAndRotation(start, kIdentityQuaternion);
        system->addRigidBody(body);
        SplitReal t;
        for (int n = 1; n <= 50; ++n) {
            // The actions phase of one substep feeds the next integration.
            system->applyActions(t);
            t += dt;
            system->integrate(t);
            const f32 time = n * dt;
            // The Euler forms move the body with the velocity from before the substep and then
            // change the velocity. After n substeps the distance is g * dt * dt * (0 + 1 + ... +
            // (n - 1)), so the body has not moved at n = 1. At n = 50, one second, this gives
            // about 95.193, against 95.095 from the exact formula.
            const f32 y = c.exact ? 100.0f + 0.5f * kG * time * time : 100.0f + kG * dt * dt * n * (n - 1) / 2.0f;
            // Near 100 neighbouring floats lie about 7.6e-6 apart, so fifty rounded additions can
            // drift by nearly 2e-4. A much tighter bound would fail on rounding alone.
            EXPECT_NEAR(body->position.y, y, 2e-4f) << "substep " << n;
            EXPECT_NEAR(body->linearVelocity.y, kG * time, 2e-4f) << "substep " << n;
            EXPECT_EQ(body->interpolationTime, 1.0f);
            // This holds for the split case too: the body reports the whole substep of 0.02 s, not
            // the length of one piece.
            EXPECT_NEAR(body->lastStepLength, dt, 1e-6f);
            // Stops after the first bad substep instead of reporting up to fifty. Only the inner
            // loop is left, so the objects are still deleted below.
            if (HasFailure()) break;
        }
        EXPECT_EQ(body->position.x, 0.0f);
        delete body;
        delete gravity;
        delete system;
    }
}

// Beside a body that moves, a fixed body and a sleeping one keep their place
// whatever velocity they hold.
TEST(SimulationSystem, FixedAndSleepingBodiesStayPut) {
    for (Integration how : {Integration::Bodies, Integration::Euler, Integration::RungeKutta}) {
        SCOPED_TRACE(static_cast<int>(how));
        SimulationSystem* system = makeSystem(how);
        GravityAction* gravity = phNew<GravityAction>(MEMCLASS_ACTION, system);
        system->addAction(gravity, 0);
        RigidBody* fixed = newBox();
        fixed->makeFixed();
        // The velocity is set after makeFixed(), so the body holds it whatever that call does to
        // velocities. If the body were integrated, one second at this speed would put it at x = 1.
        fixed->linearVelocity.set(1, 0, 0);
        RigidBody* sleeping = newBox();
        sleeping->setActive(false, false);
        sleeping->linearVelocity.set(1, 0, 0);
        RigidBody* moving = newBox();
        system->addRigidBody(fixed);
        system->addRigidBody(sleeping);
        system->addRigidBody(moving);
        system->applyActions(SplitReal());
        system->integrate(at(1.0f));
        EXPECT_EQ(fixed->position.x, 0.0f);
        EXPECT_EQ(sleeping->position.x, 0.0f);
        EXPECT_EQ(sleeping->position.y, 0.0f);
        // Shows that forces and integration really ran; otherwise the unmoved bodies would prove
        // nothing.
        EXPECT_LT(moving->linearVelocity.y, 0.0f);
        EXPECT_EQ(system->getActiveBodyCount(), 1);
        for (RigidBody* body : {fixed, sleeping, moving}) delete body;
        delete gravity;
        delete system;
    }
}

// The state vectors grow geometrically: adding a body costs no copy of all
// the others, so adding many makes few allocations beyond each body's own
// owner link.
TEST(SimulationSystem, AddingBodiesGrowsTheStatesGeometrically) {
    constexpr int kBodies = 2000;
    std::vector<RigidBody*> bodies;
    // The bodies are made before counting starts, so that only the allocations of addRigidBody()
    // are measured.
    for (int i = 0; i < kBodies; ++i) bodies.push_back(newBox());
    SimulationSystem* system = makeSystem(Integration::Euler);
    size_t allocations = 0;
    {
        CountingMemory memory;
        for (RigidBody* body : bodies) system->addRigidBody(body);
        // The count is copied out because the counter ends with this scope, before the checks.
        allocations = memory.allocations.size();
    }
    // One owner link per body accounts for 2000 allocations, which leaves fewer than 200 for all
    // growth. Doubling needs about eleven steps per array, while growing at each body would add
    // some 2000 more.
    EXPECT_LT(allocations, static_cast<size_t>(kBodies + 200));
    // Every body's slice holds its own state: a roll back leaves them in place.
    bodies.back()->linearVelocity.set(1, 0, 0);
    // The last body has the slice that was added last. At speed 1 it moves to 0.5, and the roll
    // back must bring it to 0 again.
    system->integrate(at(0.5f));
    system->rollBack();
    EXPECT_EQ(bodies.back()->position.x, 0.0f);
    for (RigidBody* body : bodies) delete body;
    delete system;
}

TEST(SimulationSystem, RollBackRestoresTheStepBefore) {
    for (Integration how : {Integration::Bodies, Integration::Euler, Integration::RungeKutta}) {
        SCOPED_TRACE(static_cast<int>(how));
        SimulationSystem* system = makeSystem(how);
        RigidBody* body = newBox();
        system->addRigidBody(body);
        body->linearVelocity.set(1.0f, 0.0f, 0.0f);
        // A first step gives the roll back a state other than the initial one to return to: x =
        // 0.5 at speed 1.
        system->integrate(at(0.5f));
        const Vector4 before = body->position;
        const Vector4 velocity = body->linearVelocity;
        // A force of 10 on a mass of 2 adds 5 * 0.5 = 2.5 to the speed, so the second step changes
        // both position and velocity. The roll back has to undo both, and the system's time as
        // well.
        body->force.set(10.0f, 0.0f, 0.0f);
        system->integrate(at(1.0f));
        EXPECT_NE(body->position.x, before.x);
        system->rollBack();
        EXPECT_NEAR(body->position.x, before.x, 1e-6f);
        EXPECT_NEAR(body->linearVelocity.x, velocity.x, 1e-6f);
        EXPECT_EQ(system->getLastTime().fraction, 0.5f);
        delete body;
        delete system;
    }
}

// Clearing the states empties both state buffers; the next body added
// sizes them again for every body.
TEST(SimulationSystem, ClearedStatesAreEmptyUntilTheNextResize) {
    // Derives from the system only to read the sizes of its state buffers, which the public
    // interface does not give here.
    class StateView : public SimulationSystem {
    public:
        i32 stateFloats(int buffer) const { return m_states[buffer].getSize(); }
    };
    StateView* system = phNew<StateView>(MEMCLASS_BODY);
    RigidBody* first = newBox();
    RigidBody* second = newBox();
    system->addRigidBody(first);
    const i32 oneBody = system->stateFloats(0);
    ASSERT_GT(oneBody, 0);
    system->clearStates();
    EXPECT_EQ(system->stateFloats(0), 0);
    EXPECT_EQ(system->stateFloats(1), 0);
    system->addRigidBody(second);
    // The first body is still a member after clearStates(), so the buffers must have room for two
    // bodies and not just for the new one.
    EXPECT_EQ(system->stateFloats(0), 2 * oneBody);
    EXPECT_EQ(system->stateFloats(1), 2 * oneBody);
    delete first;
    delete second;
    delete system;
}

TEST(SimulationSystem, RollBackKeepsBodiesAddedOrRemovedSince) {
    SimulationSystem* system = makeSystem(Integration::Euler);
    RigidBody* first = newBox();
    RigidBody* second = newBox();
    system->addRigidBody(first);
    system->addRigidBody(second);
    second->linearVelocity.set(0.0f, 1.0f, 0.0f);
    system->integrate(at(0.5f));
    // The first body leaves: the second one's slice moves down.
    system->removeRigidBody(first);
    RigidBody* late = newBox();
    const f32 p[3] = {7.0f, 0.0f, 0.0f};
    late->setPositionAndRotation(p, Quaternion(0.0f, 1.0f, 0.0f, 0.0f));
    system->addRigidBody(late);
    system->rollBack();
    // The step took this body from 0 to 0.5. As the membership changed afterwards, the roll back
    // is expected to leave it at 0.5, not to return it to 0 or give it another body's slice.
    EXPECT_NEAR(second->position.y, 0.5f, 1e-6f);
    // This body joined after the step and has no earlier state to go back to, so its own place and
    // rotation must survive.
    EXPECT_EQ(late->position.x, 7.0f);
    EXPECT_EQ(late->rotation.x, 1.0f);
    delete first;
    delete second;
    delete late;
    delete system;
}

TEST(SimulationSystem, BodyMembership) {
    SimulationSystem* system = phNew<SimulationSystem>(MEMCLASS_BODY);
    RigidBody* a = newBox();
    RigidBody* b = newBox();
    b->setActive(false, false);
    system->addRigidBody(a);
    // Adding a body twice must have no effect: the count stays at 2 with b, and a holds a single
    // owner link.
    system->addRigidBody(a);
    system->addRigidBody(b);
    EXPECT_EQ(system->getRigidBodyCount(), 2);
    EXPECT_EQ(system->getActiveBodyCount(), 1);
    EXPECT_EQ(a->system, system);
    EXPECT_EQ(a->getOwnerLinkCount(), 1);
    EXPECT_EQ(system->childCount(), 2);

    RigidBody* stranger = newBox();
    // Removing a body that never joined must leave the list as it was.
    system->removeRigidBody(stranger);
    EXPECT_EQ(system->getRigidBodyCount(), 2);

    // A destroyed body leaves the system through its owner link.
    delete a;
    EXPECT_EQ(system->getRigidBodyCount(), 1);
    // The one active body is gone and b sleeps, so the active count drops to 0 while b moves up to
    // index 0.
    EXPECT_EQ(system->getActiveBodyCount(), 0);
    EXPECT_EQ(system->getBody(0), b);
    system->removeRigidBody(b);
    EXPECT_EQ(b->system, nullptr);
    EXPECT_EQ(b->getOwnerLinkCount(), 0);
    delete b;
    delete stranger;
    delete system;
}

}  // namespace
