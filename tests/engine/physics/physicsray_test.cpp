// Ray casts against the pick list, a set of bodies and the whole world.
#include "engine/physics/physicsfixture.h"
#include "phcollide/primitive.h"
#include "phvehicle/picklist.h"

namespace {

// A game object is only ever handled by address here.
GameObject* ObjectAt(int& tag) { return reinterpret_cast<GameObject*>(&tag); }

// SetUp leaves the pick list empty, so each test adds the bodies it wants picked. The inherited
// TearDown destroys the list before the world.
class RayTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        floor = addFloor();
        Physics_SetUserData(floor, floorObject);
        Physics_CreatePickList();
    }

    // Only its address matters: it stands for the floor's game object, which no test dereferences.
    int floorTag = 1;
    GameObject* floorObject = ObjectAt(floorTag);
    PhysicsBody* floor = nullptr;
};

struct Ray {
    f32 from[3];
    f32 to[3];
    // The expected result against a floor at y = 0 that reaches 10 units each way.
    bool hits;
};

// Down onto the floor inside and outside it, along it, and from below.
const Ray kRays[] = {
    {{1, 5, 2}, {1, -5, 2}, true},
    {{-9, 1, 9}, {-9, -1, 9}, true},
    {{20, 5, 0}, {20, -5, 0}, false},
    {{0, 1, 0}, {0, 0.5f, 0}, false},
};

// Each ray goes down three routes that must agree: the pick list, a cast with a body array, and a
// cast against the body pool.
TEST_F(RayTest, TheFloorIsHitAtYZeroOrMissed) {
    Physics_AddToPickList(floor);
    PhysicsBody* bodies[1] = {floor};
    for (const Ray& ray : kRays) {
        // The -7 marks a point that no call has written; no ray here ends or hits at that height.
        f32 point[3] = {-7, -7, -7}, normal[3];
        const Primitive* picked = Physics_PickRay(0, ray.from, ray.to, point, normal);
        EXPECT_EQ(picked != nullptr, ray.hits);
        if (ray.hits) {
            EXPECT_EQ(picked, floor->rigidBody->primitives[0]);
            EXPECT_NEAR(point[1], 0.0f, 1e-5f);
            EXPECT_NEAR(point[0], ray.from[0], 1e-5f);
            EXPECT_NEAR(normal[1], 1.0f, 1e-5f);
        } else {
            EXPECT_EQ(normal[1], 1.0f) << "the normal stays up";
            // Physics_PickRay writes the point even on a miss: the last ray turns the -7 into 0.5.
            EXPECT_EQ(point[1], ray.to[1]) << "the point stays the segment's end";
        }
        // The floor is both in the array and in the world, so either flag value must give the same
        // owner.
        for (u32 againstWorld : {0u, 1u}) {
            f32 castPoint[3] = {-7, -7, -7};
            GameObject* owner =
                Physics_CastRay(world, nullptr, bodies, 1, ray.from, ray.to, castPoint, nullptr, againstWorld);
            EXPECT_EQ(owner, ray.hits ? floorObject : nullptr) << againstWorld;
            // Unlike Physics_PickRay, a miss here leaves the caller's point as it was.
            EXPECT_EQ(castPoint[1], ray.hits ? 0.0f : -7.0f) << "untouched without a hit";
        }
        f32 poolPoint[3];
        EXPECT_EQ(Physics_CastRayAgainstPool(world, world->bodies, ray.from, ray.to, poolPoint, nullptr) != nullptr,
                  ray.hits);
    }
}

// Of two hits the nearer is taken; a hit beyond 1000 along the segment is not
// reported at all.
TEST_F(RayTest, TheNearestHitWithinAThousandIsTaken) {
    Physics_AddToPickList(floor);
    int ballTag = 2;
    PhysicsBody* ball = addBall(0, 3, 0);
    Physics_SetUserData(ball, ObjectAt(ballTag));
    Physics_AddToPickList(ball);
    const f32 from[3] = {0, 10, 0}, to[3] = {0, -10, 0};
    f32 point[3], normal[3];
    EXPECT_EQ(Physics_PickRay(0, from, to, point, normal), ball->rigidBody->primitives[0]);
    // The ball's centre is at 3 and its radius 0.5, so the ray meets its top at 3.5, before the
    // floor.
    EXPECT_NEAR(point[1], 3.5f, 1e-4f);
    // With no bodies passed, the hit can only come from the search of the world.
    EXPECT_EQ(Physics_CastRay(world, nullptr, nullptr, 0, from, to, point, normal, 1), ObjectAt(ballTag));

    const f32 high[3] = {0, 1500, 0};
    // The ball has to go: the ray from 900 below would meet it 896.5 along, before the floor.
    Physics_RemoveFromPickList(ball);
    EXPECT_EQ(Physics_PickRay(0, high, to, point, normal), nullptr) << "the floor lies 1500 along";
    const f32 nearer[3] = {0, 900, 0};
    EXPECT_EQ(Physics_PickRay(0, nearer, to, point, normal), floor->rigidBody->primitives[0]);
}

TEST_F(RayTest, ThePickListHoldsEachPrimitiveOnceAndForgetsDestroyedOnes) {
    PickList* list = Physics_GetPickList();
    // Counted before the floor joins the list, so that the last check can tell whether the list's
    // own link has gone.
    const i32 floorOwners = floor->rigidBody->primitives[0]->getOwnerLinkCount();
    PhysicsBody* ball = addBall(0, 3, 0);
    Physics_AddToPickList(ball);
    // The second add of the same ball must change nothing.
    Physics_AddToPickList(ball);
    Physics_AddToPickList(floor);
    EXPECT_EQ(list->getPrimitiveCount(), 2);
    EXPECT_EQ(Physics_CreatePickList(), list) << "one list";

    // Not in the pick list, still found against the world.
    int ballTag = 2;
    Physics_SetUserData(ball, ObjectAt(ballTag));
    Physics_RemoveFromPickList(ball);
    EXPECT_EQ(list->getPrimitiveCount(), 1);
    const f32 from[3] = {0, 10, 0}, to[3] = {0, -10, 0};
    f32 point[3], normal[3];
    EXPECT_EQ(Physics_CastRay(world, nullptr, nullptr, 0, from, to, point, normal, 1), ObjectAt(ballTag));

    // Put back so that the body is destroyed while the list still refers to its primitive.
    Physics_AddToPickList(ball);
    Physics_DestroyBody(world, ball);
    EXPECT_EQ(list->getPrimitiveCount(), 1) << "a destroyed body leaves the list";
    // The same ray would have struck the ball first, so the floor shows that no stale entry is
    // left.
    EXPECT_EQ(Physics_PickRay(0, from, to, point, normal), floor->rigidBody->primitives[0]);
    // TearDown makes this call again, so it must also work when there is no list.
    Physics_DestroyPickList();
    EXPECT_EQ(Physics_GetPickList(), nullptr);
    EXPECT_EQ(floor->rigidBody->primitives[0]->getOwnerLinkCount(), floorOwners) << "the list's link is gone";
}

}  // namespace
