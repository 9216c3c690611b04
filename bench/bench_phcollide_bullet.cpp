// Side by side with the Bullet physics library: the same scenes (shapes,
// placements, masses, gravity, friction, restitution, time step and number
// of steps) simulated by our world, set up as the engine sets it up, and by
// Bullet's discrete dynamics world. The two run in turn, several times; each
// scene prints both medians, their ratio, what each world ended with (bodies
// still in the world, at rest, asleep, boxes still stacked and columns
// still standing, bodies hanging in a heap, how far the slope boxes went,
// karts still on the track) and whether the two ended in the same physical
// state, and for the slope whether each slid as friction says. The piles
// run in several layouts and print the median over them. A body is at rest when it moved and turned no more over the last half second
// than one going 5 cm/s: its velocity alone cannot say so, since ours ends a
// step with that step's gravity in it (0.2 m/s) until the next step's
// contacts take it away, where Bullet's ends with its contacts solved.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "phcollide/trianglefixtures.h"
#include "phcollide/worldscenes.h"
#include "phvehicle/kartbuild.h"
#include "phvehicle/vehicleaction.h"

namespace {

constexpr f32 kPi = 3.14159265f;

// One body of a scene; mass 0 is fixed.
struct BodySpec {
    bool sphere = false;
    Vector4 half;  // box half extents; x is the sphere's radius
    f32 mass = 1.0f;
    Vector4 position;
    Quaternion rotation = kIdentityQuaternion;
    // The contact friction against the ground (1 on the ground's side).
    f32 friction = 0.5f;
    // In a stack: how many boxes stand below it, plus one.
    f32 level = 1.0f;
};

struct SceneSpec {
    std::string name;
    int steps = 500;
    int runs = 5;
    Vector4 gravity = Vector4(0, -9.81f, 0);
    bool plane = true;
    // Bumpy ground of about 50,000 triangles instead of the plane.
    bool trackMesh = false;
    // Fixed boxes (walls), then the moving bodies.
    std::vector<BodySpec> walls;
    std::vector<BodySpec> bodies;
    // Bodies outside |x|, |z| < bound or below y = -1 have left the world.
    f32 bound = 1000.0f;
    // Stack columns: how many boxes from the first body on stand in columns,
    // the gap each box was set down above the one below, and how many boxes
    // each column holds, in order.
    int stacked = 0;
    f32 stackGap = 0.01f;
    std::vector<int> columns;
    // Slope boxes: mu and the angle of the (tilted) gravity.
    f32 slopeAngle = 0.0f;
    // Whether bodies hanging in the heap are watched for (see HangWatch).
    bool watchHanging = false;
    // Sample karts driving circles on the ground, half throttle and half
    // steering, in two rows of four, their circles apart.
    int karts = 0;
};

constexpr f32 kKartRows[2] = {30.0f, 58.0f};
constexpr f32 kKartSpacing = 26.0f;
// Our pedal -0.6 in low gear and Bullet's engine force give the karts
// about the same pull.
constexpr f32 kKartPedal = -0.6f;
constexpr f32 kBulletEngineForce = 300.0f;
constexpr f32 kKartSteering = 0.5f;

Vector4 kartStart(int i, f32 (*height)(f32, f32)) {
    const f32 x = kKartSpacing * (static_cast<f32>(i % 4) - 1.5f);
    const f32 z = kKartRows[i / 4 % 2];
    return Vector4(x, height(x, z) + 0.7f, z);
}

// The contact values each side combines: ours mu = sqrt(fA fB), e = rA rB;
// Bullet multiplies both. The ground has friction 1 in both.
constexpr f32 kRestitution = 0.2f;

// Where a moving body stands, and whether it is awake.
struct Pose {
    Vector4 position;
    Quaternion rotation;
    bool awake = true;
    f32 speed = 0.0f;
};

// At rest is judged over this last stretch of a run: half a second.
constexpr int kSettleSteps = 25;
// At rest: no point of the body (within its largest half extent of the
// centre) went faster on average than this over the stretch.
constexpr f32 kRestSpeed = 0.05f;
// The same physical state: as many bodies at rest within this share of the
// bodies (and one body).
constexpr f32 kRestShare = 0.05f;
// A slope box slides as friction says within this share of the closed form
// (and 3 cm).
constexpr f32 kSlideShare = 0.1f;

// What a world ended with.
struct EndState {
    int inWorld = 0;
    int atRest = 0;
    // Taken out of the simulation until something wakes them.
    int asleep = 0;
    // The fewest and the most asleep after any step of the settling stretch:
    // a heap that fell asleep body by body wakes whole when a body comes at
    // it faster than the waking speed, so one moment says little.
    int fewestAsleep = 0;
    int mostAsleep = 0;
    // The step after which every body slept to the end; -1 when some did
    // not.
    int allAsleepFrom = -1;
    int stacked = 0;
    // Whether each body still stands in its column; the columns all of whose
    // boxes do.
    std::vector<bool> standingBodies;
    int columnsStanding = 0;
    std::vector<f32> slid;
    // Karts still on the track, wheels down.
    int kartsOnTrack = 0;
    // Of a watched heap: the bodies that hung in it, the most at once, and
    // the fastest any body went.
    int hanging = 0;
    int mostHanging = 0;
    f32 fastest = 0.0f;

