// Playing scenes: poses from keys, envelopes, looping and clamping, and
// instances of one loaded scene.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/blockpool.h"
#include "engine/scene/scene.h"
#include "scene_checks.h"
#include "scene_fixture.h"

namespace {

constexpr f32 kPi = 3.14159265f;

class SceneMotion : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        CopyScene("tests/fixtures/scene/Anim1.lws", "Scenes\\Anim1.lws");
        CopyScene("tests/fixtures/scene/Anim3.lws", "Scenes\\Anim3.lws");
    }
};

TEST_F(SceneMotion, PosesAtZeroAndHalfASecondFollowTheKeys) {
    LwsScene* scene = Scene_Load("Scenes\\Anim1", root, 0);
    ASSERT_NE(scene, nullptr);
    FrameNode* kart = ItemNode(scene, 0);
    FrameNode* wheel = ItemNode(scene, 1);
    FrameNode* null = ItemNode(scene, 3);
    FrameNode* tip = scene->frames[scene->itemCount + 1];
    // Time 0 is set by the load: the kart sits at its key 0 moved by its pivot (1, 0, 0).
    EXPECT_FLOAT_EQ(Scene_GetTime(scene), 0.0f);
    EXPECT_VEC_NEAR(WorldPosition(kart), -1.0f, 0.0f, 0.0f);
    EXPECT_VEC_NEAR(WorldPosition(wheel), -1.0f, 1.0f, 2.0f);
    EXPECT_VEC_NEAR(WorldPosition(tip), -0.5f, 1.0f, 5.0f);

    // Half way: x 5, heading 45 degrees, scale 1.5; the wheel rides along.
    EXPECT_EQ(Scene_SetTime(scene, 0.5f), 0);
    const f32 h = std::sqrt(0.5f);
    // The stored pivot offset (-1, 0, 0) is scaled by 1.5 and turned by 45 degrees, giving (-1.5h,
    // 0, 1.5h) on top of x = 5.
    EXPECT_VEC_NEAR(WorldPosition(kart), 5.0f - 1.5f * h, 0.0f, 1.5f * h);
    // The wheel sits at (0, 1, 2) in the kart's space, as the poses at time 0 show. Scaled it is
    // (0, 1.5, 3), and the turn spreads the 3 over x and z as 3h each.
    EXPECT_VEC_NEAR(WorldPosition(wheel), 5.0f - 1.5f * h + 3.0f * h, 1.5f, 1.5f * h + 3.0f * h);
    Vector3d at{}, up{};
    FrameNode_GetWorldAxes(kart, &at, &up);
    EXPECT_VEC_NEAR(at, h, 0.0f, h);
    // The null reached its second key at 0.4 s and holds it to the end.
    EXPECT_VEC_NEAR(WorldPosition(null), 0.0f, 4.0f, 0.0f);
    // The hinge bone has pitched by 22.5 degrees, swinging the tip bone.
    EXPECT_VEC_NEAR(WorldPosition(tip), -0.5f * std::cos(kPi / 8), 1.0f + 0.5f * std::sin(kPi / 8), 5.0f);
    // Time may also go backwards. 0.2 s is half way to the null's key at 0.4 s, so y is 2, and
    // previousTime then holds the time set before this one.
    EXPECT_EQ(Scene_SetTime(scene, 0.2f), 0);
    EXPECT_VEC_NEAR(WorldPosition(null), 0.0f, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(scene->previousTime, 0.5f);
    Scene_Free(scene);
}

TEST_F(SceneMotion, DissolveSetsTheSubtreeAlpha) {
    LwsScene* scene = Scene_Load("Scenes\\Anim1", root, 0);
    ASSERT_NE(scene, nullptr);
    FrameNode* door = ItemNode(scene, 4);
    FrameNode* hinge = scene->frames[scene->itemCount];
    // Pairs are time and alpha, which is 255 * (1 - dissolve): at 0.25 s the dissolve is 0.5 and
    // alpha 127.5, and from 0.5 s on the dissolve stays at 1.
    const f32 cases[][2] = {{0.0f, 255.0f}, {0.25f, 127.5f}, {0.5f, 0.0f}, {0.75f, 0.0f}};
    for (const auto& c : cases) {
        Scene_SetTime(scene, c[0]);
        EXPECT_NEAR(door->alpha, c[1], 1e-3f) << c[0];
        EXPECT_NEAR(hinge->alpha, c[1], 1e-3f) << c[0];
    }
    Scene_Free(scene);
}

TEST_F(SceneMotion, PastTheEndAScenePlaysOnOnlyWhenItLoops) {
    struct Case {
        u32 flags;
        f32 t;
        i32 result;
        f32 time;
    };
    // Without looping, reaching the length of 1 s already counts as the end: the result is 1 and
    // the time stops there. With looping, whole lengths are taken off, so 3.5 becomes 0.5, and the
    // result is 1 for the wrap. A negative time is kept as it is.
    const Case cases[] = {
        {0, 0.99f, 0, 0.99f}, {0, 1.0f, 1, 1.0f},  {0, 1.25f, 1, 1.0f},        {0, -0.5f, 0, -0.5f},
        {1, 0.25f, 0, 0.25f}, {1, 1.25f, 1, 0.25f}, {1, 3.5f, 1, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " t " << c.t);
        LwsScene* scene = Scene_Load("Scenes\\Anim1", root, c.flags);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(Scene_SetTime(scene, c.t), c.result);
        EXPECT_NEAR(Scene_GetTime(scene), c.time, 1e-5f);
        // The kart's x runs from 0 to 10 over the second (before its pivot).
        const f32 t = Scene_GetTime(scene), heading = kPi / 2 * t, scale = 1.0f + t;
        // For t = -0.5 this expects the first segment to be carried on backwards: scale 0.5,
        // heading -45 degrees and x about -5.35, not the pose of key 0.
        EXPECT_NEAR(WorldPosition(ItemNode(scene, 0)).x, 10.0f * t - scale * std::cos(heading), 1e-4f);
        Scene_Free(scene);
    }
    LwsScene* scene = Scene_Load("Scenes\\Anim1", root, 0);
    EXPECT_EQ(Scene_AdvanceTime(scene, 0.75f), 0);
    EXPECT_EQ(Scene_AdvanceTime(scene, 0.75f), 1);
    EXPECT_FLOAT_EQ(Scene_GetTime(scene), 1.0f);
    Scene_Free(scene);
}

TEST_F(SceneMotion, NewFormatPosesInterpolateTheMergedKeys) {
    LwsScene* scene = Scene_Load("Scenes\\Anim3", root, 0);
    ASSERT_NE(scene, nullptr);
    FrameNode* kart = ItemNode(scene, 0);
    FrameNode* marker = ItemNode(scene, 1);
    Scene_SetTime(scene, 0.5f);
    EXPECT_VEC_NEAR(WorldPosition(kart), 2.5f, 1.5f, 0.0f);
    // The marker's y and z in the kart's space, turned by its heading of 90 degrees.
    EXPECT_VEC_NEAR(WorldPosition(marker), 2.5f + 1.0f, 1.5f + 1.0f, 0.0f);
    Scene_SetTime(scene, 1.0f);
    // At 1 s the marker is half way between its keys at 0.5 s and 1.5 s, so its y and z are both
    // 2, and the kart has reached (5, 3, 0).
    EXPECT_VEC_NEAR(WorldPosition(marker), 5.0f + 2.0f, 3.0f + 2.0f, 0.0f);
    // Segment times of the merged keys.
    struct Case {
        i32 key;
        f32 time;
    };
    // The time comes from the first item that has the key: key 1 gives the kart's 1.0, not the
    // marker's 0.5, and key 3 exists only on the marker.
    for (const Case& c : {Case{1, 1.0f}, Case{3, 2.0f}, Case{0, 0.0f}}) {
        // Moving away first makes sure that the next call, and not an earlier one, set the time.
        Scene_SetTime(scene, 0.3f);
        Scene_SetTimeToKey(scene, c.key);
        EXPECT_FLOAT_EQ(Scene_GetTime(scene), c.time) << c.key;
    }
    Scene_SetTime(scene, 0.3f);
    Scene_SetTimeToKey(scene, 4);  // no item has five keys
    EXPECT_FLOAT_EQ(Scene_GetTime(scene), 0.3f);
    Scene_Free(scene);
}

TEST_F(SceneMotion, AllScalesNearZeroHideTheMesh) {
    WriteScene("Scenes\\Shrink.lws",
               "LWSC\n1\n\nPreviewFirstFrame 0\nPreviewLastFrame 10\nFramesPerSecond 10\n\n"
               "LoadObject Objects\\Pop.lwo\nObjectMotion (unnamed)\n  9\n  2\n"
               "  0 0 0 0 0 0 1 1 1\n  0 0 0 0 0\n  0 0 0 0 0 0 0 0 0\n  10 0 0 0 0\nEndBehavior 1\n\n");
    LwsScene* scene = Scene_Load("Scenes\\Shrink", root, 0);
    ASSERT_NE(scene, nullptr);
    FrameNode* pop = ItemNode(scene, 0);
    // Pairs are time and whether the mesh is hidden. At 0.999995 s the scale is about 0.000005,
    // not yet 0, and already hides it; the last pair goes back to 0.1 s to see the flag cleared.
    const f32 cases[][2] = {{0.0f, 0}, {0.5f, 0}, {0.999995f, 1}, {1.0f, 1}, {0.1f, 0}};
    for (const auto& c : cases) {
        Scene_SetTime(scene, c[0]);
        EXPECT_EQ((pop->flags & FRAMENODE_NO_MESH) != 0, c[1] != 0) << c[0];
    }
    Scene_Free(scene);
}

TEST_F(SceneMotion, InstancesShareTheLoadedDataAndPlayApart) {
    FrameNode* second = FrameNode_Create(nullptr);
    LwsScene* loaded = Scene_Load("Scenes\\Anim1", root, 0);
    // Other letter case or an added extension does not make a different scene: the load finds the
    // one in memory and adds an instance to its group.
    LwsScene* copy = Scene_Load("scenes\\ANIM1.lws", second, 0);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, loaded);
    EXPECT_EQ(copy->items, loaded->items);
    EXPECT_EQ(copy->bones, loaded->bones);
    EXPECT_EQ(loaded->nextInGroup, copy);
    EXPECT_EQ(copy->previousInGroup, loaded);
    const u32 total = loaded->itemCount + loaded->boneCount;
    for (u32 i = 0; i < total; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(copy->frames[i], nullptr);
        EXPECT_NE(copy->frames[i], loaded->frames[i]);
        EXPECT_EQ(NodeName(copy->frames[i]), NodeName(loaded->frames[i]));
    }
    EXPECT_EQ(FrameNode_GetParent(ItemNode(copy, 0)), second);
    EXPECT_EQ(FrameNode_GetParent(ItemNode(copy, 1)), ItemNode(copy, 0));
    EXPECT_EQ(FrameNode_GetParent(copy->frames[copy->itemCount + 1]), copy->frames[copy->itemCount]);

    Scene_SetTime(loaded, 0.0f);
    Scene_SetTime(copy, 1.0f);
    EXPECT_VEC_NEAR(WorldPosition(ItemNode(loaded, 0)), -1.0f, 0.0f, 0.0f);
    EXPECT_VEC_NEAR(WorldPosition(ItemNode(copy, 0)), 10.0f, 0.0f, 2.0f);

    // Bypassing the loaded-scene cache reads the scene again.
    LwsScene* fresh = Scene_Load("Scenes\\Anim1", root, SCENE_LOAD_NO_CACHE);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->items, loaded->items);
    Scene_DisableCache();
    LwsScene* uncached = Scene_Load("Scenes\\Anim1", root, 0);
    // The switch names no scene, so it holds for later loads until turned back on; leaving it off
    // would stop them from sharing loaded data.
    Scene_EnableCache();
    ASSERT_NE(uncached, nullptr);
    EXPECT_NE(uncached->items, loaded->items);
    Scene_Free(fresh);
    Scene_Free(uncached);

    // The loaded scene goes first; its instance keeps playing on the shared keys.
    Scene_Free(loaded);
    EXPECT_EQ(copy->previousInGroup, nullptr);
    Scene_SetTime(copy, 0.5f);
    EXPECT_NEAR(WorldPosition(ItemNode(copy, 0)).x, 5.0f - 1.5f * std::sqrt(0.5f), 1e-4f);
    // A later load of the name is a new group.
    LwsScene* again = Scene_Load("Scenes\\Anim1", root, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->items, copy->items);
    Scene_Release(&copy);
    EXPECT_EQ(copy, nullptr);
    Scene_FreeAll();
    // The scene in again was not freed on its own, so Scene_FreeAll must have taken it for the
    // pool to be empty.
    EXPECT_EQ(BlockPool_Count(Scene_GetPool()), 0u);
    FrameNode_Destroy(second);
}

