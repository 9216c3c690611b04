#pragma once
// The sample kart driving on a flat plane at y = 0 in a world stepped in
// substeps of 0.02 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "phdynamics/steppedworld.h"
#include "phdynamics/world/deactivationaction.h"
#include "phvehicle/kartbuild.h"
#include "phvehicle/vehicleaction.h"
#include "phvehicle/vehicleinstance.h"

class KartTest : public SteppedWorldTest {
protected:
    void SetUp() override {
        SteppedWorldTest::SetUp();
        world->setGravity(Vector4(0.0f, -9.81f, 0.0f));
        // A kart at rest must not be put to sleep under the test.
        world->getDeactivationAction()->setPeriods(INFINITY, INFINITY);
        ground = addPlane(Vector4(0.0f, 1.0f, 0.0f));
    }
    void TearDown() override {
        delete action;
        delete instance;
        SteppedWorldTest::TearDown();
    }

    // The components, their raycast setup, and the setup's verdict.
    struct Built {
        VehicleRaycastSetup raycast;
        VehicleExtraComponent* extras[1];
        const char* refusal;
    };
    // Builds the components from the setups; null refusal when they drive.
    Built buildComponents(const KartSetups& s) {
        Built built;
        built.raycast = buildKartComponents(s, addBody(Vector4(0.0f, 0.7f, 0.0f), 100.0f), &handler, built.extras);
        built.refusal = VehicleInstance::checkSetup(built.raycast);
        return built;
    }
    static void deleteComponents(Built& built) {
        VehicleRaycastSetup& r = built.raycast;
        delete r.wheels;
        delete r.chassis;
        delete r.steering;
        delete r.engine;
        delete r.transmission;
        delete r.brake;
        delete r.suspension;
        delete r.aerodynamics;
        delete r.input;
        delete built.extras[0];
    }
    // The kart in the world, its chassis 0.7 m above the ground.
    void buildKart(const KartSetups& s = KartSetups()) {
        Built built = buildComponents(s);
        ASSERT_EQ(built.refusal, nullptr) << built.refusal;
        instance = VehicleInstance::create(built.raycast);
        ASSERT_NE(instance, nullptr);
        chassis = instance->chassisBody;
        action = addAction(phNew<VehicleAction>(MEMCLASS_VEHICLE, instance));
        actions.pop_back();  // deleted before the instance
    }

    // A fixed body outside the system whose plane through the origin (the
    // half-space below normal . p = 0) the wheel rays hit.
    RigidBody* addPlane(const Vector4& normal) {
        RigidBody* body = addBody(Vector4(0.0f, 0.0f, 0.0f), 0.0f);
        body->friction = 1.0f;
        system->removeRigidBody(body);
        PrimitiveDescriptor::PlaneShape plane = {{normal.x, normal.y, normal.z, 0.0f}, 0.0f};
        PrimitiveDescriptor descriptor;
        descriptor.type = PrimitiveDescriptor::PLANE;
        descriptor.plane = &plane;
        handler.primitives.push_back(body->createPrimitive(descriptor));
        return body;
    }

    f32 forwardSpeed() const { return instance->chassis->forwardSpeed(); }
    // Drives with the pedal (negative accelerates) and steering for a time.
    void drive(f32 pedal, f32 steer, f32 seconds) {
        instance->input->rawPedal = pedal;
        instance->input->rawSteering = steer;
        step(static_cast<int>(std::lround(seconds / kStep)));
    }

    RigidBody* ground = nullptr;
    PrimitiveRaycastHandler handler;
    VehicleInstance* instance = nullptr;
    VehicleAction* action = nullptr;
    RigidBody* chassis = nullptr;
};