    std::string text(const SceneSpec& scene) const {
        char line[160];
        std::snprintf(line, sizeof line, "in world %d/%zu, at rest %d, asleep %d (%d to %d over the last %.1f s)", inWorld,
                      scene.bodies.size(), atRest, asleep, fewestAsleep, mostAsleep,
                      static_cast<f32>(kSettleSteps) * WorldScene::kFrame);
        std::string s = line;
        if (allAsleepFrom >= 0) {
            std::snprintf(line, sizeof line, ", all asleep after %.2f s",
                          static_cast<f32>(allAsleepFrom) * WorldScene::kFrame);
            s += line;
        }
        if (scene.stacked) {
            std::snprintf(line, sizeof line, ", stacked %d/%d", stacked, scene.stacked);
            s += line;
        }
        if (!scene.columns.empty()) {
            std::snprintf(line, sizeof line, ", columns standing %d/%zu", columnsStanding, scene.columns.size());
            s += line;
        }
        if (scene.karts) {
            std::snprintf(line, sizeof line, ", karts on the track %d/%d", kartsOnTrack, scene.karts);
            s += line;
        }
        if (scene.watchHanging) {
            std::snprintf(line, sizeof line, ", hanging %d (at most %d at once), fastest %.1f m/s", hanging,
                          mostHanging, fastest);
            s += line;
        }
        for (f32 d : slid) {
            std::snprintf(line, sizeof line, ", slid %.2f m", d);
            s += line;
        }
        return s;
    }
};

// The angle between two orientations.
f32 turnBetween(const Quaternion& a, const Quaternion& b) {
    const f32 d = std::fabs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z);
    return 2.0f * std::acos(std::fmin(d, 1.0f));
}

// Body i's end from its pose at the start of the settling stretch and at the
// end of the run.
void judge(const SceneSpec& scene, size_t i, const Pose& before, const Pose& after, EndState& end) {
    const BodySpec& b = scene.bodies[i];
    const Vector4& p = after.position;
    if (!after.awake) ++end.asleep;
    if (std::isfinite(p.y) && p.y > -1.0f && std::fabs(p.x) < scene.bound && std::fabs(p.z) < scene.bound)
        ++end.inWorld;
    const f32 reach = std::fmax(b.half.x, std::fmax(b.half.y, b.half.z));
    const f32 travel = length(p - before.position) + reach * turnBetween(before.rotation, after.rotation);
    if (travel < kRestSpeed * static_cast<f32>(kSettleSteps) * WorldScene::kFrame) ++end.atRest;
    const Vector4 moved = p - b.position;
    // Stacked: less than 5 cm sideways, and down no more than the stack's
    // gaps and 2 cm per box below. Standing in its column: the same, but a
    // column that crept sideways by up to a quarter of a box still stands.
    const f32 sideways = std::hypot(moved.x, moved.z);
    const bool atLevel = static_cast<int>(i) < scene.stacked && moved.y > -(scene.stackGap + 0.02f) * b.level;
    if (atLevel && sideways < 0.05f) ++end.stacked;
    end.standingBodies.push_back(atLevel && sideways < 0.25f);
    if (scene.slopeAngle != 0.0f) end.slid.push_back(length(moved));
}

f32 trackHeight(f32 x, f32 z) { return 0.3f * std::sin(0.35f * x) * std::cos(0.3f * z); }

constexpr int kTrackCells = 157;
constexpr f32 kTrackCell = 1.0f;

// A kart is on the track while its chassis is above the ground, within it,
// and upright.
void judgeKart(const SceneSpec& scene, const Vector4& p, const Vector4& up, EndState& end) {
    if (std::isfinite(p.y) && p.y > trackHeight(p.x, p.z) && std::fabs(p.x) < scene.bound &&
        std::fabs(p.z) < scene.bound && up.y > 0.7f)
        ++end.kartsOnTrack;
}

