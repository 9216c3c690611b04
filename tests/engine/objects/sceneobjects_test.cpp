/*
 * Checks that loading a scene turns its nodes into objects, using the sample level of five cones
 * and three boxes. For each node the loader may first ask a hook, which can claim the node;
 * otherwise the node's description is loaded and its constructor places the object at the spawn
 * frame. The constructor and hook used here record their calls in two global lists, which the
 * tests compare with the pool and the description registry.
 */
#include "engine/scene/sceneobjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/blockpool.h"
#include "engine/objects/framenode.h"
#include "engine/objects/objectdesc.h"
#include "engine/physics/physicsbody.h"
#include "object_fixture.h"

namespace {

std::vector<std::string> g_hooked;
// Holds plain pointers in order of construction; they dangle once the pool that owns the objects
// is destroyed.
std::vector<GameObject*> g_made;

// Placement has to happen during construction, because the spawn frame is gone once the scene has
// been loaded.
void PlaceAndCount(GameObject* object, ObjectParams*) {
    g_made.push_back(object);
    Object_PlaceAtSpawnFrame(object);
}

// A result of 1 claims the node, so no object is made for it; 0 leaves it to the loader.
u32 TakeBoxes(FrameNode*, const char* baseName) {
    g_hooked.push_back(baseName);
    return std::string(baseName) == "Box";
}

class SceneObjectsTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        g_hooked.clear();
        g_made.clear();
        // Registered before any load, so that constructing the sample objects runs this function
        // and fills the list.
        Callback_Register("GenericObject_Constructor", PlaceAndCount);
        CopySampleLevel();
    }
    void TearDown() override {
        // The hook is set apart from any pool, so it is cleared here instead of staying in force
        // for the next test.
        Object_SetSceneNodeHook(nullptr);
        ObjectTest::TearDown();
    }
    static Vector3d Position(GameObject* object) {
        Vector3d p;
        Object_GetTransform(object, &p, nullptr, nullptr);
        return p;
    }
};

TEST_F(SceneObjectsTest, TheSampleLevelMakesOneObjectPerNode) {
    Object_LoadSceneObjects("Levels\\Objects\\Objects.lws", "Levels\\Objects", pool);
    ASSERT_EQ(Count(), 8u);
    ASSERT_EQ(g_made.size(), 8u);
    ObjectParams* cone = ObjectDesc_Find("Cone");
    ObjectParams* box = ObjectDesc_Find("Levels\\Objects\\Box.cfg");
    ASSERT_NE(cone, nullptr);
    ASSERT_NE(box, nullptr);
    // The first object made of each description is its prototype.
    std::vector<Vector3d> cones;
    std::vector<Vector3d> boxes;
    for (GameObject* object : g_made) {
        const bool isCone = std::string(object->name) == "Cone";
        std::vector<Vector3d>& made = isCone ? cones : boxes;
        // An empty list means this is the first object of its description, which works because
        // objects are recorded in the order they are made.
        if (made.empty()) {
            EXPECT_EQ((isCone ? cone : box)->prototype, object);
        }
        made.push_back(Position(object));
        EXPECT_NE(object->mesh, nullptr);
        EXPECT_EQ(FrameNode_GetMesh(object->frame), object->mesh);
        ASSERT_NE(object->body, nullptr);
        // Body and object must share one frame, or physics would move something other than what is
        // drawn.
        EXPECT_EQ(object->body->frame, object->frame);
        EXPECT_EQ(FrameNode_GetParent(object->frame), Object_GetRootFrame());
        EXPECT_EQ(object->frame->owner, object);
    }
    ASSERT_EQ(cones.size(), 5u);
    ASSERT_EQ(boxes.size(), 3u);
    // Each object stands at its node: cones zigzag down the middle, one box
    // sits on the other two.
    for (const Vector3d& p : cones) {
        EXPECT_NEAR(std::fabs(p.x), 1.5f, 1e-4f);
        EXPECT_NEAR(p.y, 0.0f, 1e-4f);
        // The remainder is zero when z is a multiple of 4; it keeps the sign of z, so -8 passes
        // just as 8 does.
        EXPECT_NEAR(std::fmod(p.z, 4.0f), 0.0f, 1e-4f);
    }
    f32 highest = 0.0f;
    for (const Vector3d& p : boxes) highest = std::max(highest, p.y);
    EXPECT_NEAR(highest, 1.0f, 1e-4f);
    // The nodes went with the scene.
    EXPECT_EQ(Object_GetSpawnFrame(), nullptr);
}

TEST_F(SceneObjectsTest, AHookTakesTheNodesItWants) {
    Object_SetSceneNodeHook(TakeBoxes);
    Object_LoadSceneObjects("Levels\\Objects\\Objects.lws", "Levels\\Objects", pool);
    EXPECT_EQ(Count(), 5u);
    // A claimed node is dropped before its description is read, so Box is not even registered.
    EXPECT_EQ(ObjectDesc_Find("Box"), nullptr);
    // The hook is asked about all eight nodes, the five it declines included; 8 less the 3 boxes
    // leaves the 5 objects counted above.
    ASSERT_EQ(g_hooked.size(), 8u);
    EXPECT_EQ(std::count(g_hooked.begin(), g_hooked.end(), "Box"), 3);
}

TEST_F(SceneObjectsTest, AFolderWithATrailingBackslashNamesTheSameDescriptions) {
    Object_LoadSceneObjects("Levels\\Objects\\Objects.lws", "Levels\\Objects", pool);
    ObjectPool* second = Object_CreatePool();
    Object_LoadSceneObjects("Levels\\Objects\\Objects.lws", "Levels\\Objects\\", second);
    // Every object of the second load is an instance of the first's prototypes.
    EXPECT_EQ(BlockPool_Count(second), 8u);
    EXPECT_EQ(ObjectDesc_Find("Levels\\Objects\\Cone.cfg"), ObjectDesc_Find("Cone"));
    // Entries 0 to 7 come from the first load, so the check starts at 8; none of the later objects
    // may be a prototype.
    for (u32 i = 8; i < g_made.size(); ++i) EXPECT_NE(ObjectDesc_Find(g_made[i]->name)->prototype, g_made[i]);
    // The instances go before the pool that holds their prototypes.
    Object_DestroyPool(second);
    Object_DestroyPool(pool);
    // The pool was destroyed by hand, so the member must not keep pointing at it.
    pool = nullptr;
}

TEST_F(SceneObjectsTest, AMissingSceneMakesNothing) {
    // The result tells whether the scene was loaded, not how many objects were made: the sample
    // level returns 1 although it holds eight.
    EXPECT_EQ(Object_LoadSceneObjects("Levels\\Objects\\Missing.lws", "Levels\\Objects", pool), 0u);
    EXPECT_EQ(Count(), 0u);
    EXPECT_EQ(Object_LoadSceneObjects("Levels\\Objects\\Objects.lws", "Levels\\Objects", pool), 1u);
}

}  // namespace
