// Bodies placed only where they fit: against the floor, a parked kart and
// open air.
#include "engine/physics/bodyplace.h"

#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/physicsworld.h"
#include "phdynamics/world/collisioneventdispatcher.h"
#include "phdynamics/world/subspace.h"
#include "vehicle_fixture.h"

namespace {

// Counts by event type. They are global because the dispatcher is handed a plain function, which
// cannot carry the fixture.
u32 g_events[6] = {};

bool Count(CollisionEvent& event) {
    ++g_events[event.type];
    return false;
}

class BodyPlaceTest : public VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        CollisionEventDispatcher* dispatcher = Physics_GetSubspace(world)->getCollisionEventDispatcher();
        dispatcher->addCallback(Count, EVENT_PENETRATION);
        dispatcher->addCallback(Count, EVENT_CONTACT);
        // The counts outlive each fixture object, so every test has to start them again from zero.
        for (u32& n : g_events) n = 0;
        ball = Physics_CreateSphereBody(world, 0.5f, 1.0f);
        // The ball joins the world far from the spots the tests use, so a placement has to move it
        // there.
        const f32 start[3] = {0, 20, 100};
        Physics_AddBody(world, ball, start, nullptr, nullptr);
    }
    // Hides the base fixture's Place, which puts down a kart; tests that need that one name
    // VehicleTest explicitly.
    u32 Place(f32 x, f32 y, f32 z, f32 strength = 100.0f) {
        const f32 position[3] = {x, y, z};
        return Physics_TryPlaceBody(world, ball, position, kUp, kAt, strength);
    }

    static constexpr f32 kUp[3] = {0, 1, 0};
    static constexpr f32 kAt[3] = {0, 0, 1};
    PhysicsBody* ball = nullptr;
};

TEST_F(BodyPlaceTest, OpenAirTakesTheBodyAndSaysNothing) {
    EXPECT_EQ(Place(3, 10, 3), u32{PLACE_CLEAR});
    // A clear placement reports neither kind of event.
    EXPECT_EQ(g_events[EVENT_PENETRATION] + g_events[EVENT_CONTACT], 0u);
    f32 p[3];
    Physics_GetPosition(ball, p);
    EXPECT_FLOAT_EQ(p[1], 10.0f);
    EXPECT_EQ(Physics_IsActive(ball), 1u);
}

TEST_F(BodyPlaceTest, AWallThatTheBodyWouldSinkIntoRefusesIt) {
    // Half sunk into the floor.
    EXPECT_EQ(Place(3, 0.2f, 3), u32{PLACE_PENETRATES});
    // The ball has radius 0.5, so with its centre at 0.2 it reaches down to -0.3. That is reported
    // as penetration and not as contact.
    EXPECT_GE(g_events[EVENT_PENETRATION], 1u);
    EXPECT_EQ(g_events[EVENT_CONTACT], 0u);
}

TEST_F(BodyPlaceTest, AParkedKartIsTouchedButNotMoved) {
    Configure("Vehicles\\Config\\100cc\\Comet.cfg", SampleText("100cc/Comet.cfg"));
    RaycastVehicle* kart = Load("Vehicles\\Config\\100cc\\Comet.cfg");
    ASSERT_NE(kart, nullptr);
    VehicleTest::Place(kart, 0.0f, 0.0f);
    Drive(kart, 1.0f, 0.0f, 0.0f, false);
    Vehicle_SetMode(world, kart, VEHICLE_MODE_PARKED);
    // The top of the kart's chassis straight above its origin.
    PhysicsBody* chassis = Vehicle_GetChassisBody(kart);
    const f32 from[3] = {0, 5, 0};
    const f32 to[3] = {0, -1, 0};
    // Starts well below the kart, so a ray that hits nothing fails the assertion after it.
    f32 top[3] = {0, -100, 0};
    Physics_CastRay(world, nullptr, &chassis, 1, from, to, top, nullptr, 0);
    ASSERT_GT(top[1], 0.0f);
    f32 before[3];
    Physics_GetPosition(chassis, before);
    // The centre goes 0.6 above the point the ray hit, which leaves a gap of 0.1 under the ball
    // there. Being that close already counts as touching.
    EXPECT_EQ(Place(top[0], top[1] + 0.6f, top[2]), u32{PLACE_TOUCHES});
    EXPECT_GE(g_events[EVENT_CONTACT], 1u);
    f32 v[3];
    Physics_GetLinearVelocity(chassis, v);
    // A sum of squares is exactly 0 only if every component is, so even a slight push would show.
    EXPECT_EQ(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 0.0f) << "a parked kart is not pushed";
    Vehicle_Destroy(world, kart);
}

TEST_F(BodyPlaceTest, AMovableBodyTouchedIsPushedAwayUnlessTheStrengthIsZero) {
    PhysicsBody* other = Physics_CreateSphereBody(world, 0.5f, 1.0f);
    const f32 at[3] = {10, 5, 10};
    Physics_AddBody(world, other, at, nullptr, nullptr);
    // The centres are 1.05 apart and the radii add up to 1, so the 0.05 gap is a touch without
    // overlap. The zero-strength call comes first, while the other ball is still at rest.
    EXPECT_EQ(Place(10, 5, 11.05f, 0.0f), u32{PLACE_TOUCHES});
    f32 v[3];
    Physics_GetLinearVelocity(other, v);
    EXPECT_EQ(v[2], 0.0f);
    EXPECT_EQ(Place(10, 5, 11.05f, 100.0f), u32{PLACE_TOUCHES});
    Physics_GetLinearVelocity(other, v);
    EXPECT_LT(v[2], -50.0f) << "pushed away from the ball, along -z";
}

}  // namespace
