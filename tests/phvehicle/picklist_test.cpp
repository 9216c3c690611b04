// The pick list: filled from a world, emptied by destruction, and its single
// and batched ray casts.
#include <gtest/gtest.h>

#include <vector>

#include "phbase/librarytest.h"
#include "phcollide/primitive.h"
#include "phcollide/rayquery.h"
#include "phdynamics/world/rigidbody.h"
#include "phdynamics/world/simulationsystem.h"
#include "phdynamics/world/subspace.h"
#include "phvehicle/picklist.h"
#include "phvehicle/vehicleraycollector.h"

namespace {

// Keeps the nearest hit's distance; finishes after its first hit when asked.
class PickQuery : public RayQuery {
public:
    // Both ends are copied into four-float arrays with a zero fourth component, the form in which
    // segment.set takes them.
    PickQuery(const Vector4& from, const Vector4& to, bool finishOnHit = false) : m_finishOnHit(finishOnHit) {
        const f32 a[4] = {from.x, from.y, from.z, 0.0f};
        const f32 b[4] = {to.x, to.y, to.z, 0.0f};
        segment.set(a, b);
    }
    // The comparison is strict, so the order in which primitives are met does not change the
    // nearest distance, and on a tie the earlier primitive stays. The counter grows on each
    // reported hit, nearer or not.
    bool addHit(const RayHit& hit) override {
        if (hit.distance < nearest) {
            nearest = hit.distance;
            primitive = hit.primitive;
        }
        ++hits;
        if (m_finishOnHit) finished = 1;
        return false;
    }

    // Larger than the length of any segment cast here, so the first hit always replaces it.
    f32 nearest = 1e30f;
    Primitive* primitive = nullptr;
    int hits = 0;

private:
    bool m_finishOnHit;
};

class PickListTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        world = phNew<Subspace>(MEMCLASS_WORLD, nullptr);
        list = phNew<PickList>(MEMCLASS_CONTAINER);
        system = phNew<SimulationSystem>(MEMCLASS_BODY);
        world->addSystem(system, false);
        // The centres lie at x = 0, 4, 8 and 12 with radius 1; bodies 0 and 2 are fixed, 1 and 3
        // can move.
        for (int i = 0; i < 4; ++i) addSphere(Vector4(4.0f * i, 0, 0), i % 2 == 0);
    }
    void TearDown() override {
        // The list goes first, while the primitives that record it as an owner still exist.
        delete list;
        delete world;
        delete system;
        for (RigidBody* body : bodies) delete body;
        LibraryTest::TearDown();
    }

    RigidBody* addSphere(const Vector4& at, bool fixed) {
        RigidBody* body = phNew<RigidBody>(MEMCLASS_BODY);
        PrimitiveDescriptor sphere;
        sphere.type = PrimitiveDescriptor::SPHERE;
        sphere.radius = 1.0f;
        sphere.mass = 1.0f;
        body->createPrimitive(sphere);
        const f32 p[3] = {at.x, at.y, at.z};
        body->setPositionAndRotation(p, kIdentityQuaternion);
        // The box must follow the placement, or it would not enclose the sphere where it now lies.
        body->primitives[0]->updateAabb(0.0f);
        if (fixed) body->makeFixed();
        system->addRigidBody(body);
        bodies.push_back(body);
        return body;
    }

    Subspace* world = nullptr;
    SimulationSystem* system = nullptr;
    std::vector<RigidBody*> bodies;
    PickList* list = nullptr;
};

TEST_F(PickListTest, FillsOnceAndForgetsDestroyedPrimitives) {
    list->addWorldPrimitives(*world, true);
    EXPECT_EQ(list->getPrimitiveCount(), 2);  // the fixed spheres
    // The two fixed spheres are already held and must not be added twice: the count goes from 2 to
    // 4 and the repeated call leaves it at 4.
    list->addWorldPrimitives(*world, false);
    list->addWorldPrimitives(*world, false);
    ASSERT_EQ(list->getPrimitiveCount(), 4);
    for (RigidBody* body : bodies) EXPECT_TRUE(body->primitives[0]->hasOwner(list));

    // Destroying the first sphere moves the last primitive into its place.
    Primitive* last = list->getPrimitive(3);
    system->removeRigidBody(bodies[0]);
    delete bodies[0];
    // Without this, TearDown would delete the body a second time.
    bodies.erase(bodies.begin());
    ASSERT_EQ(list->getPrimitiveCount(), 3);
    EXPECT_EQ(list->getPrimitive(0), last);
}

TEST_F(PickListTest, SingleQueryFindsTheNearestPrimitive) {
    list->addWorldPrimitives(*world, false);
    PickQuery along(Vector4(20, 0, 0), Vector4(-5, 0, 0));
    EXPECT_TRUE(list->castRay(along));
    EXPECT_EQ(along.primitive, bodies[3]->primitives[0]);
    // The sphere at x = 12 shows its surface at x = 13 to a ray starting at x = 20, which gives 7.
    EXPECT_NEAR(along.nearest, 7.0f, 1e-4f);
    PickQuery miss(Vector4(0, 5, 0), Vector4(10, 5, 0));
    EXPECT_FALSE(list->castRay(miss));
    // A finished query is cast against the first primitive it meets only.
    PickQuery first(Vector4(-5, 0, 0), Vector4(20, 0, 0), true);
    EXPECT_TRUE(list->castRay(first));
    // The ray runs through all four spheres, so this depends on the order in the list and not on
    // distance.
    EXPECT_EQ(first.primitive, list->getPrimitive(0));
}

TEST_F(PickListTest, BatchCastsAllOpenRays) {
    list->addWorldPrimitives(*world, false);
    VehicleRayQuery rays[3];
    rays[0].reset(Vector4(0, 5, 0), Vector4(0, -5, 0));
    rays[1].reset(Vector4(12, 5, 0), Vector4(12, -5, 0));
    rays[2].reset(Vector4(30, 5, 0), Vector4(30, -5, 0));  // over nothing
    VehicleRayCollector collector;
    for (VehicleRayQuery& ray : rays) collector.add(&ray);
    collector.prune();
    // The third ray finds nothing, so a true result means that some ray hit, not that all did.
    EXPECT_TRUE(list->castRays(collector));
    EXPECT_TRUE(rays[0].hit);
    // From y = 5 down to the top of the sphere at y = 1.
    EXPECT_NEAR(rays[0].hitDistance, 4.0f, 1e-4f);
    EXPECT_TRUE(rays[1].hit);
    EXPECT_FALSE(rays[2].hit);
}

}  // namespace