TEST_F(SceneMotion, FramesOnlyBuildsItemNodesWithoutBones) {
    LwsScene* scene = Scene_Load("Scenes\\Anim1", root, SCENE_LOAD_FRAMES_ONLY);
    ASSERT_NE(scene, nullptr);
    // The slot for the first bone is still there but stays null, so code that walks frames past
    // the items has to allow for that.
    EXPECT_EQ(scene->frames[scene->itemCount], nullptr);
    EXPECT_VEC_NEAR(WorldPosition(ItemNode(scene, 1)), -1.0f, 1.0f, 2.0f);
    EXPECT_VEC_NEAR(WorldPosition(ItemNode(scene, 2)), 0.0f, 0.0f, 0.0f);  // no keys: rest pose
    Scene_SetTime(scene, 0.5f);
    EXPECT_NEAR(WorldPosition(ItemNode(scene, 0)).x, 5.0f - 1.5f * std::sqrt(0.5f), 1e-4f);
    Scene_Free(scene);
}

TEST_F(SceneMotion, LightItemsWithoutADrawingModuleMakeNoLights) {
    LwsScene* scene = Scene_Load("Scenes\\Anim3", root, 0);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->lights, nullptr);
    Scene_CreateLights(scene);
    ASSERT_NE(scene->lights, nullptr);
    LwsScene* copy = Scene_CreateInstance(scene, root);
    ASSERT_NE(copy, nullptr);
    Scene_SetTime(copy, 1.0f);  // the intensity envelope skips the missing light
    // The calls on the copy have no checks of their own; the test passes when they get through
    // without a light to act on.
    Scene_EnableLights(copy, 0);
    Scene_Free(copy);
    Scene_Free(scene);
}

}  // namespace