class OurWorld {
public:
    explicit OurWorld(const SceneSpec& scene) : m_scene(scene) {
        m_world.world->setGravity(scene.gravity);
        RigidBody* ground = nullptr;
        if (scene.trackMesh) {
            phTriangleStore* mesh = phNew<phTriangleStore>(MEMCLASS_GEOMETRY);
            const f32 corner = -0.5f * kTrackCell * kTrackCells;
            addHeightGrid(*mesh, kTrackCells, kTrackCells, kTrackCell, corner, corner, trackHeight);
            giveMopp(*mesh);
            ground = m_world.addMesh(mesh, 0.0f, Vector4());
        } else {
            ground = m_world.addPlane(Vector4(0, 1, 0), Vector4());
        }
        ground->friction = 1.0f;
        ground->restitution = kRestitution;
        for (const std::vector<BodySpec>* list : {&scene.walls, &scene.bodies}) {
            for (const BodySpec& b : *list) {
                RigidBody* body = b.sphere ? m_world.addSphere(b.half.x, b.mass, b.position)
                                           : m_world.addBox(b.half, b.mass, b.position, b.rotation);
                body->friction = b.friction * b.friction;
                body->restitution = kRestitution;
                if (list == &scene.bodies) m_moving.push_back(body);
            }
        }
        m_handler.primitives.push_back(ground->primitives[0]);
        const KartSetups setups;
        for (int i = 0; i < scene.karts; ++i) {
            RigidBody* chassis = m_world.addBox(Vector4(0.6f, 0.25f, 0.9f), 200.0f, kartStart(i, trackHeight));
            VehicleExtraComponent* extras[1];
            VehicleInstance* kart = VehicleInstance::create(buildKartComponents(setups, chassis, &m_handler, extras));
            kart->input->rawPedal = kKartPedal;
            kart->input->rawSteering = kKartSteering;
            m_kartActions.push_back(phNew<VehicleAction>(MEMCLASS_VEHICLE, kart));
            m_world.system->addAction(m_kartActions.back(), 0);
            m_karts.push_back(kart);
        }
    }
    ~OurWorld() {
        for (VehicleAction* action : m_kartActions) {
            m_world.system->removeAction(action);
            delete action;
        }
        for (VehicleInstance* kart : m_karts) delete kart;
    }
    OurWorld(const OurWorld&) = delete;
    OurWorld& operator=(const OurWorld&) = delete;
    void step() { m_world.frame(); }
    std::vector<Pose> poses() const {
        std::vector<Pose> out;
        for (const RigidBody* body : m_moving)
            out.push_back({body->position, body->rotation, body->isActive(), length(body->linearVelocity)});
        return out;
    }
    // With ORX_SIDE_SUM, a sum of the end positions: whether a change moved
    // any body.
    void printPositionSum() const {
        if (!std::getenv("ORX_SIDE_SUM")) return;
        double sum = 0;
        for (const RigidBody* body : m_moving) sum += body->position.x * 1.1 + body->position.y * 1.3 + body->position.z * 1.7;
        std::printf("position sum %.9g\n", sum);
    }
    void judgeKarts(EndState& e) const {
        for (const VehicleInstance* kart : m_karts) {
            const Vector4 up = kart->chassisBody->rotation.rotate(Vector4(0, 1, 0));
            judgeKart(m_scene, kart->chassisBody->position, up, e);
        }
    }

private:
    const SceneSpec& m_scene;
    WorldScene m_world;
    std::vector<RigidBody*> m_moving;
    PrimitiveRaycastHandler m_handler;
    std::vector<VehicleInstance*> m_karts;
    std::vector<VehicleAction*> m_kartActions;
};

class BulletWorld {
public:
    explicit BulletWorld(const SceneSpec& scene)
        : m_scene(scene),
          m_dispatcher(&m_configuration),
          m_world(&m_dispatcher, &m_broadphase, &m_solver, &m_configuration) {
        m_world.setGravity(btVector3(scene.gravity.x, scene.gravity.y, scene.gravity.z));
        if (scene.trackMesh) {
            const f32 corner = -0.5f * kTrackCell * kTrackCells;
            addHeightGrid(m_store, kTrackCells, kTrackCells, kTrackCell, corner, corner, trackHeight);
            btIndexedMesh part;
            part.m_numTriangles = static_cast<int>(m_store.getTriangleCount());
            part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m_store.getTriangles());
            part.m_triangleIndexStride = sizeof(IndexTriangle);
            part.m_numVertices = static_cast<int>(m_store.getVertexCount());
            part.m_vertexBase = reinterpret_cast<const unsigned char*>(m_store.getVertices());
            part.m_vertexStride = sizeof(Vector4);
            part.m_indexType = PHY_SHORT;
            part.m_vertexType = PHY_FLOAT;
            m_mesh.addIndexedMesh(part, PHY_SHORT);
            m_shapes.push_back(std::make_unique<btBvhTriangleMeshShape>(&m_mesh, true));
        } else {
            m_shapes.push_back(std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0));
        }
        add(m_shapes.back().get(), 0.0f, btTransform::getIdentity(), 1.0f);
        for (const std::vector<BodySpec>* list : {&scene.walls, &scene.bodies}) {
            for (const BodySpec& b : *list) {
                if (b.sphere)
                    m_shapes.push_back(std::make_unique<btSphereShape>(b.half.x));
                else
                    m_shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.half.x, b.half.y, b.half.z)));
                const btQuaternion q(b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w);
                const btVector3 at(b.position.x, b.position.y, b.position.z);
                btRigidBody* body = add(m_shapes.back().get(), b.mass, btTransform(q, at), b.friction);
                if (list == &scene.bodies) m_moving.push_back(body);
            }
        }
        if (scene.karts) m_raycaster = std::make_unique<btDefaultVehicleRaycaster>(&m_world);
        for (int i = 0; i < scene.karts; ++i) addKart(kartStart(i, trackHeight));
    }
    ~BulletWorld() {
        for (auto& kart : m_karts) m_world.removeVehicle(kart.get());
        for (auto& body : m_bodies) m_world.removeRigidBody(body.get());
    }

    void step() {
        for (auto& kart : m_karts) {
            for (int w = 2; w < 4; ++w) kart->applyEngineForce(kBulletEngineForce, w);
            // Half steering is a quarter of the 30 degree maximum on our
            // kart's steering curve.
            for (int w = 0; w < 2; ++w) kart->setSteeringValue(0.25f * 30.0f * kPi / 180.0f, w);
        }
        m_world.stepSimulation(WorldScene::kFrame, 1, WorldScene::kFrame);
    }
    std::vector<Pose> poses() const {
        std::vector<Pose> out;
        for (const btRigidBody* body : m_moving) {
            const btVector3 p = body->getCenterOfMassPosition();
            const btQuaternion q = body->getOrientation();
            out.push_back({Vector4(p.x(), p.y(), p.z()), Quaternion(q.w(), q.x(), q.y(), q.z()), body->isActive(),
                           body->getLinearVelocity().length()});
        }
        return out;
    }
    void judgeKarts(EndState& e) const {
        for (const auto& kart : m_karts) {
            const btTransform& t = kart->getRigidBody()->getCenterOfMassTransform();
            const btVector3 up = t.getBasis().getColumn(1);
            judgeKart(m_scene, Vector4(t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z()),
                      Vector4(up.x(), up.y(), up.z()), e);
        }
    }

