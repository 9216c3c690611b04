#pragma once
// A world set up as the engine sets it up (gravity, deactivation periods,
// collision tolerance, resolution option 2), with boxes, spheres and planes,
// stepped one substep per frame (1/50 s unless the scene says otherwise).
// Tests and benchmarks share it.
#include <cmath>
#include <memory>
#include <vector>

#include "phbase/math/quaternion.h"
#include "phcollide/collisiondetector.h"
#include "phcollide/meshfixtures.h"
#include "phcollide/primitive.h"
#include "phcollide/trianglestore.h"
#include "phdynamics/world/collisiondetectorholder.h"
#include "phdynamics/world/deactivationaction.h"
#include "phdynamics/world/rigidbody.h"
#include "phdynamics/world/simulationsystem.h"
#include "phdynamics/world/standardsubspace.h"

// Box i of a column of tumbling boxes dropped onto the ground y = 0.
struct PileBox {
    Vector4 half;
    Vector4 position;
    Quaternion rotation;
};

inline PileBox pileBox(int i) {
    const f32 f = static_cast<f32>(i);
    const Vector4 axis = Vector4(0.3f, 1.0f, 0.2f) * (1.0f / length(Vector4(0.3f, 1.0f, 0.2f)));
    const f32 s = std::sin(0.15f * f);
    return {Vector4(0.4f, 0.3f, 0.5f), Vector4(0.3f * static_cast<f32>(i % 3) - 0.3f, 0.6f + 1.1f * f, 0.2f * static_cast<f32>(i % 2)),
            Quaternion(std::cos(0.15f * f), axis.x * s, axis.y * s, axis.z * s)};
}

class WorldScene {
public:
    static constexpr f32 kTolerance = 0.1f;
    static constexpr f32 kFrame = 1.0f / 50.0f;

    explicit WorldScene(int resolution = Subspace::RESOLVE_CACHED_RESTITUTION) {
        world = phNew<StandardSubspace>(MEMCLASS_WORLD, nullptr);
        world->setGravity(Vector4(0.0f, -9.81f, 0.0f));
        world->getDeactivationAction()->setPeriods(0.2f, 10.0f);
        world->setResolutionStrategy(resolution);
        holder = phNew<CollisionDetectorHolder>(MEMCLASS_COLLISION, kTolerance);
        world->setDetectorHolder(holder);
        system = phNew<SimulationSystem>(MEMCLASS_BODY);
        world->addSystem(system, false);
    }
    ~WorldScene() {
        delete world;
        delete system;
        for (RigidBody* body : bodies) delete body;
        delete holder;
        for (phTriangleStore* mesh : meshes) delete mesh;
    }
    WorldScene(const WorldScene&) = delete;
    WorldScene& operator=(const WorldScene&) = delete;

    // A box of the given half extents as convex geometry.
    RigidBody* addBox(const Vector4& half, f32 mass, const Vector4& position,
                      const Quaternion& rotation = kIdentityQuaternion) {
        phTriangleStore* mesh = phNew<phTriangleStore>(MEMCLASS_GEOMETRY);
        addBoxMesh(*mesh, -half, half);
        meshes.push_back(mesh);
        PrimitiveDescriptor d;
        d.type = PrimitiveDescriptor::GEOMETRY;
        d.geometry = mesh;
        d.convex = true;
        d.mass = mass;
        return add(d, position, rotation);
    }
    RigidBody* addSphere(f32 radius, f32 mass, const Vector4& position) {
        PrimitiveDescriptor d;
        d.type = PrimitiveDescriptor::SPHERE;
        d.radius = radius;
        d.mass = mass;
        return add(d, position, kIdentityQuaternion);
    }
    // Triangle geometry that the scene keeps; fixed when mass is 0.
    RigidBody* addMesh(phTriangleStore* mesh, f32 mass, const Vector4& position,
                       const Quaternion& rotation = kIdentityQuaternion) {
        meshes.push_back(mesh);
        PrimitiveDescriptor d;
        d.type = PrimitiveDescriptor::GEOMETRY;
        d.geometry = mesh;
        d.mass = mass;
        return add(d, position, rotation);
    }
    // A fixed heightfield answered by shape.
    RigidBody* addHeightfield(HeightfieldShape* shape) {
        PrimitiveDescriptor d;
        d.type = PrimitiveDescriptor::HEIGHTFIELD;
        d.heightfield = shape;
        return add(d, Vector4(), kIdentityQuaternion);
    }
    // The fixed half-space below the plane through point with the normal.
    RigidBody* addPlane(const Vector4& normal, const Vector4& point) {
        PrimitiveDescriptor::PlaneShape shape{{normal.x, normal.y, normal.z, 0.0f}, dot(normal, point)};
        PrimitiveDescriptor d;
        d.type = PrimitiveDescriptor::PLANE;
        d.plane = &shape;
        return add(d, Vector4(), kIdentityQuaternion);
    }

    // The ground and count boxes of the pile, of mass 1.
    std::vector<RigidBody*> addPile(int count) {
        addPlane(Vector4(0, 1, 0), Vector4());
        std::vector<RigidBody*> boxes;
        for (int i = 0; i < count; ++i) {
            const PileBox b = pileBox(i);
            boxes.push_back(addBox(b.half, 1.0f, b.position, b.rotation));
        }
        return boxes;
    }

    // One frame of the game: one substep of frameLength.
    void frame() {
        ++frames;
        SplitReal t;
        t.set(static_cast<f32>(frames) * frameLength);
        world->step(t, 1);
    }
    void run(f32 seconds) {
        const int count = static_cast<int>(std::lround(seconds / frameLength));
        for (int i = 0; i < count; ++i) frame();
    }

    CollisionDetector* detector() const { return holder->getDetector(); }

    StandardSubspace* world = nullptr;
    CollisionDetectorHolder* holder = nullptr;
    SimulationSystem* system = nullptr;
    std::vector<RigidBody*> bodies;
    std::vector<phTriangleStore*> meshes;
    int frames = 0;
    // The game steps 1/60 s at 60 frames a second.
    f32 frameLength = kFrame;

private:
    // Null when the library refuses the body.
    RigidBody* add(const PrimitiveDescriptor& d, const Vector4& position, const Quaternion& rotation) {
        RigidBody* body = phNew<RigidBody>(MEMCLASS_BODY);
        const f32 p[3] = {position.x, position.y, position.z};
        if (!body->createPrimitive(d) || !body->setPositionAndRotation(p, rotation) || !system->addRigidBody(body)) {
            delete body;
            return nullptr;
        }
        holder->addBody(body);
        bodies.push_back(body);
        return body;
    }
};
