#pragma once
// A world as the engine sets it up (one simulation system whose bodies
// integrate themselves), without gravity unless a test sets it, stepped in
// substeps of 0.02 s. Bodies and actions made through the fixture are
// deleted with it.
#include <gtest/gtest.h>

#include <vector>

#include "phbase/librarytest.h"
#include "phdynamics/world/action.h"
#include "phdynamics/world/simulationsystem.h"
#include "phdynamics/world/subspace.h"
#include "phdynamics/world/boxprimitive.h"

class SteppedWorldTest : public LibraryTest {
protected:
    static constexpr f32 kStep = 0.02f;

    void SetUp() override {
        LibraryTest::SetUp();
        world = phNew<Subspace>(MEMCLASS_WORLD, nullptr);
        world->setGravity(Vector4(0.0f, 0.0f, 0.0f));
        system = phNew<SimulationSystem>(MEMCLASS_BODY);
        world->addSystem(system, false);
        system->setWorldIntegrates(true);
        system->setIntegrator(SimulationSystem::INTEGRATOR_EULER);
    }
    void TearDown() override {
        for (Action* action : actions) delete action;
        for (RigidBody* body : bodies) delete body;
        delete system;
        delete world;
        LibraryTest::TearDown();
    }

    // A 1 m cube of the given mass (0 makes it fixed) at position.
    RigidBody* addBody(const Vector4& position, f32 mass = 2.0f) {
        RigidBody* body = phNew<RigidBody>(MEMCLASS_BODY);
        attachBox(*body, Vector4(0.5f, 0.5f, 0.5f), mass == 0.0f ? 1.0f : mass);
        if (mass == 0.0f) body->setMass(0.0f);
        const f32 p[3] = {position.x, position.y, position.z};
        body->setPositionAndRotation(p, kIdentityQuaternion);
        system->addRigidBody(body);
        bodies.push_back(body);
        return body;
    }
    // Adds the action to the system at priority 0 and deletes it at the end.
    template <class T>
    T* addAction(T* action) {
        system->addAction(action, 0);
        actions.push_back(action);
        return action;
    }

    void step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            time += kStep;
            SplitReal t;
            t.set(time);
            world->step(t, 1);
        }
    }

    Subspace* world = nullptr;
    SimulationSystem* system = nullptr;
    std::vector<RigidBody*> bodies;
    std::vector<Action*> actions;
    double time = 0.0;
};
