#pragma once
// A detector with sphere bodies for the detector, broadphase and cache
// tests, and a listener that keeps the events it is given.
#include <gtest/gtest.h>

#include <vector>

#include "phbase/librarytest.h"
#include "phcollide/collisiondetector.h"
#include "phcollide/collisionevent.h"
#include "phcollide/collisionlistener.h"
#include "phcollide/primitivefixtures.h"
#include "phcollide/sphereprimitive.h"
#include "phcollide/trianglestore.h"

enum class BodyState { Active, Inactive, Fixed };

// Makes a body in the given state with one sphere, placed at position.
inline RigidBody* newSphereBody(const Vector4& position, f32 radius, BodyState state = BodyState::Active) {
    RigidBody* body = newBody();
    PrimitiveDescriptor d;
    d.type = PrimitiveDescriptor::SPHERE;
    d.radius = radius;
    d.mass = 1.0f;
    body->createPrimitive(d);
    placeBody(*body, position);
    if (state == BodyState::Fixed) body->makeFixed();
    if (state == BodyState::Inactive) body->setActive(false, false);
    return body;
}

// Moves the body and its world boxes.
inline void moveBody(RigidBody& body, const Vector4& position, f32 tolerance) {
    placeBody(body, position);
    for (Primitive* p : body.primitives) p->updateAabb(tolerance);
}

struct LoggedEvent {
    i32 type;
    Primitive* first;
    Primitive* second;
    u32 ended;
};

class LoggingListener : public CollisionListener {
public:
    bool handleEvent(CollisionEvent& event) override {
        u32 ended = event.type == EVENT_PHANTOM ? static_cast<PhantomEvent&>(event).ended : 0;
        events.push_back({event.type, event.first, event.second, ended});
        return false;
    }
    std::vector<LoggedEvent> events;
};

class DetectorTest : public LibraryTest {
protected:
    static constexpr f32 kTolerance = 0.1f;

    void SetUp() override {
        LibraryTest::SetUp();
        detector = phNew<CollisionDetector>(MEMCLASS_COLLISION, kTolerance);
    }
    void TearDown() override {
        for (RigidBody* body : bodies) delete body;
        bodies.clear();
        delete detector;
        LibraryTest::TearDown();
    }

    RigidBody* add(const Vector4& position, f32 radius, BodyState state = BodyState::Active) {
        RigidBody* body = newSphereBody(position, radius, state);
        bodies.push_back(body);
        detector->addCollidable(body->primitives[0]);
        return body;
    }
    void remove(RigidBody* body) {
        std::erase(bodies, body);
        delete body;
    }
    static Primitive* sphereOf(RigidBody* body) { return body->primitives[0]; }

    CollisionDetector* detector = nullptr;
    std::vector<RigidBody*> bodies;
};

// A detector whose agents are called pair by pair, with the meshes and
// bodies of the pairs.
class AgentTest : public DetectorTest {
protected:
    void TearDown() override {
        DetectorTest::TearDown();
        for (phTriangleStore* mesh : meshes) delete mesh;
    }

    RigidBody* keep(RigidBody* body) {
        bodies.push_back(body);
        return body;
    }
    // A body of one primitive at the given place, its world box up to date.
    RigidBody* place(const PrimitiveDescriptor& d, const Vector4& at) {
        RigidBody* body = keep(newBody());
        body->createPrimitive(d);
        placeBody(*body, at);
        body->primitives[0]->updateAabb(kTolerance);
        return body;
    }

    struct Found {
        CollidablePairList penetrations;
        CollidablePairList phantoms;
        ContactListVector contacts;
    };
    // Dispatches the pair in the detector's order.
    void dispatch(RigidBody* x, RigidBody* y, Found& found) {
        const CollidablePair pair = orderedPair(sphereOf(x), sphereOf(y));
        detector->narrowphaseDispatch(pair.first, pair.second, found.penetrations, found.phantoms, found.contacts);
    }

    std::vector<phTriangleStore*> meshes;
};
