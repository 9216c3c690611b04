// Collision detection: the sweep-and-prune broadphase of a race (8 karts
// driving among 500 static props) and of 2,000 bodies moving at once; a
// whole world step of a pile of 50 boxes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "phcollide/collisiondetector.h"
#include "phcollide/primitive.h"
#include "phcollide/worldscenes.h"
#include "phdynamics/world/rigidbody.h"

namespace {

// The detector and the boxes in Scene::place must use the same margin.
constexpr f32 kTolerance = 0.1f;

// A detector with sphere bodies but no world to step them: callers move bodies through place and
// then run the broadphase themselves. The scene owns everything in all; moving is the subset that
// is not fixed, in the order added, so callers can index it in parallel with their own data.
struct Scene {
    CollisionDetector* detector = phNew<CollisionDetector>(MEMCLASS_COLLISION, kTolerance);
    std::vector<RigidBody*> moving;
    std::vector<RigidBody*> all;

    ~Scene() {
        for (RigidBody* body : all) delete body;
        delete detector;
    }

    RigidBody* add(const Vector4& position, f32 radius, bool fixed) {
        RigidBody* body = phNew<RigidBody>(MEMCLASS_BODY);
        PrimitiveDescriptor sphere;
        sphere.type = PrimitiveDescriptor::SPHERE;
        sphere.radius = radius;
        sphere.mass = 1.0f;
        body->createPrimitive(sphere);
        // The body is placed, and fixed if asked, before the detector sees its primitive, so it
        // enters with a current bounding box.
        place(*body, position);
        if (fixed) body->makeFixed();
        detector->addCollidable(body->primitives[0]);
        all.push_back(body);
        if (!fixed) moving.push_back(body);
        return body;
    }

    static void place(RigidBody& body, const Vector4& position) {
        const f32 p[3] = {position.x, position.y, position.z};
        body.setPositionAndRotation(p, kIdentityQuaternion);
        // No world step runs here to refresh the boxes, so without this the broadphase would sweep
        // the old places.
        for (Primitive* primitive : body.primitives) primitive->updateAabb(kTolerance);
    }
};

void report(benchmark::State& state, const Scene& scene, size_t pairs) {
    state.counters["sweeps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bodies"] = static_cast<double>(scene.all.size());
    state.counters["pairs"] = static_cast<double>(pairs);
}

// Karts on a ring road 400 m round, props scattered along both sides.
void BM_BroadphaseKartsAmongProps(benchmark::State& state) {
    Scene scene;
    // A constant seed gives every run the same props, so timings compare.
    std::mt19937 random(7);
    std::uniform_real_distribution<f32> unit(0.0f, 1.0f);
    const f32 radius = 400.0f / (2.0f * 3.14159265f);
    for (int i = 0; i < 500; ++i) {
        const f32 angle = 6.2831853f * unit(random);
        // Odd props lie 8 to 12 m outside the ring's radius, about 63.7 m, and even ones 4 to 8 m
        // inside it. The karts weave by up to 6 m either way, so they come near both bands.
        const f32 r = radius + (i % 2 ? 8.0f : -8.0f) + 4.0f * unit(random);
        scene.add(Vector4(r * std::cos(angle), 0.5f, r * std::sin(angle)), 0.4f + unit(random), true);
    }
    for (int k = 0; k < 8; ++k) scene.add(Vector4(radius, 0.5f, 0.0f), 1.2f, false);
    f32 t = 0.0f;
    size_t pairs = 0;
    for (auto _ : state) {
        t += 0.02f;
        for (size_t k = 0; k < scene.moving.size(); ++k) {
            // Kart k starts 0.01 * k radian ahead and goes 2 % faster per index, so the field
            // slowly spreads. Kart 0 turns 0.0016 radian per sweep, about 10 cm along the ring.
            const f32 angle = 0.08f * t * (1.0f + 0.02f * static_cast<f32>(k)) + 0.01f * static_cast<f32>(k);
            const f32 lane = radius + 6.0f * std::sin(0.7f * t + static_cast<f32>(k));
            Scene::place(*scene.moving[k], Vector4(lane * std::cos(angle), 0.5f, lane * std::sin(angle)));
        }
        scene.detector->fullBroadphase();
        pairs = static_cast<size_t>(scene.detector->getBroadphasePairs().getSize());
    }
    report(state, scene, pairs);
}
BENCHMARK(BM_BroadphaseKartsAmongProps);

// 2,000 bodies drifting inside a 60 m cube.
void BM_BroadphaseManyMovingBodies(benchmark::State& state) {
    Scene scene;
    std::mt19937 random(11);
    std::uniform_real_distribution<f32> unit(0.0f, 1.0f);
    std::vector<Vector4> velocity;
    for (int i = 0; i < 2000; ++i) {
        scene.add(Vector4(60 * unit(random), 60 * unit(random), 60 * unit(random)), 0.3f + 0.5f * unit(random), false);
        velocity.emplace_back(unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f);
    }
    size_t pairs = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < scene.moving.size(); ++i) {
            RigidBody& body = *scene.moving[i];
            // velocity[i] belongs to moving[i] because every body here was added as moving. A
            // component lies within 0.5, so a sweep shifts a body by at most 5 cm per axis.
            Vector4 p = body.transform.getTranslation() + velocity[i] * 0.1f;
            // A body past a wall is not clamped: its velocity flips, and the next sweep brings it
            // back by the step that took it out.
            for (int k = 0; k < 3; ++k)
                if (p[k] < 0.0f || p[k] > 60.0f) velocity[i][k] = -velocity[i][k];
            Scene::place(body, p);
        }
        scene.detector->fullBroadphase();
        pairs = static_cast<size_t>(scene.detector->getBroadphasePairs().getSize());
    }
    report(state, scene, pairs);
}
BENCHMARK(BM_BroadphaseManyMovingBodies);

// One world step (detection, resolution, integration) of 50 boxes dropped
// in a column, over the 10 s in which they tumble into a pile and settle;
// then the pile starts again.
void BM_PileOfFiftyBoxesStep(benchmark::State& state) {
    constexpr int kSteps = 500;
    std::unique_ptr<WorldScene> scene;
    for (auto _ : state) {
        if (!scene || scene->frames == kSteps) {
            state.PauseTiming();
            // The old world is destroyed before the new one is built, so two never exist at once;
            // both steps fall inside the timing pause.
            scene.reset();
            scene = std::make_unique<WorldScene>();
            scene->addPile(50);
            state.ResumeTiming();
        }
        scene->frame();
    }
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// 2,000 steps are four whole runs of 500, so the fall, the tumbling and the settled pile weigh in
// the average by their true share.
BENCHMARK(BM_PileOfFiftyBoxesStep)->Iterations(2000);

}  // namespace