private:
    // The sample kart's chassis, wheels and springs: forward +z, up +y.
    void addKart(const Vector4& at) {
        m_shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.6f, 0.25f, 0.9f)));
        btRigidBody* chassis = add(m_shapes.back().get(), 200.0f,
                                   btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)), 0.5f);
        chassis->setActivationState(DISABLE_DEACTIVATION);
        btRaycastVehicle::btVehicleTuning tuning;
        tuning.m_suspensionStiffness = KartSetups::kStrength;
        tuning.m_frictionSlip = 1.2f;
        m_karts.push_back(std::make_unique<btRaycastVehicle>(tuning, chassis, m_raycaster.get()));
        btRaycastVehicle& kart = *m_karts.back();
        kart.setCoordinateSystem(0, 1, 2);
        for (int w = 0; w < KartSetups::WHEELS; ++w) {
            const bool front = w < 2;
            const btVector3 hardPoint(w % 2 ? 0.75f : -0.75f, 0.0f, front ? 0.7f : -0.7f);
            kart.addWheel(hardPoint, btVector3(0, -1, 0), btVector3(-1, 0, 0), KartSetups::kRestLength,
                          KartSetups::kRadius, tuning, front);
        }
        m_world.addVehicle(&kart);
    }

    btRigidBody* add(btCollisionShape* shape, f32 mass, const btTransform& placement, f32 friction) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
        m_states.push_back(std::make_unique<btDefaultMotionState>(placement));
        btRigidBody::btRigidBodyConstructionInfo info(mass, m_states.back().get(), shape, inertia);
        info.m_friction = friction;
        info.m_restitution = kRestitution;
        m_bodies.push_back(std::make_unique<btRigidBody>(info));
        m_world.addRigidBody(m_bodies.back().get());
        return m_bodies.back().get();
    }

    const SceneSpec& m_scene;
    phTriangleStore m_store;
    btTriangleIndexVertexArray m_mesh;
    btDefaultCollisionConfiguration m_configuration;
    btCollisionDispatcher m_dispatcher;
    btDbvtBroadphase m_broadphase;
    btSequentialImpulseConstraintSolver m_solver;
    btDiscreteDynamicsWorld m_world;
    std::vector<std::unique_ptr<btCollisionShape>> m_shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> m_states;
    std::vector<std::unique_ptr<btRigidBody>> m_bodies;
    std::vector<btRigidBody*> m_moving;
    std::unique_ptr<btVehicleRaycaster> m_raycaster;
    std::vector<std::unique_ptr<btRaycastVehicle>> m_karts;
};

// Whether two ends are the same physical state; what differs, when not.
std::string differences(const SceneSpec& scene, const EndState& a, const EndState& b) {
    std::string out;
    char line[120];
    auto differ = [&](const char* what, int x, int y, int slack) {
        if (std::abs(x - y) <= slack) return;
        std::snprintf(line, sizeof line, "%s%s %d against %d", out.empty() ? "" : ", ", what, x, y);
        out += line;
    };
    differ("in world", a.inWorld, b.inWorld, 0);
    const int restSlack = std::max(1, static_cast<int>(kRestShare * static_cast<f32>(scene.bodies.size())));
    differ("at rest", a.atRest, b.atRest, restSlack);
    differ("stacked", a.stacked, b.stacked, 0);
    differ("columns standing", a.columnsStanding, b.columnsStanding, 0);
    differ("karts on the track", a.kartsOnTrack, b.kartsOnTrack, 0);
    return out;
}

// How far slope box i slides in the scene's time: 0.5 g (sin a - mu cos a)
// t^2, none where friction holds it.
f32 closedFormSlide(const SceneSpec& scene, size_t i) {
    const f32 t = static_cast<f32>(scene.steps) * WorldScene::kFrame;
    const f32 a = scene.slopeAngle;
    const f32 pull = std::sin(a) - scene.bodies[i].friction * std::cos(a);
    return pull > 0.0f ? 0.5f * 9.81f * pull * t * t : 0.0f;
}

// The slides that are off the closed form; empty when all are within.
std::string offClosedForm(const SceneSpec& scene, const EndState& end) {
    std::string out;
    char line[80];
    for (size_t i = 0; i < end.slid.size(); ++i) {
        const f32 wanted = closedFormSlide(scene, i);
        if (std::fabs(end.slid[i] - wanted) <= std::fmax(0.03f, kSlideShare * wanted)) continue;
        std::snprintf(line, sizeof line, "%s%.2f m against %.2f m", out.empty() ? "" : ", ", end.slid[i], wanted);
        out += line;
    }
    return out;
}

// A body hangs in a heap while it holds a speed above 3 m/s for more than
// half a second and moves less than 0.3 m over that half second: a velocity
// that nothing takes away, where a body held fast should have none.
class HangWatch {
public:
    static constexpr f32 kSpeed = 3.0f;
    static constexpr f32 kReach = 0.3f;

