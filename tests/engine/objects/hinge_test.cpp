#include "engine/objects/hinge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/blockpool.h"
#include "engine/objects/framenode.h"
#include "engine/objects/objectdesc.h"
#include "engine/physics/constraint.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsworld.h"
#include "engine/scene/sceneobjects.h"
#include "object_fixture.h"
#include "phdynamics/constraint/joints.h"

namespace {

constexpr f32 kPi = 3.14159265f;

void PlaceAtNode(GameObject* object, ObjectParams*) { Object_PlaceAtSpawnFrame(object); }

GameObject* g_found = nullptr;
const char* g_wanted = nullptr;

u32 FindByName(void* record, void*) {
    auto* object = static_cast<GameObject*>(record);
    if (std::string(object->name) != g_wanted) return 0;
    g_found = object;
    return 1;
}

// The sample level "Levels\Gate": a gate on a hinge that limits its swing to
// a quarter turn each way, and a barrier arm turned by a motorised hinge.
class HingeTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        Callback_Register("GenericObject_Constructor", PlaceAtNode);
        Hinge_RegisterCallbacks();
        CopyLevel("Gate", {"Gate", "GateHinge", "Barrier", "BarrierHinge"});
        AddFloor();
    }
    void TearDown() override {
        // Destroying the pools takes every constraint with the hinges.
        Object_ReleaseAllPools();
        EXPECT_EQ(0u, BlockPool_Count(world->constraints));
        ObjectTest::TearDown();
    }

    void loadLevel() { Object_LoadSceneObjects("Levels\\Gate\\Gate.lws", "Levels\\Gate", pool); }
    GameObject* find(const char* name) {
        g_found = nullptr;
        g_wanted = name;
        BlockPool_Iterate(pool, FindByName, nullptr);
        return g_found;
    }
    // The object's turn about the vertical, from its starting orientation.
    static f32 heading(GameObject* object) {
        Vector3d at;
        Vector3d up;
        Object_GetTransform(object, nullptr, &up, &at);
        return std::atan2(at.x, at.z);
    }
    // An impulse across the gate's free end, as a kart running into it.
    static void kick(GameObject* gate, f32 impulse) {
        Vector3d p;
        Vector3d up;
        Vector3d at;
        Object_GetTransform(gate, &p, &up, &at);
        const Vector3d right = {up.y * at.z - up.z * at.y, up.z * at.x - up.x * at.z, up.x * at.y - up.y * at.x};
        const f32 end[3] = {p.x + 3.0f * right.x, p.y + 0.7f, p.z + 3.0f * right.z};
        const f32 push[3] = {-impulse * at.x, 0.0f, -impulse * at.z};
        Physics_SetActive(gate->body, true);
        Physics_ApplyImpulseAtPoint(gate->body, push, end);
    }
    static HingeJoint* jointOf(GameObject* hinge) {
        auto* state = static_cast<HingeState*>(Object_GetUserData(hinge));
        return state && state->constraint ? static_cast<HingeJoint*>(state->constraint->object) : nullptr;
    }
};

TEST_F(HingeTest, TheLevelHingesTheGateAndTheBarrierToTheWorld) {
    loadLevel();
    ASSERT_EQ(4u, Count());
    GameObject* gate = find("Gate");
    GameObject* gateHinge = find("GateHinge");
    ASSERT_NE(nullptr, gate);
    ASSERT_NE(nullptr, gateHinge);
    EXPECT_TRUE(Hinge_IsHinge(gateHinge));
    EXPECT_FALSE(Hinge_IsHinge(gate));
    EXPECT_FALSE(Hinge_IsHinge(nullptr));
    EXPECT_EQ(2u, BlockPool_Count(world->constraints));
    auto* state = static_cast<HingeState*>(Object_GetUserData(gateHinge));
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(gate, state->parent);
    EXPECT_FALSE(state->motorOn);
    // 90 and -90 degrees.
    HingeJoint* joint = jointOf(gateHinge);
    ASSERT_NE(nullptr, joint);
    EXPECT_EQ(1, joint->limit.limitEnabled);
    EXPECT_NEAR(-kPi / 2, joint->limit.lowerLimit, 1e-5f);
    EXPECT_NEAR(kPi / 2, joint->limit.upperLimit, 1e-5f);
    EXPECT_EQ(0, jointOf(find("BarrierHinge"))->limit.limitEnabled);
}

