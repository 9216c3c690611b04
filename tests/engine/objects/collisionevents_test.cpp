/*
 * Lets balls and cones meet in a physics world and records what their collision callbacks are
 * told. The callbacks are registered by name in SetUp, objects loaded later name them in their
 * descriptions, and the listeners turn physics events into calls that Record appends to g_calls.
 * Contacts come from watched bodies and phantom overlaps from stepping the world, while
 * penetrations are dispatched only when asked for.
 */
#include "engine/objects/collisionevents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/objects/framenode.h"
#include "engine/objects/objectdesc.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/physicsworld.h"
#include "object_fixture.h"

namespace {

// A copy of all that can be asked during a dispatch; afterwards the contact is gone and the
// getters no longer answer for it.
struct Call {
    GameObject* object;
    GameObject* other;
    u32 side;
    CollisionKind kind;
    u32 subKind;
    f32 impactSpeed;
    Vector3d normal;
};

std::vector<Call> g_calls;

void Record(GameObject* object, GameObject* other, u32 side) {
    Call call{object, other, side, Object_GetCollisionKind(), Object_GetCollisionSubKind(), Object_GetImpactSpeed(),
              {}};
    Object_GetCollisionNormal(&call.normal);
    g_calls.push_back(call);
}

// A mine: whatever it touches is destroyed.
void Kill(GameObject* object, GameObject* other, u32 side) {
    // Recorded first, while the other object still exists.
    Record(object, other, side);
    Object_Destroy(other);
}

// Has no check for a missing body, so it suits only descriptions with a physical model.
void Watch(GameObject* object, ObjectParams*) { Physics_WatchContacts(Object_GetPhysicsWorld(), object->body); }

class CollisionEventsTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        // The list is global and would otherwise still hold the calls of the test before.
        g_calls.clear();
        Callback_Register("Probe_Collision", Record);
        Callback_Register("Killer_Collision", Kill);
        Callback_Register("Watched_Constructor", Watch);
        Object_InstallCollisionListeners();
        const f32 none[3] = {0, 0, 0};
        Physics_SetGravity(world, none);
    }
    // A ball of radius 0.5 at x, y = 0.5, moving along x at speed.
    GameObject* Ball(const std::string& name, f32 x, f32 speed, const std::string& keys = "") {
        Describe("Tests\\" + name + ".cfg", "Object\n    Description\n        Name = " + name +
                                                "\n        VisualModel = NOVISUAL\n        PhysicalModel = SPHERE0.5\n"
                                                "        Mass = 1\n        Active = TRUE\n" +
                                                keys);
        GameObject* object = ObjectDesc_Load(("Tests\\" + name + ".cfg").c_str(), nullptr, pool);
        const Vector3d at{x, 0.5f, 0.0f};
        FrameNode_SetPosition(object->frame, &at);
        // Carries the frame's new position over to the body, which the velocity below then sets
        // moving from there.
        Object_RefreshPhysics(object, OBJECT_REFRESH_ALL);
        const f32 v[3] = {speed, 0, 0};
        Physics_SetLinearVelocity(object->body, v);
        return object;
    }
    // Physics only, so that contact lists are not cleared by updates.
    void Run(f32 seconds) {
        // The added half rounds to the nearest step: 1.5 seconds give 75, even if the division
        // comes out a little under that.
        for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) Physics_StepWorld(world, 0.02f);
    }
    static std::vector<Call> CallsOf(GameObject* object) {
        std::vector<Call> calls;
        for (const Call& call : g_calls)
            if (call.object == object) calls.push_back(call);
        return calls;
    }
};

const std::string kWatched = "        Constructor = Watched_Constructor\n        Collision = Probe_Collision\n";

TEST_F(CollisionEventsTest, TwoObjectsPushedIntoEachOtherHearOfIt) {
    GameObject* a = Ball("Left", -2.0f, 3.0f, kWatched);
    GameObject* b = Ball("Right", 2.0f, -3.0f, "        Constructor = Watched_Constructor\n"
                                               "        Collision = Probe_Collision\n");
    // The surfaces start 3 units apart and close at 6 a second, so they meet after half a second,
    // inside the run.
    Run(1.0f);
    const std::vector<Call> ofA = CallsOf(a);
    const std::vector<Call> ofB = CallsOf(b);
    ASSERT_FALSE(ofA.empty());
    ASSERT_FALSE(ofB.empty());
    const Call& first = g_calls[0];
    EXPECT_EQ(first.kind, COLLISION_CONTACT);
    EXPECT_EQ(first.side, 0u);
    // One contact makes two calls in a row, one for each object, with sides 0 and 1. Which object
    // comes first is left open.
    EXPECT_EQ(g_calls[1].object, first.other);  // then the other side
    EXPECT_EQ(g_calls[1].other, first.object);
    EXPECT_EQ(g_calls[1].side, 1u);
    // They met at 6 units a second along x, whichever is asked.
    EXPECT_NEAR(first.impactSpeed, 6.0f, 0.5f);
    EXPECT_FLOAT_EQ(g_calls[1].impactSpeed, first.impactSpeed);
    EXPECT_NEAR(std::fabs(first.normal.x), 1.0f, 0.05f);
    // Outside a dispatch there is no contact to ask about.
    EXPECT_EQ(Object_GetImpactSpeed(), 0.0f);
    // Each knows the other once, however many contacts the steps had.
    ASSERT_EQ(a->contactCount, 1u);
    EXPECT_EQ(a->contacts[0], b);
    ASSERT_EQ(b->contactCount, 1u);
    EXPECT_EQ(b->contacts[0], a);
    // An update empties the contact lists, which is why Run steps the physics alone.
    Object_UpdatePool(pool, 0.02f);
    EXPECT_EQ(a->contactCount, 0u);
}