    void look(const std::vector<Pose>& poses, EndState& end) {
        if (m_fastFor.empty()) {
            m_fastFor.assign(poses.size(), 0);
            m_hung.assign(poses.size(), false);
            m_path.assign(poses.size() * kSteps, Vector4());
        }
        int now = 0;
        for (size_t i = 0; i < poses.size(); ++i) {
            end.fastest = std::max(end.fastest, poses[i].speed);
            m_fastFor[i] = poses[i].speed > kSpeed ? m_fastFor[i] + 1 : 0;
            Vector4& halfASecondAgo = m_path[i * kSteps + m_step % kSteps];
            const bool hangs = m_fastFor[i] > kSteps && length(poses[i].position - halfASecondAgo) < kReach;
            halfASecondAgo = poses[i].position;
            now += hangs ? 1 : 0;
            if (hangs && !m_hung[i]) ++end.hanging;
            m_hung[i] = m_hung[i] || hangs;
        }
        end.mostHanging = std::max(end.mostHanging, now);
        ++m_step;
    }

private:
    // Half a second of steps.
    static constexpr int kSteps = kSettleSteps;
    std::vector<int> m_fastFor;
    std::vector<bool> m_hung;
    // Each body's positions over the last half second, in a ring.
    std::vector<Vector4> m_path;
    size_t m_step = 0;
};

// Milliseconds per step of one run, and the world's end.
template <class World>
double run(const SceneSpec& scene, EndState& end) {
    auto world = std::make_unique<World>(scene);
    std::vector<Pose> before;
    double ms = 0.0;
    end = EndState();
    end.fewestAsleep = static_cast<int>(scene.bodies.size());
    HangWatch hangs;
    for (int i = 0; i < scene.steps; ++i) {
        // The poses are taken outside the timing.
        const bool settling = i >= scene.steps - kSettleSteps;
        if (i == scene.steps - kSettleSteps) before = world->poses();
        const auto start = std::chrono::steady_clock::now();
        world->step();
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const std::vector<Pose> poses = world->poses();
        if (scene.watchHanging) hangs.look(poses, end);
        int asleep = 0;
        for (const Pose& pose : poses) asleep += pose.awake ? 0 : 1;
        if (asleep < static_cast<int>(poses.size()))
            end.allAsleepFrom = -1;
        else if (end.allAsleepFrom < 0)
            end.allAsleepFrom = i + 1;
        if (!settling) continue;
        end.fewestAsleep = std::min(end.fewestAsleep, asleep);
        end.mostAsleep = std::max(end.mostAsleep, asleep);
    }
    const std::vector<Pose> after = world->poses();
    if constexpr (std::is_same_v<World, OurWorld>) world->printPositionSum();
    for (size_t i = 0; i < after.size(); ++i) judge(scene, i, before[i], after[i], end);
    size_t first = 0;
    for (int boxes : scene.columns) {
        const auto from = end.standingBodies.begin() + static_cast<std::ptrdiff_t>(first);
        if (std::all_of(from, from + boxes, [](bool b) { return b; })) ++end.columnsStanding;
        first += static_cast<size_t>(boxes);
    }
    world->judgeKarts(end);
    return ms / scene.steps;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One layout's medians and the two worlds' ends.
struct Measure {
    double ours = 0.0, bullet = 0.0;
    EndState ourEnd, bulletEnd;
};

// The two worlds in turn on each layout, the first one alternating; each
// pass runs every layout, so that a busy moment of the machine falls on
// them alike.
std::vector<Measure> measure(const std::vector<SceneSpec>& layouts, int runs) {
    if (const char* forced = std::getenv("ORX_SIDE_RUNS")) runs = std::max(1, std::atoi(forced));
    std::vector<std::vector<double>> ours(layouts.size()), bullet(layouts.size());
    std::vector<Measure> out(layouts.size());
    for (int r = 0; r < runs; ++r) {
        for (size_t l = 0; l < layouts.size(); ++l) {
            Measure& m = out[l];
            if ((static_cast<size_t>(r) + l) % 2 == 0) {
                ours[l].push_back(run<OurWorld>(layouts[l], m.ourEnd));
                bullet[l].push_back(run<BulletWorld>(layouts[l], m.bulletEnd));
            } else {
                bullet[l].push_back(run<BulletWorld>(layouts[l], m.bulletEnd));
                ours[l].push_back(run<OurWorld>(layouts[l], m.ourEnd));
            }
        }
    }
    for (size_t l = 0; l < layouts.size(); ++l) {
        out[l].ours = median(ours[l]);
        out[l].bullet = median(bullet[l]);
    }
    return out;
}

// Both medians and their ratio, what each world ended with, and whether the
// two ended in the same physical state (a faster wrong answer is not
// faster).
void printMeasure(const SceneSpec& scene, const Measure& m) {
    std::printf("%-10s orx %.3f ms/step, bullet %.3f ms/step, ratio %.2f\n", scene.name.c_str(), m.ours, m.bullet,
                m.ours / m.bullet);
    std::printf("%-10s orx:    %s\n", "", m.ourEnd.text(scene).c_str());
    std::printf("%-10s bullet: %s\n", "", m.bulletEnd.text(scene).c_str());
    const std::string differ = differences(scene, m.ourEnd, m.bulletEnd);
    std::printf("%-10s same end state (at rest within %.0f %% of the bodies): %s\n", "", 100.0f * kRestShare,
                differ.empty() ? "yes" : ("NO: " + differ).c_str());
}

void setCounters(benchmark::State& state, double ours, double bullet, double ratio) {
    state.counters["orx_ms/step"] = ours;
    state.counters["bullet_ms/step"] = bullet;
    state.counters["orx/bullet"] = ratio;
}

void sideBySide(benchmark::State& state, const SceneSpec& scene) {
    Measure m;
    for (auto _ : state) m = measure({scene}, scene.runs).front();
    setCounters(state, m.ours, m.bullet, m.ours / m.bullet);
    printMeasure(scene, m);
    if (scene.slopeAngle == 0.0f) return;
    const std::string ourSlides = offClosedForm(scene, m.ourEnd), bulletSlides = offClosedForm(scene, m.bulletEnd);
    std::printf("%-10s slid as the closed form within %.0f %%: orx %s, bullet %s\n", "", 100.0f * kSlideShare,
                ourSlides.empty() ? "yes" : ("NO: " + ourSlides).c_str(),
                bulletSlides.empty() ? "yes" : ("NO: " + bulletSlides).c_str());
}

// Where a pile's boxes settle, and so when it falls asleep, hangs on every
// contact before: one layout's time measures its luck. The piles are
// dropped in several layouts, each drop place moved sideways by up to 3 cm
// by the layout's seed, the same for both worlds.
constexpr int kPileLayouts = 5;
constexpr f32 kPileJitter = 0.03f;

// Tumbling boxes dropped in 5 columns.
SceneSpec pile(int count, int layout) {
    SceneSpec s;
    s.name = "pile " + std::to_string(count) + "/" + std::to_string(layout);
    u32 seed = static_cast<u32>(layout) * 7919u + 11u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<f32>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < count; ++i) {
        const PileBox p = pileBox(i / 5);
        const f32 angle = 2.0f * kPi * next(), reach = kPileJitter * std::sqrt(next());
        BodySpec b;
        b.half = p.half;
        b.position = p.position + Vector4(2.0f * static_cast<f32>(i % 5) - 4.0f + reach * std::cos(angle), 0,
                                          reach * std::sin(angle));
        b.rotation = p.rotation;
        s.bodies.push_back(b);
    }
    return s;
}