TEST_F(HingeTest, APushedGateSwingsAboutItsEdgeAndStopsAtEachLimit) {
    loadLevel();
    GameObject* gate = find("Gate");
    ASSERT_NE(nullptr, gate);
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        // A kick: from the closed gate out to one limit, then back across to
        // the other.
        const f32 sign = side ? -1.0f : 1.0f;
        kick(gate, sign * (side ? 150.0f : 90.0f));
        f32 widest = 0.0f;
        f32 drift = 0.0f;
        for (int i = 0; i < 150; ++i) {
            Step(0.02f);
            widest = std::fmax(widest, sign * heading(gate));
            // The gate turns about its hinged edge, upright; the edge gives a
            // little as the gate is stopped.
            Vector3d p;
            Vector3d up;
            Object_GetTransform(gate, &p, &up, nullptr);
            drift = std::fmax(drift, std::hypot(p.x, p.z - 6.0f));
            ASSERT_NEAR(1.0f, up.y, 0.01f);
        }
        // It swung out to the limit, a little past it at most, and the stop
        // threw it back: it rests inside the limits, on its hinge.
        EXPECT_GT(widest, kPi / 2 - 0.1f);
        EXPECT_LT(widest, kPi / 2 + 0.3f);
        EXPECT_LT(drift, 0.2f);
        EXPECT_LT(std::fabs(heading(gate)), kPi / 2);
        Vector3d p;
        Object_GetTransform(gate, &p, nullptr, nullptr);
        EXPECT_NEAR(0.0f, std::hypot(p.x, p.z - 6.0f), 0.01f);
    }
}

// Jointed bodies sleep as one group, judged by how far they moved over the
// last fifth of a second; the barrier's steady turn keeps the level's group
// awake, so the gate glides to rest and is never stopped while it visibly
// swings.
TEST_F(HingeTest, TheGateIsNeverFrozenWhileItSwings) {
    loadLevel();
    GameObject* gate = find("Gate");
    ASSERT_NE(nullptr, gate);
    for (f32 impulse : {10.0f, 150.0f}) {
        SCOPED_TRACE(impulse);
        kick(gate, impulse);
        for (int i = 0; i < 250; ++i) {
            f32 spin[3];
            Physics_GetAngularVelocity(gate->body, spin);
            Step(0.02f);
            if (std::fabs(spin[1]) > 0.02f) {
                ASSERT_TRUE(Physics_IsActive(gate->body)) << i;
            }
        }
    }
}

TEST_F(HingeTest, TheMotorisedHingeTurnsTheBarrierAtItsSpeedAndKeepsItAwake) {
    loadLevel();
    GameObject* barrier = find("Barrier");
    ASSERT_NE(nullptr, barrier);
    const f32 speed = ObjectDesc_Find("BarrierHinge")->fpVal[2];
    Step(0.5f);
    const f32 before = heading(barrier);
    Step(0.5f);
    f32 turned = std::fabs(heading(barrier) - before);
    if (turned > kPi) turned = 2 * kPi - turned;
    EXPECT_NEAR(speed * 0.5f, turned, 0.05f);
    f32 spin[3];
    Physics_GetAngularVelocity(barrier->body, spin);
    EXPECT_NEAR(speed, std::fabs(spin[1]), 0.01f);
    EXPECT_NEAR(0.0f, spin[0], 0.01f);
    EXPECT_NEAR(0.0f, spin[2], 0.01f);
    Step(15.0f);  // longer than the world takes to put resting bodies to sleep
    EXPECT_TRUE(Physics_IsActive(barrier->body));
}

TEST_F(HingeTest, AHingeWithoutAParentBodyMakesNothing) {
    Describe("Levels\\Gate\\Post.cfg",
             "Object\n    Description\n        Name = Post\n        VisualModel = NOVISUAL\n"
             "        Constructor = GenericObject_Constructor\n");
    GameObject* post = ObjectDesc_Load("Levels\\Gate\\Post.cfg", nullptr, pool);
    ASSERT_NE(nullptr, post);
    for (GameObject* owner : {static_cast<GameObject*>(nullptr), post}) {
        SCOPED_TRACE(owner ? "object without a body" : "no object");
        FrameNode* parent = FrameNode_Create(Object_GetRootFrame());
        FrameNode_SetOwner(parent, owner);
        FrameNode* spawn = FrameNode_Create(parent);
        Object_SetSpawnFrame(spawn);
        GameObject* hinge = ObjectDesc_Load("Levels\\Gate\\GateHinge.cfg", nullptr, pool);
        Object_SetSpawnFrame(nullptr);
        ASSERT_NE(nullptr, hinge);
        EXPECT_EQ(nullptr, Object_GetUserData(hinge));
        EXPECT_EQ(0u, BlockPool_Count(world->constraints));
        Step(0.1f);
        Object_Destroy(hinge);
        FrameNode_Destroy(spawn);
        FrameNode_Destroy(parent);
    }
}

TEST_F(HingeTest, AHingeAndItsParentAreDestroyedInEitherOrder) {
    for (bool hingeFirst : {true, false}) {
        SCOPED_TRACE(hingeFirst ? "hinge first" : "gate first");
        loadLevel();
        GameObject* gate = find("Gate");
        GameObject* hinge = find("GateHinge");
        ASSERT_NE(nullptr, hinge);
        Step(0.1f);
        Object_Destroy(hingeFirst ? hinge : gate);
        Step(0.1f);
        Object_Destroy(hingeFirst ? gate : hinge);
        Step(0.1f);
        EXPECT_EQ(1u, BlockPool_Count(world->constraints));  // the barrier's
        Object_DestroyAllInPool(pool);
        EXPECT_EQ(0u, BlockPool_Count(world->constraints));
    }
}

}  // namespace

