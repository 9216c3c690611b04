/*
 * Checks how a compiled description becomes an object and a registry entry. Tests write
 * description text, load it through the pool and compare the object, the entry found by name and
 * what the probe constructor recorded. The first load of a description makes its prototype and
 * later loads make instances of it, so the order of loads within a test matters. The remaining
 * tests cover defaults, failed loads and what happens to the entry when its pool is destroyed.
 */
#include "engine/objects/objectdesc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/objects/framenode.h"
#include "engine/physics/physicsbody.h"
#include "object_fixture.h"

namespace {

// Points at the parameters of the latest construction without owning them, so it is good only
// while the registry entry or the caller's own structure lives.
ObjectParams* g_built = nullptr;
u32 g_constructed = 0;

void Remember(GameObject*, ObjectParams* params) {
    g_built = params;
    ++g_constructed;
}

class ObjectDescTest : public ObjectTest {
protected:
    // The base setup must run first, since it initialises the callback table that the probe is
    // then added to. Resetting the globals keeps one test's constructions out of the next one's
    // counts.
    void SetUp() override {
        ObjectTest::SetUp();
        g_built = nullptr;
        g_constructed = 0;
        Callback_Register("Probe_Constructor", Remember);
    }
};

const std::string kHeader = "Object\n    Description\n";

// Uses first, middle and last indices of the parameter arrays, so that a slot read off by one
// shows up; slots left out of the text are expected to be zero or empty.
TEST_F(ObjectDescTest, EveryIndexedParameterKindIsRead) {
    Describe("Tests\\Params.cfg", kHeader +
                                      "        Name = Params\n"
                                      "        VisualModel = NOVISUAL\n"
                                      "        Constructor = Probe_Constructor\n"
                                      "        FPVal0 = 1.5\n"
                                      "        FPVal9 = -2.25\n"
                                      "        U32Val3 = 4000000\n"
                                      "        S32Val4 = -17\n"
                                      "        Vector3dVal9 = 1, 2.5, -3\n"
                                      "        StringVal2 = Models\\Spare.lwo\n"
                                      "        BoolVal0 = TRUE\n"
                                      "        BoolVal5 = no\n"
                                      "        BoolVal7 = on\n"
                                      "        BoolVal31 = 1\n");
    GameObject* object = ObjectDesc_Load("Tests\\Params.cfg", nullptr, pool);
    ASSERT_NE(object, nullptr);
    ObjectParams* p = ObjectDesc_Find("Params");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(g_built, p);  // the Constructor gets the registry entry
    // The first load returns the prototype itself rather than a copy of it.
    EXPECT_EQ(p->prototype, object);
    EXPECT_FLOAT_EQ(p->fpVal[0], 1.5f);
    EXPECT_FLOAT_EQ(p->fpVal[9], -2.25f);
    EXPECT_FLOAT_EQ(p->fpVal[1], 0.0f);
    EXPECT_EQ(p->u32Val[3], 4000000u);
    EXPECT_EQ(p->s32Val[4], -17);
    EXPECT_FLOAT_EQ(p->vector3dVal[9].x, 1.0f);
    EXPECT_FLOAT_EQ(p->vector3dVal[9].y, 2.5f);
    EXPECT_FLOAT_EQ(p->vector3dVal[9].z, -3.0f);
    EXPECT_STREQ(p->stringVal[2], "Models\\Spare.lwo");
    EXPECT_STREQ(p->stringVal[0], "");
    // The flags share one 32-bit word, with the index as the bit number. TRUE, on and 1 set bits
    // 0, 7 and 31, while "no" leaves bit 5 clear.
    EXPECT_EQ(p->boolVal, (1u << 0) | (1u << 7) | (1u << 31));
    EXPECT_EQ(ObjectDesc_GetBool(p, 31), 1u);
    EXPECT_EQ(ObjectDesc_GetBool(p, 5), 0u);
    // Index 32 lies past the last bit and must read as 0; a bare shift by 32 would be undefined in
    // C++.
    EXPECT_EQ(ObjectDesc_GetBool(p, 32), 0u);
}

// Both texts are longer than their fields, so each must be cut to the capacity less one, which
// leaves room for the terminating zero.
TEST_F(ObjectDescTest, LongTextsAreCutToTheirFields) {
    const std::string longName(1500, 'N');
    const std::string longValue(400, 'v');
    Describe("Tests\\Long.cfg", kHeader + "        Name = " + longName + "\n        StringVal0 = " + longValue +
                                    "\n        Constructor = Probe_Constructor\n");
    GameObject* object = ObjectDesc_Load("Tests\\Long.cfg", nullptr, pool);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(std::string(object->name), longName.substr(0, OBJECT_NAME_CAPACITY - 1));
    // The constructor must have run before its recorded parameters are read through this pointer.
    ASSERT_NE(g_built, nullptr);
    EXPECT_EQ(std::string(g_built->stringVal[0]), longValue.substr(0, OBJECTPARAM_STRING_CAPACITY - 1));
}

TEST_F(ObjectDescTest, SecondLoadIsAnInstanceOfThePrototype) {
    Describe("Tests\\Ball.cfg", kHeader +
                                    "        Name = Ball\n"
                                    "        VisualModel = NOVISUAL\n"
                                    "        PhysicalModel = SPHERE0.5\n"
                                    "        Mass = 3\n"
                                    "        Constructor = Probe_Constructor\n");
    GameObject* prototype = ObjectDesc_Load("Tests\\Ball.cfg", nullptr, pool);
    // The same file in capitals must reach the existing entry, because lookup ignores case;
    // otherwise this would make a second prototype.
    GameObject* instance = ObjectDesc_Load("TESTS\\BALL.CFG", nullptr, pool);
    ASSERT_NE(prototype, nullptr);
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, prototype);
    EXPECT_EQ(Count(), 2u);
    // The constructor runs for the prototype as well as for the instance, hence two calls for two
    // objects.
    EXPECT_EQ(g_constructed, 2u);
    // Found by the file name and by "Name".
    EXPECT_EQ(ObjectDesc_Find("Tests\\Ball.cfg"), ObjectDesc_Find("ball"));
    // The instance has its own body and frame, under the prototype's parent.
    ASSERT_NE(instance->body, nullptr);
    // Sharing the prototype's body would make both objects move as one; only the settings, such as
    // the mass of 3, are carried over.
    EXPECT_NE(instance->body, prototype->body);
    EXPECT_FLOAT_EQ(Physics_GetMass(instance->body), 3.0f);
    EXPECT_EQ(FrameNode_GetParent(instance->frame), FrameNode_GetParent(prototype->frame));
    EXPECT_EQ(FrameNode_GetParent(instance->frame), Object_GetRootFrame());
    EXPECT_STREQ(instance->name, "Ball");
    // By name, with other parameters.
    ObjectParams other{};
    g_built = nullptr;
    // Parameters passed by the caller reach the constructor in place of the registry entry. No
    // pool is given, yet an object is made, since the prototype already exists.
    GameObject* third = Object_CreateByName("Ball", nullptr, &other, Object_GetRootFrame(), nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(g_built, &other);
    // An unknown name gives null even though a pool is at hand.
    EXPECT_EQ(Object_CreateByName("Nothing", nullptr, nullptr, nullptr, pool), nullptr);
}

TEST_F(ObjectDescTest, DefaultsAndTheirCorrections) {
    Describe("Tests\\Plain.cfg", kHeader +
                                     "        Name = Plain\n"
                                     "        PhysicalModel = SPHERE1\n"
                                     "        Mass = 1\n"
                                     "        Restitution = -0.5\n"
                                     "        Update = Nobody_Update\n");
    // The warning about the unknown callback goes to stderr, so capture must begin before the
    // load.
    testing::internal::CaptureStderr();
    GameObject* object = ObjectDesc_Load("Tests\\Plain.cfg", nullptr, pool);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Update \"Nobody_Update\" is not a registered callback"), std::string::npos) << log;
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->body, nullptr);
    EXPECT_FLOAT_EQ(Physics_GetFriction(object->body), 1.0f);
    // The negative restitution of -0.5 is raised to 0, while friction, absent from the text, takes
    // its default of 1.
    EXPECT_FLOAT_EQ(Physics_GetRestitution(object->body), 0.0f);
    EXPECT_EQ(object->update, nullptr);  // an unknown name leaves the slot empty
    EXPECT_EQ(object->ownership, u32{OBJECT_OWNS_DEFAULT});
    EXPECT_FLOAT_EQ(object->motionDamping, 1.0f);
}