// A large scene: fewer steps and runs, bodies judged within bound.
SceneSpec largeScene(const char* name, int steps, f32 bound) {
    SceneSpec s;
    s.name = name;
    s.steps = steps;
    s.runs = 3;
    s.bound = bound;
    return s;
}

// 1,000 spheres and boxes dropped into a walled arena 20 m across, in ten
// layers. Each layer is shifted 10 cm against the one below: spheres dropped
// exactly on one another stand as a column balanced on a point, which falls
// when rounding says, in one world at once and in the other seconds later.
SceneSpec arena() {
    SceneSpec s = largeScene("arena", 400, 10.0f);
    s.watchHanging = true;
    for (int side = 0; side < 4; ++side) {
        BodySpec wall;
        wall.mass = 0.0f;
        const bool alongX = side < 2;
        const f32 at = side % 2 ? 10.5f : -10.5f;
        wall.half = alongX ? Vector4(11.0f, 2.0f, 0.5f) : Vector4(0.5f, 2.0f, 11.0f);
        wall.position = alongX ? Vector4(0, 2.0f, at) : Vector4(at, 2.0f, 0);
        s.walls.push_back(wall);
    }
    for (int i = 0; i < 1000; ++i) {
        BodySpec b;
        b.sphere = i % 2 == 0;
        b.half = b.sphere ? Vector4(0.3f, 0, 0) : Vector4(0.3f, 0.25f, 0.35f);
        const int layer = i / 100;
        const f32 shift = 0.1f * static_cast<f32>(layer % 3 - 1);
        const f32 shiftZ = 0.1f * static_cast<f32>(layer / 3 % 3 - 1);
        b.position = Vector4(1.6f * static_cast<f32>(i % 10) - 7.2f + shift, 1.0f + 1.0f * static_cast<f32>(layer),
                             1.6f * static_cast<f32>((i / 10) % 10) - 7.2f + shiftZ);
        b.rotation = pileBox(i).rotation;
        s.bodies.push_back(b);
    }
    return s;
}

// 1,000 spheres and boxes of mixed sizes, placed at random (by the seed) in
// ten layers over a walled box 6.2 m across, so that they fall into a heap
// deeper than the arena's.
SceneSpec heap(int seed) {
    SceneSpec s = largeScene(("heap " + std::to_string(seed)).c_str(), 400, 4.1f);
    s.runs = 1;
    s.watchHanging = true;
    constexpr f32 kHalf = 3.1f;
    for (int side = 0; side < 4; ++side) {
        BodySpec wall;
        wall.mass = 0.0f;
        const bool alongX = side < 2;
        const f32 at = side % 2 ? kHalf + 0.5f : -kHalf - 0.5f;
        wall.half = alongX ? Vector4(kHalf + 1, 6.0f, 0.5f) : Vector4(0.5f, 6.0f, kHalf + 1);
        wall.position = alongX ? Vector4(0, 6.0f, at) : Vector4(at, 6.0f, 0);
        s.walls.push_back(wall);
    }
    u32 state = static_cast<u32>(seed) * 7919u + 3u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<f32>(state >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 1000; ++i) {
        BodySpec b;
        b.position = Vector4((next() * 2 - 1) * (kHalf - 0.6f), 1.0f + static_cast<f32>(i / 100) + 0.5f * next(),
                             (next() * 2 - 1) * (kHalf - 0.6f));
        b.sphere = next() < 0.5f;
        if (b.sphere) {
            b.half = Vector4(0.2f + 0.15f * next(), 0, 0);
        } else {
            b.half = Vector4(0.15f + 0.2f * next(), 0.15f + 0.2f * next(), 0.15f + 0.2f * next());
            const Vector4 axis = Vector4(next() - 0.5f, next() - 0.5f, next() - 0.5f);
            const f32 angle = 6.0f * next(), sine = std::sin(0.5f * angle) / length(axis);
            b.rotation = Quaternion(std::cos(0.5f * angle), axis.x * sine, axis.y * sine, axis.z * sine);
        }
        s.bodies.push_back(b);
    }
    return s;
}

