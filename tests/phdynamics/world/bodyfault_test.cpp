// Bodies the library cannot simulate are refused where they come in: the
// primitive's description, the mass, the pose and the velocities a body
// enters the world with. A refused value changes nothing, and what is
// accepted stays in the world.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "phcollide/worldscenes.h"
#include "phdynamics/world/bodyfault.h"

namespace {

constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();
constexpr f32 kInf = std::numeric_limits<f32>::infinity();

// A unit sphere resting on the ground, awake.
RigidBody* restingSphere(WorldScene& scene) { return scene.addSphere(0.5f, 1.0f, Vector4(0, 0.5f, 0)); }

// A sound sphere that is given velocities before it enters the world.
bool entersWith(WorldScene& scene, const Vector4& linear, const Vector4& angular) {
    RigidBody* body = phNew<RigidBody>(MEMCLASS_BODY);
    PrimitiveDescriptor d;
    d.type = PrimitiveDescriptor::SPHERE;
    d.radius = 0.5f;
    d.mass = 1.0f;
    body->createPrimitive(d);
    const f32 at[3] = {0, 0.5f, 0};
    body->setPositionAndRotation(at, kIdentityQuaternion);
    body->linearVelocity = linear;
    body->angularVelocity = angular;
    if (!scene.system->addRigidBody(body)) {
        EXPECT_EQ(body->system, nullptr);
        delete body;
        return false;
    }
    scene.holder->addBody(body);
    scene.bodies.push_back(body);
    return true;
}

// A caller that ignores the refusal of its sphere's radius and adds the
// shapeless body anyway: the system refuses it too, and it is not left to
// fall through the ground for ever.
bool shapelessAccepted(WorldScene& scene, f32 radius) {
    RigidBody* body = phNew<RigidBody>(MEMCLASS_BODY);
    PrimitiveDescriptor d;
    d.type = PrimitiveDescriptor::SPHERE;
    d.radius = radius;
    d.mass = 1.0f;
    const bool shaped = body->createPrimitive(d) != nullptr;
    const f32 at[3] = {0, 2, 0};
    body->setPositionAndRotation(at, kIdentityQuaternion);
    if (!scene.system->addRigidBody(body)) {
        EXPECT_FALSE(shaped);
        EXPECT_EQ(body->system, nullptr);
        EXPECT_EQ(scene.system->getRigidBodyCount(), 1);  // the ground
        delete body;
        return false;
    }
    scene.holder->addBody(body);
    scene.bodies.push_back(body);
    return true;
}

// A box of the half extents as convex geometry, through the descriptor.
bool boxAccepted(WorldScene& scene, const Vector4& half, f32 mass) {
    return scene.addBox(half, mass, Vector4(0, 2, 0)) != nullptr;
}

bool sphereAccepted(WorldScene& scene, f32 radius, f32 mass) {
    return scene.addSphere(radius, mass, Vector4(0, 2, 0)) != nullptr;
}

// setMass on a sound body: accepted, or refused with the mass unchanged.
bool massAccepted(WorldScene& scene, f32 mass) {
    RigidBody* body = restingSphere(scene);
    if (body->setMass(mass)) return true;
    EXPECT_EQ(body->mass, 1.0f);
    EXPECT_EQ(body->inverseMass, 1.0f);
    EXPECT_FALSE(body->isFixed());
    return false;
}

// A sound body moved to a new pose: accepted, or refused where it was.
bool poseAccepted(WorldScene& scene, const Vector4& p, const Quaternion& q) {
    RigidBody* body = restingSphere(scene);
    const f32 at[3] = {p.x, p.y, p.z};
    if (body->setPositionAndRotation(at, q)) return true;
    EXPECT_EQ(body->position.y, 0.5f);
    EXPECT_EQ(body->rotation.w, 1.0f);
    return false;
}

TEST(BodyFault, FaultyBodiesAreRefusedAndSoundOnesStay) {
    struct Case {
        const char* name;
        std::function<bool(WorldScene&)> accepted;
        bool sound;
    };
    const Vector4 still;
    const Case cases[] = {
        {"a sphere", [](WorldScene& s) { return sphereAccepted(s, 0.5f, 1.0f); }, true},
        {"a fixed sphere (mass 0)", [](WorldScene& s) { return sphereAccepted(s, 0.5f, 0.0f); }, true},
        {"sphere radius -1", [](WorldScene& s) { return sphereAccepted(s, -1.0f, 1.0f); }, false},
        {"sphere radius 0", [](WorldScene& s) { return sphereAccepted(s, 0.0f, 1.0f); }, false},
        {"sphere radius NaN", [](WorldScene& s) { return sphereAccepted(s, kNaN, 1.0f); }, false},
        {"sphere radius infinite", [](WorldScene& s) { return sphereAccepted(s, kInf, 1.0f); }, false},
        {"a body whose sphere was refused", [](WorldScene& s) { return shapelessAccepted(s, -1.0f); }, false},
        {"a body whose sphere was made", [](WorldScene& s) { return shapelessAccepted(s, 0.5f); }, true},
        {"descriptor mass -2", [](WorldScene& s) { return sphereAccepted(s, 0.5f, -2.0f); }, false},
        {"descriptor mass NaN", [](WorldScene& s) { return sphereAccepted(s, 0.5f, kNaN); }, false},
        {"descriptor mass infinite", [](WorldScene& s) { return sphereAccepted(s, 0.5f, kInf); }, false},
        {"a box", [](WorldScene& s) { return boxAccepted(s, Vector4(0.5f, 0.3f, 0.4f), 1.0f); }, true},
        {"a box with one zero extent (a plate)",
         [](WorldScene& s) { return boxAccepted(s, Vector4(0.5f, 0.0f, 0.4f), 1.0f); }, true},
        {"a box with two zero extents (a line)",
         [](WorldScene& s) { return boxAccepted(s, Vector4(0.5f, 0.0f, 0.0f), 1.0f); }, false},
        {"a box of zero extents", [](WorldScene& s) { return boxAccepted(s, Vector4(), 1.0f); }, false},
        {"a box with a NaN extent", [](WorldScene& s) { return boxAccepted(s, Vector4(0.5f, kNaN, 0.4f), 1.0f); },
         false},
        {"a zero plane normal", [](WorldScene& s) { return s.addPlane(Vector4(), Vector4()) != nullptr; }, false},
        {"setMass 3", [](WorldScene& s) { return massAccepted(s, 3.0f); }, true},
        {"setMass -3", [](WorldScene& s) { return massAccepted(s, -3.0f); }, false},
        {"setMass NaN", [](WorldScene& s) { return massAccepted(s, kNaN); }, false},
        {"setMass infinite", [](WorldScene& s) { return massAccepted(s, kInf); }, false},
        {"a pose", [](WorldScene& s) { return poseAccepted(s, Vector4(1, 2, 3), Quaternion(0, 1, 0, 0)); }, true},
        {"position NaN", [](WorldScene& s) { return poseAccepted(s, Vector4(0, kNaN, 0), kIdentityQuaternion); },
         false},
        {"position infinite", [](WorldScene& s) { return poseAccepted(s, Vector4(-kInf, 0, 0), kIdentityQuaternion); },
         false},
        {"zero quaternion", [](WorldScene& s) { return poseAccepted(s, Vector4(), Quaternion(0, 0, 0, 0)); }, false},
        {"quaternion NaN", [](WorldScene& s) { return poseAccepted(s, Vector4(), Quaternion(kNaN, 0, 0, 0)); }, false},
        {"a spin of 100 rad/s", [still](WorldScene& s) { return entersWith(s, still, Vector4(0, 100, 0)); }, true},
        {"a spin of 1e6 rad/s", [still](WorldScene& s) { return entersWith(s, still, Vector4(0, 1e6f, 0)); }, false},
        {"angular velocity infinite", [still](WorldScene& s) { return entersWith(s, still, Vector4(kInf, 0, 0)); },
         false},
        {"linear velocity NaN", [still](WorldScene& s) { return entersWith(s, Vector4(0, kNaN, 0), still); }, false},
        {"linear velocity 1e6 m/s", [still](WorldScene& s) { return entersWith(s, Vector4(1e6f, 0, 0), still); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorldScene scene;
        scene.addPlane(Vector4(0, 1, 0), Vector4());
        EXPECT_EQ(c.accepted(scene), c.sound);
        // Whatever was let in stays finite and above the ground.
        scene.run(1.0f);
        for (const RigidBody* body : scene.bodies) {
            EXPECT_EQ(BodyFault::ofBody(*body), nullptr);
            if (!body->isFixed()) {
                EXPECT_GT(body->position.y, 0.0f);
            }
        }
    }
}

TEST(BodyFault, SaysWhatIsWrong) {
    EXPECT_STREQ(BodyFault::ofMass(-2.0f), "the mass is negative");
    RigidBody* shapeless = phNew<RigidBody>(MEMCLASS_BODY);
    EXPECT_STREQ(BodyFault::ofBody(*shapeless), "it has no collision primitive");
    delete shapeless;
    EXPECT_STREQ(BodyFault::ofPose(Vector4(), Quaternion(0, 0, 0, 0)), "the rotation is a zero quaternion");
    EXPECT_STREQ(BodyFault::ofVelocities(Vector4(), Vector4(0, 1e6f, 0)), "the angular velocity is above 1000 rad/s");
}

}  // namespace