TEST_F(CollisionEventsTest, TwoSampleConesKnockedTogether) {
    CopySampleLevel();
    // Registered before the cones are loaded, under the names their sample description uses, so
    // that the sample needs no change.
    Callback_Register("GenericObject_Constructor", Watch);
    Callback_Register("GenericObject_Collision", Record);
    GameObject* cones[2];
    for (int i = 0; i < 2; ++i) {
        cones[i] = ObjectDesc_Load("Levels\\Objects\\Cone.cfg", nullptr, pool);
        ASSERT_NE(cones[i], nullptr);
        ASSERT_NE(cones[i]->body, nullptr);
        const Vector3d at{i ? 1.0f : -1.0f, 0.0f, 0.0f};
        FrameNode_SetPosition(cones[i]->frame, &at);
        Object_RefreshPhysics(cones[i], OBJECT_REFRESH_ALL);
        Physics_SetActive(cones[i]->body, true);
        const f32 v[3] = {i ? -2.0f : 2.0f, 0, 0};
        Physics_SetLinearVelocity(cones[i]->body, v);
    }
    Run(1.0f);
    ASSERT_GE(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].kind, COLLISION_CONTACT);
    // The pair may be reported in either order, so the expected partner is worked out from the
    // first object.
    EXPECT_EQ(g_calls[0].other, g_calls[0].object == cones[0] ? cones[1] : cones[0]);
    // Two units a second from each side add up to 4.
    EXPECT_NEAR(g_calls[0].impactSpeed, 4.0f, 0.5f);
    EXPECT_EQ(g_calls[1].side, 1u);
}

TEST_F(CollisionEventsTest, ABodyWithoutOwnerIsANullOther) {
    AddFloor();
    const f32 down[3] = {0, -9.81f, 0};
    Physics_SetGravity(world, down);
    GameObject* ball = Ball("Ball", 0.0f, 0.0f, kWatched);
    const f32 drop[3] = {0, 2, 0};
    Physics_SetPosition(ball->body, drop);
    Run(1.0f);
    ASSERT_FALSE(g_calls.empty());
    for (const Call& call : g_calls) {
        EXPECT_EQ(call.object, ball);
        // The floor belongs to no object, so there is no second side to call and nothing to enter
        // in the contact list.
        EXPECT_EQ(call.other, nullptr);
        EXPECT_EQ(call.side, 0u);
    }
    EXPECT_EQ(ball->contactCount, 0u);
}

TEST_F(CollisionEventsTest, PhantomOverlapsBeginAndEnd) {
    GameObject* gate = Ball("Gate", 0.0f, 0.0f, "        Phantom = TRUE\n        Collision = Probe_Collision\n");
    // Held in place, so that the runner alone decides when the overlap begins and ends.
    Physics_SetPinned(gate->body, true);
    GameObject* runner = Ball("Runner", -3.0f, 5.0f, "        Collision = Probe_Collision\n");
    // At 5 units a second from x = -3 the balls overlap between x = -1 and x = 1, from 0.4 to 0.8
    // seconds; 1.5 seconds cover both ends.
    Run(1.5f);
    std::vector<u32> subKinds;
    for (const Call& call : CallsOf(gate)) {
        EXPECT_EQ(call.kind, COLLISION_PHANTOM);
        EXPECT_EQ(call.other, runner);
        EXPECT_EQ(call.side, 0u);
        subKinds.push_back(call.subKind);
    }
    // Sub-kind 0 is the beginning of the overlap and 1 its end, once each, however many steps lie
    // between. Neither ball has a watching constructor: phantoms are reported without one.
    EXPECT_EQ(subKinds, (std::vector<u32>{0, 1}));
    ASSERT_EQ(CallsOf(runner).size(), 2u);
    EXPECT_EQ(CallsOf(runner)[0].other, gate);
    // The runner went through: phantoms push nothing.
    f32 v[3];
    Physics_GetLinearVelocity(runner->body, v);
    EXPECT_NEAR(v[0], 5.0f, 1e-3f);
}

TEST_F(CollisionEventsTest, PenetrationsAreDispatchedOnRequest) {
    GameObject* a = Ball("A", 0.0f, 0.0f, "        Collision = Probe_Collision\n");
    GameObject* b = Ball("B", 0.3f, 0.0f, "        Collision = Probe_Collision\n");
    // The centres are 0.3 apart and the radii add up to 1, so the balls are 0.7 deep in each
    // other. No step is run; the call finds the overlap itself.
    Object_DispatchPenetrations(a);
    ASSERT_EQ(g_calls.size(), 2u);
    for (const Call& call : g_calls) {
        EXPECT_EQ(call.kind, COLLISION_PENETRATION);
        // Unlike a contact, a penetration gives both objects side 0.
        EXPECT_EQ(call.side, 0u);
        EXPECT_EQ(call.other, call.object == a ? b : a);
    }
    // Apart, nothing penetrates.
    g_calls.clear();
    const f32 away[3] = {5, 0.5f, 0};
    Physics_SetPosition(b->body, away);
    Object_DispatchPenetrations(a);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(CollisionEventsTest, AnObjectDestroyedByTheFirstCallbackIsNotCalled) {
    // Two mines: whichever the detector names first destroys the other,
    // which then hears nothing.
    Ball("Mine", 0.0f, 0.0f, "        Collision = Killer_Collision\n");
    // The same name again, so both mines come from one description and either may be its prototype
    // below.
    Ball("Mine", 0.3f, 0.0f, "        Collision = Killer_Collision\n");
    Object_DispatchPenetrations(ObjectDesc_Find("Mine")->prototype);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(Count(), 1u);
    // The mine that made the only call is the one still alive.
    EXPECT_EQ(Object_IsLive(pool, g_calls[0].object), 1u);
}

}  // namespace
