// Stepping free rigid bodies: the integration, actions and bounding-volume
// phases of a simulation system, two substeps per step as the game runs.
#include <benchmark/benchmark.h>

#include <vector>

#include "phdynamics/world/rigidbody.h"
#include "phdynamics/world/simulationsystem.h"

namespace {

// Gravity on every active body, as the world's actions phase applies it.
void stepSystem(SimulationSystem& system, SplitReal& time, f32 dt) {
    system.applyGravity(Vector4(0.0f, -9.81f, 0.0f));
    system.applyActions(time);
    time += dt;
    system.integrate(time);
    system.updateBounds();
}

void BM_StepFreeBodies(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    SimulationSystem* system = phNew<SimulationSystem>(MEMCLASS_BODY);
    system->setWorldIntegrates(true);
    system->setIntegrator(SimulationSystem::INTEGRATOR_EULER);
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < count; ++i) {
        RigidBody* body = phNew<RigidBody>(MEMCLASS_BODY);
        PrimitiveDescriptor sphere;
        sphere.type = PrimitiveDescriptor::SPHERE;
        sphere.radius = 0.5f;
        sphere.mass = 1.0f;
        body->createPrimitive(sphere);
        const f32 p[3] = {static_cast<f32>(i % 32) * 2.0f, 10.0f, static_cast<f32>(i / 32) * 2.0f};
        body->setPositionAndRotation(p, kIdentityQuaternion);
        body->angularVelocity.set(0.1f, 0.2f, 0.3f);
        system->addRigidBody(body);
        bodies.push_back(body);
    }
    SplitReal time;
    const f32 substep = 0.02f;
    for (auto _ : state) {
        stepSystem(*system, time, substep);
        stepSystem(*system, time, substep);
    }
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bodies"] = count;
    for (RigidBody* body : bodies) delete body;
    delete system;
}
BENCHMARK(BM_StepFreeBodies)->Arg(1000);

}  // namespace
