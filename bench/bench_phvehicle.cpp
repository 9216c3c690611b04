// Eight sample karts driving in circles: one world step of 0.04 s in two
// substeps, as the game clamps its frames, with every kart's wheel rays,
// components and axle friction; on a flat plane, and on a 50,000-triangle
// rolling track mesh whose rays go through its k-DOP tree.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "phcollide/geometryprimitive.h"
#include "phcollide/trianglefixtures.h"

#include "phdynamics/world/deactivationaction.h"
#include "phdynamics/world/rigidbody.h"
#include "phdynamics/world/simulationsystem.h"
#include "phdynamics/world/subspace.h"
#include "phvehicle/kartbuild.h"
#include "phvehicle/vehicleaction.h"

namespace {

// Times whole world steps of eight karts whose pedal and steering are set once and then held. Both
// benchmarks share eightKarts and differ only in the ground that the wheel rays meet. The ground
// body is not added to the simulation system; the karts reach it through the ray-cast handler.
// Each kart is stepped by a VehicleAction on the system, and all building and 50 warm-up frames
// happen before the timed loop.
f32 rollingTrack(f32 x, f32 z) { return std::sin(x * 0.05f) * std::cos(z * 0.065f) * 3.0f; }

void eightKarts(benchmark::State& state, bool mesh) {
    Subspace* world = phNew<Subspace>(MEMCLASS_WORLD, nullptr);
    world->setGravity(Vector4(0.0f, -9.81f, 0.0f));
    // Infinite periods keep bodies from being put to rest, so the steps go on carrying the full
    // load of karts.
    world->getDeactivationAction()->setPeriods(INFINITY, INFINITY);
    SimulationSystem* system = phNew<SimulationSystem>(MEMCLASS_BODY);
    world->addSystem(system, false);
    system->setWorldIntegrates(true);
    system->setIntegrator(SimulationSystem::INTEGRATOR_EULER);

    RigidBody* ground = phNew<RigidBody>(MEMCLASS_BODY);
    PrimitiveDescriptor::PlaneShape plane = {{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f};
    // Made in both cases so that the teardown needs no test; on the plane it stays empty.
    phTriangleStore* track = phNew<phTriangleStore>(MEMCLASS_GEOMETRY);
    PrimitiveDescriptor descriptor;
    // The grid runs from -20 to 296 in x and from -150 to 166 in z, while the karts start at z = 0
    // with x from 0 to 210.
    if (mesh) {
        // 158 x 158 cells x 2 = 49,928 triangles around the karts' circles.
        addHeightGrid(*track, 158, 158, 2.0f, -20.0f, -150.0f, rollingTrack);
        descriptor.geometry = track;
    } else {
        descriptor.type = PrimitiveDescriptor::PLANE;
        descriptor.plane = &plane;
    }
    PrimitiveRaycastHandler handler;
    // The list holds the ground alone, so the rays are given no other kart's chassis to test.
    handler.primitives.push_back(ground->createPrimitive(descriptor));
    if (mesh) static_cast<GeometryPrimitive*>(handler.primitives[0])->acquireKdop();

    std::vector<VehicleInstance*> karts;
    std::vector<VehicleAction*> actions;
    std::vector<RigidBody*> chassisBodies;
    const KartSetups setups;
    for (int i = 0; i < 8; ++i) {
        RigidBody* chassis = phNew<RigidBody>(MEMCLASS_BODY);
        PrimitiveDescriptor sphere;
        sphere.type = PrimitiveDescriptor::SPHERE;
        sphere.radius = 0.8f;
        sphere.mass = 200.0f;
        chassis->createPrimitive(sphere);
        const f32 x = static_cast<f32>(i) * 30.0f;
        // The start height follows the ground under each kart, so all begin 0.6 above it on either
        // surface.
        const f32 p[3] = {x, (mesh ? rollingTrack(x, 0.0f) : 0.0f) + 0.6f, 0.0f};
        chassis->setPositionAndRotation(p, kIdentityQuaternion);
        system->addRigidBody(chassis);
        chassisBodies.push_back(chassis);
        VehicleExtraComponent* extras[1];
        VehicleInstance* kart = VehicleInstance::create(buildKartComponents(setups, chassis, &handler, extras));
        // A negative pedal drives forward; with the steering also held, the karts keep to their
        // circles.
        kart->input->rawPedal = -0.6f;
        kart->input->rawSteering = 0.5f;
        VehicleAction* action = phNew<VehicleAction>(MEMCLASS_VEHICLE, kart);
        system->addAction(action, 0);
        karts.push_back(kart);
        actions.push_back(action);
    }

    f32 seconds = 0.0f;
    // The world is given the time to reach, not the length of the step: 0.04, then 0.08 and so on,
    // each covered in two substeps of 0.02 s.
    auto frame = [&] {
        seconds += 0.04f;
        SplitReal t;
        t.set(seconds);
        world->step(t, 2);
    };
    // Under way before the timing starts.
    for (int i = 0; i < 50; ++i) frame();
    // The karts carry on from the 2 simulated seconds of the warm-up and are not reset between
    // iterations.
    for (auto _ : state) frame();
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);

    // Users go before what they use: actions before karts, karts before their chassis, the ground
    // before its mesh, and the system before the world.
    for (VehicleAction* action : actions) delete action;
    for (VehicleInstance* kart : karts) delete kart;
    for (RigidBody* body : chassisBodies) delete body;
    delete ground;
    delete track;
    delete system;
    delete world;
}

void BM_EightKartsOnAPlane(benchmark::State& state) { eightKarts(state, false); }
BENCHMARK(BM_EightKartsOnAPlane);

void BM_EightKartsOnATrackMesh(benchmark::State& state) { eightKarts(state, true); }
BENCHMARK(BM_EightKartsOnATrackMesh);

}  // namespace
