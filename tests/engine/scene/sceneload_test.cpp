// Loading the two scene text formats against values worked out by hand from
// the fixture files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/scene/scene.h"
#include "scene_checks.h"
#include "scene_fixture.h"

namespace {

constexpr f32 kPi = 3.14159265f;

// One row per item, in the order of scene->items. Parents are matched by node name, so a row
// naming "Kart_00" cannot tell the object from the null of the same name.
struct ItemExpectation {
    const char* node;
    u16 kind;
    u16 keyCount;
    const char* parent;  // "" for the load's parent node
};

class SceneLoad : public SceneTest {
protected:
    // The count is asserted first, so the loop cannot run past either array when the load yields
    // fewer items. A failed ASSERT leaves only this helper; the calling test goes on with its next
    // line.
    void ExpectItems(const LwsScene* scene, const ItemExpectation* expected, u32 count) {
        ASSERT_EQ(scene->itemCount, count);
        for (u32 i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            FrameNode* node = ItemNode(scene, i);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(NodeName(node), expected[i].node);
            EXPECT_EQ(scene->items[i].kind, expected[i].kind);
            EXPECT_EQ(scene->items[i].keyCount, expected[i].keyCount);
            FrameNode* parent = FrameNode_GetParent(node);
            if (expected[i].parent[0])
                EXPECT_EQ(NodeName(parent), expected[i].parent);
            else
                EXPECT_EQ(parent, root);
        }
    }
    // The nine channels are position, then three angles starting with heading and pitch, then
    // scale. Bit c of the mask is set when the text gave the key a value for channel c, so 0x109
    // means channels 0, 3 and 8.
    static void ExpectKey(const MotionKey& key, const f32 (&value)[MOTION_CHANNELS], f32 time, u32 mask) {
        for (u32 c = 0; c < MOTION_CHANNELS; ++c) EXPECT_NEAR(key.value[c], value[c], 1e-5f) << "channel " << c;
        EXPECT_NEAR(key.time, time, 1e-6f);
        EXPECT_EQ(key.mask, mask);
    }
};

TEST_F(SceneLoad, OldFormatItemsKeysEnvelopesBonesLightsAndCameras) {
    CopyScene("tests/fixtures/scene/Anim1.lws", "Scenes\\Anim1.lws");
    LwsScene* scene = Scene_Load("Scenes\\Anim1", root, 0);
    ASSERT_NE(scene, nullptr);
    EXPECT_FLOAT_EQ(scene->fps, 30.0f);
    EXPECT_FLOAT_EQ(scene->startTime, 0.0f);
    EXPECT_FLOAT_EQ(scene->length, 1.0f);
    EXPECT_FLOAT_EQ(Scene_GetStartTime(scene), 1.0f);
    EXPECT_EQ(scene->ambientColour, 0xFFC86432u);
    EXPECT_FLOAT_EQ(scene->ambientIntensity, 0.25f);
    EXPECT_EQ(scene->firstCamera, 6);
    EXPECT_EQ(scene->cameraCount, 2);
    EXPECT_EQ(scene->firstLight, 5);
    EXPECT_EQ(scene->lightCount, 1);
    EXPECT_FLOAT_EQ(scene->zoomFactor, 2.0f);  // the last camera's

    // Objects and nulls are numbered apart; a bad parent number means none.
    const ItemExpectation items[] = {
        {"Kart_00", 0, 2, ""},          {"Wheel_00", 1, 1, "Kart_00"}, {"Kart_01", 0, 0, ""},
        {"Kart_00", 1, 3, ""},          {"Door_00", 0, 1, ""},         {"Light_00", 5, 1, "Kart_00"},
        {"Camera_00", 3, 2, ""},        {"Camera_01", 3, 0, ""},
    };
    ExpectItems(scene, items, 8);

    const SceneItem& kart = scene->items[0];
    // The pivot is kept negated: the kart turns about (1, 0, 0), and the stored -1 is the offset
    // that its scale and heading act on. The world positions in the motion tests rely on this
    // sign.
    EXPECT_VEC_NEAR(kart.pivot, -1.0f, 0.0f, 0.0f);
    ExpectKey(kart.keys[0], {0, 0, 0, 0, 0, 0, 1, 1, 1}, 0.0f, MOTIONKEY_COMPLETE);
    ExpectKey(kart.keys[1], {10, 0, 0, kPi / 2, 0, 0, 2, 2, 2}, 1.0f, MOTIONKEY_COMPLETE);
    // Keys ending before the scene does hold the last pose to the end.
    const SceneItem& null = scene->items[3];
    ExpectKey(null.keys[1], {0, 4, 0, 0, 0, 0, 1, 1, 1}, 0.4f, MOTIONKEY_COMPLETE);
    // The load adds this third key, which is why the table counts 3 for the null. It repeats the
    // pose of 0.4 s at the scene length of 1 s; the wheel, with its single key, gets no such copy.
    ExpectKey(null.keys[2], {0, 4, 0, 0, 0, 0, 1, 1, 1}, 1.0f, MOTIONKEY_COMPLETE);

    // Dissolve frames count from the scene start in seconds; the values stay
    // as read (a dissolve, which drawing turns into alpha 1 - value).
    const SceneItem& door = scene->items[4];
    ASSERT_EQ(door.dissolveCount, 3);
    const f32 dissolve[][2] = {{0.0f, 0.0f}, {1.0f, 0.5f}, {1.0f, 1.0f}};
    for (u32 k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(door.dissolveValues[k], dissolve[k][0]);
        EXPECT_FLOAT_EQ(door.dissolveTimes[k], dissolve[k][1]);
    }
    EXPECT_FLOAT_EQ(door.boneFalloff, 4.0f);

    // The bones of a scene share one array. An item's firstBone is an index into it, and next
    // leads to the item's following bone until -1, so the door's chain is 0, 1.
    ASSERT_EQ(scene->boneCount, 2);
    ASSERT_EQ(door.firstBone, 0);
    const SceneBone& hinge = scene->bones[0];
    const SceneBone& tip = scene->bones[1];
    EXPECT_EQ(hinge.next, 1);
    EXPECT_EQ(tip.next, -1);
    EXPECT_EQ(hinge.flags, SCENEBONE_ACTIVE | SCENEBONE_SCALE_STRENGTH);
    EXPECT_EQ(tip.flags, 0);
    EXPECT_VEC_NEAR(hinge.restPosition, 0.0f, 1.0f, 0.0f);
    EXPECT_VEC_NEAR(hinge.restDirection, kPi / 2, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(hinge.restLength, 0.5f);
    EXPECT_FLOAT_EQ(hinge.strength, 1.5f);
    // weightMapName is an offset into one shared text block, not a pointer, so the start of the
    // block has to be added.
    EXPECT_STREQ(scene->weightMapNames.text + hinge.weightMapName, "DoorWeight");
    ASSERT_EQ(hinge.keyCount, 2);
    ExpectKey(hinge.keys[1], {0, 1, 0, kPi / 2, kPi / 4, 0, 1, 1, 1}, 1.0f, MOTIONKEY_COMPLETE);
    EXPECT_VEC_NEAR(tip.pivot, 0.0f, 0.0f, -1.0f);
    EXPECT_EQ(hinge.frameIndex, door.frameIndex);
    EXPECT_EQ(tip.boneNumber, 1u);

    // frames holds the item nodes first and the bone nodes after them, so with eight items bone 0
    // is at 8 and bone 1 at 9.
    FrameNode* hingeNode = scene->frames[scene->itemCount + 0];
    FrameNode* tipNode = scene->frames[scene->itemCount + 1];
    EXPECT_EQ(NodeName(hingeNode), "Hinge_00");
    // The suffix is the bone's number on its object, not a count of equal names: no other bone is
    // called Tip, yet it ends in _01.
    EXPECT_EQ(NodeName(tipNode), "Tip_01");
    EXPECT_EQ(FrameNode_GetParent(hingeNode), ItemNode(scene, 4));
    EXPECT_EQ(FrameNode_GetParent(tipNode), hingeNode);
    EXPECT_EQ(hinge.name, nullptr);  // handed to the node

    const SceneLightDef* lamp = scene->items[5].light;
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->colour, 0xFFFF8000u);
    EXPECT_EQ(lamp->type, 1);
    EXPECT_FLOAT_EQ(lamp->intensity, 0.5f);
    EXPECT_FLOAT_EQ(lamp->range, 20.0f);
    EXPECT_FLOAT_EQ(lamp->coneAngle, 30.0f);
    EXPECT_FLOAT_EQ(lamp->edgeAngle, 5.0f);
    EXPECT_EQ(lamp->falloff, 1);

    f32 fov = 0.0f;
    EXPECT_EQ(Scene_GetCamera(scene, 0, &fov), ItemNode(scene, 6));
    // The view angle is 2 * atan(1 / zoom). The scene keeps one zoom, the last camera's 2, so
    // camera 0 is measured with it too and gets about 53 degrees.
    EXPECT_NEAR(fov, 2.0f * std::atan(0.5f), 1e-6f);
    EXPECT_EQ(Scene_GetCamera(scene, 1, nullptr), ItemNode(scene, 7));
    EXPECT_EQ(Scene_GetCamera(scene, 2, &fov), nullptr);

    // Two nodes are called Kart_00, items 0 and 3, and the search gives the earlier one. Letter
    // case does not matter, as "kart" with number 1 finds Kart_01.
    EXPECT_EQ(Scene_FindNumberedItem(scene, "Kart", 0), ItemNode(scene, 0));
    EXPECT_EQ(Scene_FindNumberedItem(scene, "kart", 1), ItemNode(scene, 2));
    EXPECT_EQ(Scene_FindNumberedItem(scene, "Wheel", 0), ItemNode(scene, 1));
    EXPECT_EQ(Scene_FindNumberedItem(scene, "Hinge", 0), nullptr);  // bones are not items
    EXPECT_EQ(Scene_FindNumberedItem(scene, "Wheel", 1), nullptr);
    Scene_Free(scene);
}

TEST_F(SceneLoad, NewFormatChannelsMergeIntoKeysAndIdsGiveParents) {
    CopyScene("tests/fixtures/scene/Anim3.lws", "Scenes\\Anim3.lws");
    LwsScene* scene = Scene_Load("Scenes\\Anim3.LWS", root, 0);
    ASSERT_NE(scene, nullptr);
    EXPECT_FLOAT_EQ(scene->length, 2.0f);
    EXPECT_EQ(scene->ambientColour, 0xFF7F7FFFu);
    EXPECT_FLOAT_EQ(scene->ambientIntensity, 0.3f);
    EXPECT_FLOAT_EQ(scene->zoomFactor, 1.0f);

    // Items can hang on more than objects: the null Flag_00 is under the bone Cloth_01, and the
    // camera is under the light.
    const ItemExpectation items[] = {
        {"Kart_00", 0, 3, ""},          {"Marker_00", 1, 4, "Kart_00"}, {"Flag_00", 0, 1, ""},
        {"Flag_00", 1, 0, "Cloth_01"},  {"Light_00", 5, 1, "Kart_00"},  {"Camera_00", 3, 1, "Light_00"},
    };
    ExpectItems(scene, items, 6);

    // Channels keyed at different times share one key list; the channels a
    // key lacks start at 0 (scale 1) and are interpolated or held after.
    const SceneItem& kart = scene->items[0];
    // Key 0 sets x, heading and channel 8. Key 1 sets only y, so its x of 5 is half way between 0
    // and 10; key 2 sets only x, so y stays at 3. Heading, keyed once, holds its quarter turn
    // throughout.
    ExpectKey(kart.keys[0], {0, 0, 0, kPi / 2, 0, 0, 1, 1, 1}, 0.0f, 0x109);
    ExpectKey(kart.keys[1], {5, 3, 0, kPi / 2, 0, 0, 1, 1, 1}, 1.0f, 0x002);
    ExpectKey(kart.keys[2], {10, 3, 0, kPi / 2, 0, 0, 1, 1, 1}, 2.0f, 0x001);
    const SceneItem& marker = scene->items[1];
    // Rows are time, y and z. Both rise by 2 a second, but z stops at 3 from 1.5 s on while y goes
    // on to 4.
    const f32 markerKeys[][3] = {{0.0f, 0, 0}, {0.5f, 1, 1}, {1.5f, 3, 3}, {2.0f, 4, 3}};
    for (u32 k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(marker.keys[k].time, markerKeys[k][0]);
        EXPECT_NEAR(marker.keys[k].value[1], markerKeys[k][1], 1e-5f);
        EXPECT_NEAR(marker.keys[k].value[2], markerKeys[k][2], 1e-5f);
    }

    const SceneItem& flag = scene->items[2];
    ASSERT_EQ(flag.dissolveCount, 3);
    EXPECT_FLOAT_EQ(flag.dissolveValues[2], 1.0f);
    EXPECT_FLOAT_EQ(flag.dissolveTimes[1], 1.0f);
    EXPECT_FLOAT_EQ(flag.dissolveTimes[2], 2.0f);
    EXPECT_FLOAT_EQ(flag.boneFalloff, 10.0f);

    ASSERT_EQ(scene->boneCount, 2);
    const SceneBone& pole = scene->bones[0];
    const SceneBone& cloth = scene->bones[1];
    EXPECT_VEC_NEAR(pole.restDirection, 0.0f, kPi / 2, 0.0f);
    EXPECT_FLOAT_EQ(pole.restLength, 2.0f);
    EXPECT_EQ(pole.flags, SCENEBONE_ACTIVE);
    ASSERT_EQ(pole.keyCount, 2);
    EXPECT_FLOAT_EQ(pole.keys[1].value[1], 1.0f);
    EXPECT_VEC_NEAR(cloth.pivotRotation, 0.0f, 0.0f, kPi / 2);
    EXPECT_STREQ(scene->weightMapNames.text + pole.weightMapName, "PoleWeight");
    EXPECT_STREQ(scene->weightMapNames.text + cloth.weightMapName, "ClothWeight");
    FrameNode* poleNode = scene->frames[scene->itemCount];
    FrameNode* clothNode = scene->frames[scene->itemCount + 1];
    EXPECT_EQ(NodeName(poleNode), "Pole_00");
    EXPECT_EQ(FrameNode_GetParent(poleNode), ItemNode(scene, 2));
    EXPECT_EQ(FrameNode_GetParent(clothNode), poleNode);

    const SceneItem& spot = scene->items[4];
    ASSERT_NE(spot.light, nullptr);
    EXPECT_EQ(spot.light->colour, 0xFFFF7F3Fu);
    EXPECT_EQ(spot.light->type, 2);
    EXPECT_FLOAT_EQ(spot.light->range, 30.0f);
    EXPECT_FLOAT_EQ(spot.light->coneAngle, 45.0f);
    EXPECT_FLOAT_EQ(spot.light->edgeAngle, 10.0f);
    EXPECT_EQ(spot.light->falloff, 2);
    // An intensity envelope is kept on the item, as values and times; the fixed 0.5 of the old
    // scene's lamp stands in its light definition instead.
    ASSERT_EQ(spot.intensityCount, 2);
    EXPECT_FLOAT_EQ(spot.intensityValues[0], 0.5f);
    EXPECT_FLOAT_EQ(spot.intensityTimes[1], 2.0f);

    f32 fov = 0.0f;
    EXPECT_EQ(Scene_GetCamera(scene, 0, &fov), ItemNode(scene, 5));
    EXPECT_NEAR(fov, kPi / 2, 1e-6f);
    Scene_Free(scene);
}

// The race finds its markers by node name in the sample track.
TEST_F(SceneLoad, SampleTrackNamesItsMarkersAsTheRaceReadsThem) {
    CopyScene("data/Tracks/Test/Test.lws", "Tracks\\Test\\Test.lws");
    // Loading frames only builds the item nodes and leaves out the bones; names, poses and cameras
    // can still be asked for.
    LwsScene* scene = Scene_Load("Tracks\\Test\\Test.lws", root, SCENE_LOAD_FRAMES_ONLY);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(NodeName(ItemNode(scene, 0)), "Track_00");
    // The digit after __TruckPosition belongs to the name, so each place is number 0 of its own
    // name, with a node such as __TruckPosition2_00.
    for (i32 i = 0; i < 4; ++i)
        EXPECT_NE(Scene_FindNumberedItem(scene, ("__TruckPosition" + std::to_string(i)).c_str(), 0), nullptr) << i;
    for (i32 i = 0; i < 8; ++i) {
        const std::string name = "__Waypoint" + std::to_string(i) + "_16_30_0.5_1.0";
        EXPECT_NE(Scene_FindNumberedItem(scene, name.c_str(), 0), nullptr) << name;
    }
    EXPECT_NE(Scene_FindNumberedItem(scene, "__Fixed_Camera0", 0), nullptr);
    // Start place 0 sits behind waypoint 0 and faces along the line (+x).
    FrameNode* start = Scene_FindNumberedItem(scene, "__TruckPosition0", 0);
    EXPECT_VEC_NEAR(WorldPosition(start), -6.0f, 0.5f, 92.0f);
    Vector3d at{}, up{};
    FrameNode_GetWorldAxes(start, &at, &up);
    EXPECT_VEC_NEAR(at, 1.0f, 0.0f, 0.0f);
    EXPECT_VEC_NEAR(up, 0.0f, 1.0f, 0.0f);
    EXPECT_VEC_NEAR(WorldPosition(Scene_FindNumberedItem(scene, "__Waypoint2_16_30_0.5_1.0", 0)), 90.0f, 0.0f,
                    0.0f);
    EXPECT_NE(Scene_GetCamera(scene, 0, nullptr), nullptr);
    EXPECT_EQ(scene->lightCount, 1);
    Scene_Free(scene);
}

}  // namespace
