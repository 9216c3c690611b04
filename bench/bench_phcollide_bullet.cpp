// Side by side with the Bullet physics library: the same pile of 50 boxes
// (sizes, placements, masses, gravity, friction, restitution, time step and
// number of steps) simulated by our world and by Bullet's discrete dynamics
// world, in one run. Prints each one's steps per second and their ratio.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "phcollide/worldscenes.h"

namespace {

constexpr int kBoxes = 50;
// 10 s of the game: the boxes tumble into a pile and settle.
constexpr int kSteps = 500;
// Our contacts take mu = sqrt(fA fB) and e = rA rB; Bullet multiplies both.
// Each side gets values that give the same mu = 0.5 and e = 0.04.
constexpr f32 kFriction = 0.5f;
constexpr f32 kRestitution = 0.2f;

class BulletPile {
public:
    BulletPile()
        : m_dispatcher(&m_configuration),
          m_world(&m_dispatcher, &m_broadphase, &m_solver, &m_configuration),
          m_ground(btVector3(0, 1, 0), 0) {
        m_world.setGravity(btVector3(0, -9.81f, 0));
        add(&m_ground, 0.0f, btTransform::getIdentity());
        for (int i = 0; i < kBoxes; ++i) {
            const PileBox box = pileBox(i);
            m_shapes.push_back(std::make_unique<btBoxShape>(btVector3(box.half.x, box.half.y, box.half.z)));
            const btQuaternion q(box.rotation.x, box.rotation.y, box.rotation.z, box.rotation.w);
            add(m_shapes.back().get(), 1.0f, btTransform(q, btVector3(box.position.x, box.position.y, box.position.z)));
        }
    }
    ~BulletPile() {
        for (auto& body : m_bodies) m_world.removeRigidBody(body.get());
    }

    void step() { m_world.stepSimulation(WorldScene::kFrame, 1, WorldScene::kFrame); }

private:
    void add(btCollisionShape* shape, f32 mass, const btTransform& placement) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
        m_states.push_back(std::make_unique<btDefaultMotionState>(placement));
        btRigidBody::btRigidBodyConstructionInfo info(mass, m_states.back().get(), shape, inertia);
        info.m_friction = std::sqrt(kFriction);
        info.m_restitution = kRestitution;
        m_bodies.push_back(std::make_unique<btRigidBody>(info));
        m_world.addRigidBody(m_bodies.back().get());
    }

    btDefaultCollisionConfiguration m_configuration;
    btCollisionDispatcher m_dispatcher;
    btDbvtBroadphase m_broadphase;
    btSequentialImpulseConstraintSolver m_solver;
    btDiscreteDynamicsWorld m_world;
    btStaticPlaneShape m_ground;
    std::vector<std::unique_ptr<btBoxShape>> m_shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> m_states;
    std::vector<std::unique_ptr<btRigidBody>> m_bodies;
};

template <class Step>
double secondsOf(Step step) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PileOfFiftyBoxesAgainstBullet(benchmark::State& state) {
    double ours = 0.0;
    double bullet = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<WorldScene>();
        scene->addPile(kBoxes);
        for (RigidBody* body : scene->bodies) {
            body->friction = kFriction;
            body->restitution = kRestitution;
        }
        auto peer = std::make_unique<BulletPile>();
        state.ResumeTiming();
        ours += secondsOf([&] { scene->frame(); });
        bullet += secondsOf([&] { peer->step(); });
        state.PauseTiming();
        scene.reset();
        peer.reset();
        state.ResumeTiming();
    }
    const double steps = static_cast<double>(kSteps) * static_cast<double>(state.iterations());
    state.counters["orx_steps/s"] = steps / ours;
    state.counters["bullet_steps/s"] = steps / bullet;
    // Above 1: our world steps faster.
    state.counters["orx/bullet"] = bullet / ours;
}
BENCHMARK(BM_PileOfFiftyBoxesAgainstBullet)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