TEST_F(ObjectDescTest, AMissingFileRegistersNothing) {
    EXPECT_EQ(ObjectDesc_Load("Tests\\Missing.cfg", nullptr, pool), nullptr);
    // A failed load must not leave an entry behind, or later lookups would find a description with
    // no object.
    EXPECT_EQ(ObjectDesc_Find("Tests\\Missing.cfg"), nullptr);
    EXPECT_EQ(Count(), 0u);
}

TEST_F(ObjectDescTest, WithoutAPoolNoPrototypeIsKeptAndALaterLoadTriesAgain) {
    Describe("Tests\\Ball.cfg", kHeader + "        Name = Ball\n        PhysicalModel = SPHERE0.5\n");
    // A first load has to place its prototype in a pool; with none it fails and leaves the name
    // unregistered, so the load below starts afresh.
    EXPECT_EQ(ObjectDesc_Load("Tests\\Ball.cfg", nullptr, nullptr), nullptr);
    EXPECT_EQ(ObjectDesc_Find("Ball"), nullptr);
    GameObject* object = ObjectDesc_Load("Tests\\Ball.cfg", nullptr, pool);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(ObjectDesc_Find("Ball")->prototype, object);
}

TEST_F(ObjectDescTest, ADestroyedPoolTakesItsPrototypeAlong) {
    Describe("Tests\\Ball.cfg", kHeader + "        Name = Ball\n        PhysicalModel = SPHERE0.5\n        Mass = 1\n");
    ASSERT_NE(ObjectDesc_Load("Tests\\Ball.cfg", nullptr, pool), nullptr);
    // The entry's prototype lives in this pool. If the entry outlived it, the next load would copy
    // from a destroyed object.
    Object_DestroyPool(pool);
    // The next race's pool reads the description again.
    pool = Object_CreatePool();
    GameObject* object = ObjectDesc_Load("Tests\\Ball.cfg", nullptr, pool);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(ObjectDesc_Find("Ball")->prototype, object);
    // A count of 1 shows that the new load made a prototype, not a prototype plus an instance.
    EXPECT_EQ(Count(), 1u);
}

}  // namespace
