// Physics bodies: dropped, carried by the step onto their frame nodes, moved,
// frozen and destroyed, and the calls that read and change them.
#include <cmath>
#include <vector>

#include "engine/physics/physicsfixture.h"
#include "phdynamics/world/physicssystem.h"

namespace {

constexpr f32 kPi = 3.14159265f;

Vector3d FramePosition(FrameNode* node) {
    Vector3d p;
    FrameNode_GetWorldPosition(node, &p);
    return p;
}

TEST_F(PhysicsTest, ABallDroppedOnTheFloorComesToRestAndItsFrameFollows) {
    addFloor();
    PhysicsBody* ball = addBall(1.0f, 3.0f, -2.0f);
    // Kept over the whole drop, since a ball that sank deep into the floor and was pushed out
    // again would still look right at the end.
    f32 lowest = 3.0f;
    for (int frame = 0; frame < 250; ++frame) {
        Physics_StepWorld(world, kFrame);
        f32 p[3];
        Physics_GetPosition(ball, p);
        lowest = std::fmin(lowest, p[1]);
        const Vector3d shown = FramePosition(ball->frame);
        // Checked after every step, so a frame that lags one step behind fails while the ball is
        // still falling.
        ASSERT_NEAR(shown.x, p[0], 1e-5f);
        ASSERT_NEAR(shown.y, p[1], 1e-5f);
        ASSERT_NEAR(shown.z, p[2], 1e-5f);
    }
    f32 p[3];
    Physics_GetPosition(ball, p);
    // The ball's radius is 0.5, so that is the height of its centre at rest.
    EXPECT_NEAR(p[1], 0.5f, 0.1f) << "resting on the floor";
    EXPECT_GT(lowest, 0.4f) << "never through it";
    EXPECT_NEAR(p[0], 1.0f, 0.05f);
    EXPECT_NEAR(p[2], -2.0f, 0.05f);
    EXPECT_LT(Physics_GetSpeed(ball), 0.05f);
}

// The step shows a body's rotation as an axis and an angle on its frame node;
// rotations within 0.01 rad of none are none; the keep flags leave the node
// alone.
TEST_F(PhysicsTest, TheStepCopiesPosesToFrameNodes) {
    // The small angle shows the cut-off: 0.005 is under 0.01, so the node stays unturned. A turn
    // let through would give up.z = 0.005, far outside the 1e-4 tolerance.
    struct Case {
        f32 angle;  // about x
        u32 flags;
        f32 shownAngle;
        bool positionShown;
    };
    const Case cases[] = {
        {kPi / 2, 0, kPi / 2, true},
        {0.005f, 0, 0.0f, true},
        {kPi / 2, PHYSICS_BODY_KEEP_ROTATION, 0.0f, true},
        {kPi / 2, PHYSICS_BODY_KEEP_POSITION, kPi / 2, false},
        {kPi / 2, PHYSICS_BODY_KEEP_ROTATION | PHYSICS_BODY_KEEP_POSITION, 0.0f, false},
    };
    for (const Case& c : cases) {
        PhysicsBody* body = Physics_CreateSphereBody(world, 0.5f, 1.0f);
        // A new node starts at the origin and unturned, which is what the keep flags must leave in
        // place.
        body->frame = FrameNode_Create(sceneRoot);
        body->flags = c.flags;
        const f32 position[3] = {3, 4, 5};
        // The z and y axes turned about x by the angle: for pi / 2, at is (0, -1, 0) and up is (0,
        // 0, 1).
        const f32 at[3] = {0, -std::sin(c.angle), std::cos(c.angle)};
        const f32 up[3] = {0, std::cos(c.angle), std::sin(c.angle)};
        Physics_AddBody(world, body, position, at, up);
        Physics_SetPinned(body, true);  // held still through the step
        Physics_StepWorld(world, kFrame);
        Vector3d shownAt, shownUp;
        FrameNode_GetAxes(body->frame, &shownAt, &shownUp);
        EXPECT_NEAR(shownUp.y, std::cos(c.shownAngle), 1e-4f) << c.angle << " " << c.flags;
        EXPECT_NEAR(shownUp.z, std::sin(c.shownAngle), 1e-4f) << c.angle << " " << c.flags;
        const Vector3d shown = FramePosition(body->frame);
        // Exact comparison is fair here: 3, 4 and 5 have exact f32 values and the pinned body does
        // not move.
        EXPECT_EQ(shown.x == 3.0f && shown.y == 4.0f && shown.z == 5.0f, c.positionShown) << c.flags;
        Physics_DestroyBody(world, body);
    }
}

TEST_F(PhysicsTest, BodiesAreCreatedMovedFrozenAndDestroyedWithThePoolsEmptyAfter) {
    PhysicsBody* floor = addFloor();
    PhysicsBody* ball = addBall(0, 2, 0);
    PhysicsBody* copy = Physics_CloneBody(world, ball);
    ASSERT_NE(copy, nullptr);
    const f32 elsewhere[3] = {4, 2, 0};
    Physics_AddBody(world, copy, elsewhere, nullptr, nullptr);
    // The floor takes an entry in both lists as well, which makes three with the ball and its
    // copy.
    EXPECT_EQ(BlockPool_Count(world->bodies), 3u);
    EXPECT_EQ(BlockPool_Count(world->simulatedBodies), 3u);

    const f32 moved[3] = {-3, 5, 1};
    Physics_SetPosition(ball, moved);
    Physics_SetPinned(ball, true);
    EXPECT_TRUE(Physics_IsPinned(ball));
    EXPECT_FALSE(Physics_IsMovable(ball));
    run(1.0f);
    f32 p[3];
    Physics_GetPosition(ball, p);
    // Compared exactly, as even one step of gravity would change it.
    EXPECT_EQ(p[1], 5.0f) << "a frozen body stays where it was put";
    Physics_GetPosition(copy, p);
    EXPECT_LT(p[1], 1.0f) << "its copy falls";

    Physics_RemoveBody(world, copy);
    // Removing a body ends its simulation but does not free it. The loop below therefore destroys
    // one body still simulated and one already taken out.
    EXPECT_EQ(BlockPool_Count(world->simulatedBodies), 2u);
    run(0.1f);
    for (PhysicsBody* body : {ball, copy}) Physics_DestroyBody(world, body);
    EXPECT_EQ(BlockPool_Count(world->bodies), 1u);
    EXPECT_EQ(BlockPool_Count(world->simulatedBodies), 1u) << "a destroyed body leaves the simulated list";
    run(0.1f);
    Physics_DestroyBody(world, floor);
    EXPECT_EQ(BlockPool_Count(world->bodies), 0u);
    EXPECT_EQ(BlockPool_Count(world->simulatedBodies), 0u);
    // The dynamics system keeps its own list of bodies, which has to end up empty along with the
    // pools.
    EXPECT_EQ(world->scene->systems[0]->getRigidBodyCount(), 0);
}

TEST_F(PhysicsTest, ABodyIsSimulatedOnceHoweverOftenItIsSwitchedOn) {
    PhysicsBody* body = Physics_CreateSphereBody(world, 0.5f, 1.0f);
    // The call returns the body's entry in the simulated list. Switching on again gives back the
    // same entry, so the body is not stepped twice, and switching off gives null.
    PhysicsBody** first = Physics_SetBodySimulated(world, body, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Physics_SetBodySimulated(world, body, true), first);
    EXPECT_EQ(*first, body);
    EXPECT_EQ(BlockPool_Count(world->simulatedBodies), 1u);
    EXPECT_EQ(Physics_SetBodySimulated(world, body, false), nullptr);
    EXPECT_EQ(BlockPool_Count(world->simulatedBodies), 0u);
}

TEST_F(PhysicsTest, ABodyFindingTheSimulatedListFullIsPlacedButLeftStill) {
    std::vector<PhysicsBody*> balls;
    // Fills the list exactly to its limit. The balls are 3 apart, so they fall without touching
    // one another.
    for (u32 i = 0; i < kSizes[PHYSICS_LIST_SIMULATED]; ++i) balls.push_back(addBall(3.0f * i, 2, 0));
    PhysicsBody* late = Physics_CreateSphereBody(world, 0.5f, 1.0f);
    late->frame = FrameNode_Create(sceneRoot);
    const f32 at[3] = {0, 5, 4};
    // The result tells whether the body got an entry: 0 here, and 1 below once there is room.
    EXPECT_EQ(Physics_AddBody(world, late, at, nullptr, nullptr), 0u);
    // Out of the simulation, not moved by it, but where it was asked to be:
    // simulated without an entry it fell while its frame stayed at the origin.
    EXPECT_EQ(late->rigidBody->system, nullptr);
    run(0.2f);
    const Vector3d shown = FramePosition(late->frame);
    EXPECT_EQ(late->rigidBody->position.y, 5.0f);
    EXPECT_EQ(shown.y, 0.0f) << "its frame is left to its owner";
    EXPECT_LT(balls[0]->rigidBody->position.y, 2.0f);

    // A body leaving makes room.
    Physics_RemoveBody(world, balls[0]);
    EXPECT_EQ(Physics_AddBody(world, late, at, nullptr, nullptr), 1u);
    run(0.2f);
    EXPECT_LT(late->rigidBody->position.y, 5.0f);
    EXPECT_EQ(FramePosition(late->frame).y, late->rigidBody->position.y) << "its frame follows";
}

TEST_F(PhysicsTest, VelocityCallsChangeTheBodyAsTheySay) {
    PhysicsBody* ball = addBall(0, 2, 0);
    EXPECT_EQ(Physics_GetRestitution(ball), 0.5f);
    EXPECT_EQ(Physics_GetFriction(ball), 1.0f);
    EXPECT_EQ(Physics_GetMass(ball), 1.0f);

    struct Case {
        f32 speed;
        f32 limit;
        f32 after;
    };
    for (const Case& c : {Case{4, 10, 4}, Case{12, 10, 10}, Case{10, 10, 10}}) {
        // (0.6, 0, -0.8) has length 1, so the speed is exactly c.speed. The cases lie below, above
        // and right at the limit, and the ratio 0.6 / -0.8 = -0.75 must hold in each.
        const f32 v[3] = {0.6f * c.speed, 0, -0.8f * c.speed};
        Physics_SetLinearVelocity(ball, v);
        Physics_LimitSpeed(ball, c.limit);
        f32 out[3];
        Physics_GetLinearVelocity(ball, out);
        EXPECT_NEAR(Physics_GetSpeed(ball), c.after, 1e-5f) << c.speed;
        EXPECT_NEAR(out[0] / out[2], -0.75f, 1e-5f) << "the direction is kept";
    }

    const f32 factors[3] = {0.5f, 1.0f, 0.0f};
    const f32 v[3] = {2, 2, 2};
    Physics_SetLinearVelocity(ball, v);
    // Each axis loses its factor times the amount: x keeps 1 - 0.5 * 0.5 = 0.75 of 2, y keeps
    // half, and z with factor 0 keeps everything.
    Physics_ReduceVelocity(ball, factors, 0.5f);
    f32 out[3];
    Physics_GetLinearVelocity(ball, out);
    EXPECT_FLOAT_EQ(out[0], 1.5f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    EXPECT_FLOAT_EQ(out[2], 2.0f);

    Physics_SetMass(ball, 2.0f);
    // Clears what the calls above left behind, so the velocities read next come from the impulse
    // alone: 4 / mass 2 = 2 along z.
    Physics_ZeroVelocities(ball, 0);
    const f32 j[3] = {0, 0, 4};
    const f32 offCentre[3] = {1, 2, 0};  // one to the side of the centre at (0, 2, 0)
    Physics_ApplyImpulseAtPoint(ball, j, offCentre);
    Physics_GetLinearVelocity(ball, out);
    EXPECT_FLOAT_EQ(out[2], 2.0f);
    Physics_GetAngularVelocity(ball, out);
    // The arm from the centre is (1, 0, 0), and (1, 0, 0) x (0, 0, 4) = (0, -4, 0).
    EXPECT_LT(out[1], 0.0f) << "a push at +x along +z turns it about -y";
    // Takes off a quarter of the velocity: 2 * 0.75 = 1.5.
    Physics_DampVelocities(ball, 0.25f);
    Physics_GetLinearVelocity(ball, out);
    EXPECT_FLOAT_EQ(out[2], 1.5f);
    EXPECT_EQ(Physics_AddForce(ball, j)[2], 4.0f);
}

TEST_F(PhysicsTest, ActivityAndOrientationCalls) {
    PhysicsBody* floor = addFloor();
    Physics_SetActive(floor, true);
    EXPECT_FALSE(Physics_IsActive(floor)) << "a fixed body is never woken";
    EXPECT_FALSE(Physics_IsMovable(floor));

    PhysicsBody* ball = addBall(0, 2, 0);
    Physics_SetActive(ball, false);
    EXPECT_FALSE(Physics_IsActive(ball));
    Physics_SetActive(ball, true);
    EXPECT_TRUE(Physics_IsActive(ball));

    const f32 up[3] = {0, 0, 1};
    const f32 at[3] = {1, 0, 0};
    // Takes up before at, while Physics_AddBody and Physics_GetOrientationAxes take at before up.
    // All are plain float arrays, so the compiler does not catch a swap.
    Physics_SetOrientation(ball, up, at);
    f32 outAt[3], outUp[3] = {7, 7, 7};
    Physics_GetOrientationAxes(ball, outAt, nullptr);
    EXPECT_NEAR(outAt[0], 1.0f, 1e-5f);
    EXPECT_EQ(outUp[0], 7.0f) << "a null out stays unwritten";
    Physics_GetOrientationAxes(ball, nullptr, outUp);
    EXPECT_NEAR(outUp[2], 1.0f, 1e-5f);
    f32 p[3];
    Physics_GetPosition(ball, p);
    EXPECT_EQ(p[1], 2.0f) << "turning keeps the position";
}

// A ball whose spin about its up axis is locked does not turn about it when
// pushed off-centre.
TEST_F(PhysicsTest, ALockedAxisDoesNotTurn) {
    PhysicsBody* ball = addBall(0, 5, 0);
    Physics_LimitSpin(ball, 1);
    const f32 j[3] = {0, 0, 1};
    const f32 side[3] = {1, 5, 0};
    // The arm (1, 0, 0) and the push (0, 0, 1) would turn the ball purely about y, the locked
    // axis, so the spin there must be exactly 0.
    Physics_ApplyImpulseAtPoint(ball, j, side);
    f32 w[3];
    Physics_GetAngularVelocity(ball, w);
    EXPECT_EQ(w[1], 0.0f);
}

}  // namespace