// A unit box of a column set squarely on the ground, 12 m from the next
// column and 1 cm above the box below it.
BodySpec squareStackBox(int column, int level) {
    BodySpec b;
    b.half = Vector4(0.5f, 0.5f, 0.5f);
    b.position = Vector4(12.0f * static_cast<f32>(column), 0.51f + 1.01f * static_cast<f32>(level), 0);
    b.level = static_cast<f32>(level + 1);
    return b;
}

// Four stacks of 5 unit cubes and one of 10, 1 cm apart; the columns 12 m
// apart, so that a stack that falls does not knock over its neighbours.
SceneSpec stacks() {
    SceneSpec s;
    s.name = "stacks";
    for (int column = 0; column < 5; ++column) {
        const int height = column == 4 ? 10 : 5;
        s.columns.push_back(height);
        for (int level = 0; level < height; ++level) s.bodies.push_back(squareStackBox(column, level));
    }
    s.stacked = static_cast<int>(s.bodies.size());
    return s;
}

// Unit boxes set squarely on one another, 1 cm apart, in columns 12 m
// apart: fifteen high with contact friction 0.25, 0.5 and 1 between the
// boxes, and twenty high with 0.5.
SceneSpec tallStacks() {
    SceneSpec s;
    s.name = "tall";
    s.runs = 3;
    const struct {
        int height;
        f32 friction;
    } columns[] = {{15, 0.25f}, {15, 0.5f}, {15, 1.0f}, {20, 0.5f}};
    for (size_t c = 0; c < std::size(columns); ++c) {
        s.columns.push_back(columns[c].height);
        for (int level = 0; level < columns[c].height; ++level) {
            BodySpec b = squareStackBox(static_cast<int>(c), level);
            // Each side's friction is the root of the contact's.
            b.friction = std::sqrt(columns[c].friction);
            s.bodies.push_back(b);
        }
    }
    s.stacked = static_cast<int>(s.bodies.size());
    return s;
}

// 21 columns of ten unit boxes set down less squarely: each box 5 cm above
// the one below, turned about the vertical by up to 0.03 radian and moved
// sideways by up to 1 cm, the same for both worlds.
SceneSpec offsetColumns() {
    SceneSpec s;
    s.name = "columns";
    s.runs = 3;
    s.stackGap = 0.05f;
    u32 seed = 21;
    auto within = [&seed](f32 reach) {
        seed = seed * 1664525u + 1013904223u;
        return reach * (2.0f * static_cast<f32>(seed >> 8) / 16777216.0f - 1.0f);
    };
    for (int column = 0; column < 21; ++column) {
        s.columns.push_back(10);
        for (int level = 0; level < 10; ++level) {
            BodySpec b;
            b.half = Vector4(0.5f, 0.5f, 0.5f);
            const f32 yaw = within(0.03f);
            b.rotation = Quaternion(std::cos(0.5f * yaw), 0, std::sin(0.5f * yaw), 0);
            b.position = Vector4(12.0f * static_cast<f32>(column % 7) + within(0.01f),
                                 0.55f + 1.05f * static_cast<f32>(level),
                                 12.0f * static_cast<f32>(column / 7) + within(0.01f));
            b.level = static_cast<f32>(level + 1);
            s.bodies.push_back(b);
        }
    }
    s.stacked = static_cast<int>(s.bodies.size());
    return s;
}

// Boxes on a 30 degree slope (gravity tilted) for 2 s: mu 0.7 holds, 0.3
// and 0.5 slide 0.5 g (sin a - mu cos a) t^2 = 4.71 m and 1.31 m.
SceneSpec slope() {
    SceneSpec s;
    s.name = "slope";
    s.steps = 100;
    s.slopeAngle = 30.0f * kPi / 180.0f;
    s.gravity = Vector4(9.81f * std::sin(s.slopeAngle), -9.81f * std::cos(s.slopeAngle), 0);
    // 3 m apart: the unit boxes must not start inside one another.
    const f32 frictions[3] = {0.7f, 0.3f, 0.5f};
    for (int i = 0; i < 3; ++i) {
        const f32 mu = frictions[i];
        BodySpec b;
        b.half = Vector4(0.5f, 0.5f, 0.5f);
        b.position = Vector4(0, 0.505f, 3.0f * static_cast<f32>(i));
        b.friction = mu;
        s.bodies.push_back(b);
    }
    return s;
}

// 200 boxes dropped on bumpy ground of 49,298 triangles, and eight karts
// driving circles beside them.
SceneSpec trackMesh() {
    SceneSpec s = largeScene("track", 300, 0.5f * kTrackCell * kTrackCells);
    s.trackMesh = true;
    s.karts = 8;
    for (int i = 0; i < 200; ++i) {
        BodySpec b;
        b.half = Vector4(0.4f, 0.3f, 0.5f);
        b.position = Vector4(3.0f * static_cast<f32>(i % 20) - 30.0f, 1.5f + 0.3f * static_cast<f32>(i % 7),
                             3.0f * static_cast<f32>(i / 20) - 15.0f);
        b.rotation = pileBox(i).rotation;
        s.bodies.push_back(b);
    }
    return s;
}

// The piles' sizes, and their medians over the layouts, for how the cost
// grows.
constexpr int kPileBoxes[] = {25, 50, 100, 200};
struct PileCost {
    int boxes;
    double ours, bullet, ratio;
};
std::vector<PileCost>& pileCosts() {
    static std::vector<PileCost> costs;
    return costs;
}

// Each pile's time per step against the smallest pile's, ours and Bullet's,
// and the power of the pile's size each grows with: how fast each cost
// grows with the heap.
void printPileGrowth() {
    const std::vector<PileCost>& costs = pileCosts();
    if (costs.size() < 2) return;
    const PileCost& first = costs.front();
    const PileCost& last = costs.back();
    std::printf("pile growth against %d boxes (median time per step over the layouts):", first.boxes);
    for (const PileCost& c : costs)
        std::printf(" %d boxes orx x%.2f bullet x%.2f (ratio %.2f);", c.boxes, c.ours / first.ours,
                    c.bullet / first.bullet, c.ratio);
    const double sizes = std::log(static_cast<double>(last.boxes) / first.boxes);
    std::printf("\npile growth from %d to %d boxes: orx as boxes^%.2f, bullet as boxes^%.2f\n", first.boxes,
                last.boxes, std::log(last.ours / first.ours) / sizes, std::log(last.bullet / first.bullet) / sizes);
}

// The fewest to the most of some count over the layouts.
std::string span(const std::vector<int>& counts) {
    const auto [low, high] = std::minmax_element(counts.begin(), counts.end());
    return *low == *high ? std::to_string(*low) : std::to_string(*low) + " to " + std::to_string(*high);
}

// Every layout's medians and ends, then the median over the layouts of the
// time per step and of the ratio, and the ratio's spread.
void BM_Pile(benchmark::State& state) {
    const int boxes = static_cast<int>(state.range(0));
    std::vector<SceneSpec> layouts;
    for (int l = 1; l <= kPileLayouts; ++l) layouts.push_back(pile(boxes, l));
    // A small pile's run is short, and one busy moment of the machine moves
    // its median: more runs, so that every pile runs about as long.
    const int runs = std::max(3, 200 / boxes);
    std::vector<Measure> measures;
    for (auto _ : state) measures = measure(layouts, runs);
    std::vector<double> ours, bullet, ratios;
    std::vector<int> ourRest, bulletRest, ourAsleep, bulletAsleep;
    int same = 0;
    for (size_t l = 0; l < layouts.size(); ++l) {
        const Measure& m = measures[l];
        printMeasure(layouts[l], m);
        ours.push_back(m.ours);
        bullet.push_back(m.bullet);
        ratios.push_back(m.ours / m.bullet);
        ourRest.push_back(m.ourEnd.atRest);
        bulletRest.push_back(m.bulletEnd.atRest);
        ourAsleep.push_back(m.ourEnd.asleep);
        bulletAsleep.push_back(m.bulletEnd.asleep);
        same += differences(layouts[l], m.ourEnd, m.bulletEnd).empty() ? 1 : 0;
    }
    const PileCost cost{boxes, median(ours), median(bullet), median(ratios)};
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("pile %-5d orx %.3f ms/step, bullet %.3f ms/step, ratio %.2f (%.2f to %.2f) over %zu layouts\n",
                boxes, cost.ours, cost.bullet, cost.ratio, *low, *high, layouts.size());
    std::printf("%-10s at rest orx %s, bullet %s; asleep orx %s, bullet %s; same end state in %d of %zu\n", "",
                span(ourRest).c_str(), span(bulletRest).c_str(), span(ourAsleep).c_str(), span(bulletAsleep).c_str(),
                same, layouts.size());
    setCounters(state, cost.ours, cost.bullet, cost.ratio);
    pileCosts().push_back(cost);
    if (boxes == std::end(kPileBoxes)[-1]) printPileGrowth();
}
void BM_Arena(benchmark::State& state) { sideBySide(state, arena()); }
void BM_Heap(benchmark::State& state) { sideBySide(state, heap(static_cast<int>(state.range(0)))); }
void BM_Stacks(benchmark::State& state) { sideBySide(state, stacks()); }
void BM_TallStacks(benchmark::State& state) { sideBySide(state, tallStacks()); }
void BM_OffsetColumns(benchmark::State& state) { sideBySide(state, offsetColumns()); }
void BM_Slope(benchmark::State& state) { sideBySide(state, slope()); }
void BM_TrackMesh(benchmark::State& state) { sideBySide(state, trackMesh()); }
BENCHMARK(BM_Pile)->Apply([](benchmark::internal::Benchmark* b) {
    for (int boxes : kPileBoxes) b->Arg(boxes);
})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Arena)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Heap)->Arg(1)->Arg(2)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stacks)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TallStacks)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetColumns)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Slope)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackMesh)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
