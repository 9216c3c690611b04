// Scene text that is damaged, odd or hostile loads without harm: bad counts
// and indexes are taken as none, loops are cut, long names and lines fit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/scene/scene.h"
#include "scene_checks.h"
#include "scene_fixture.h"

namespace {

// The number after LWSC picks the format, 1 or 3 here. Thirty frames at 30 a second make a scene
// of 1 s, and the blank line ends the block.
const std::string kOld = "LWSC\n1\n\nPreviewFirstFrame 0\nPreviewLastFrame 30\nFramesPerSecond 30\n\n";
const std::string kNew = "LWSC\n3\n\nPreviewFirstFrame 0\nPreviewLastFrame 30\nFramesPerSecond 30\n\n";

// The count is passed apart from the keys so that a case can make it negative, huge or out of step
// with the key lines that follow. The 9 is the number of values in a key.
std::string OldMotion(const std::string& count, const std::string& keys) {
    return "ObjectMotion (unnamed)\n  9\n  " + count + "\n" + keys + "EndBehavior 1\n";
}

// A key takes two lines, its nine values and then its frame, so frame 15 becomes 0.5 s at 30
// frames a second.
std::string OldKey(const std::string& values, int frame) {
    return "  " + values + "\n  " + std::to_string(frame) + " 0 0 0 0\n";
}

// The blank line at the end closes the item; the text in lines must bring its own line ends.
std::string Null(const std::string& name, const std::string& lines = "") {
    return "AddNullObject " + name + "\n" + lines + "\n";
}

// No blank line is added, because the bones belong to the object before them and the caller closes
// it. Names start again at B0 on every call.
std::string Bones(int count, const std::string& each = "") {
    std::string text;
    for (int i = 0; i < count; ++i) text += "AddBone\nBoneName B" + std::to_string(i) + "\n" + each;
    return text;
}

bool IsUnder(FrameNode* node, FrameNode* parent) { return FrameNode_GetParent(node) == parent; }

// check runs twice on each text, after the first load and after a second one, so it must hold for
// both and not count on being the first.
struct Case {
    const char* what;
    std::string text;
    std::function<void(LwsScene*, FrameNode* root)> check;
};

class SceneText : public SceneTest {};

TEST_F(SceneText, DamagedOrOddTextLoadsWithoutHarm) {
    const std::string longName(600, 'n');
    const std::string longLine(3000, 'x');
    const Case cases[] = {
        {"empty file", "", [](LwsScene* s, FrameNode*) { EXPECT_EQ(s->itemCount, 0); }},
        {"header only", "LWSC", [](LwsScene* s, FrameNode*) { EXPECT_EQ(s->itemCount, 0); }},
        {"unknown format: motion blocks end on their first line",
         "LWSC\n2\n\n" + Null("A", OldMotion("1", OldKey("5 0 0 0 0 0 1 1 1", 0))) + Null("B"),
         [](LwsScene* s, FrameNode*) {
             // Motion is not read in format 2, so the rest of the block is passed over as ordinary
             // lines and A gets no keys; B must still be found after them.
             ASSERT_EQ(s->itemCount, 2);
             EXPECT_EQ(s->items[0].keyCount, 0);
             EXPECT_EQ(NodeName(ItemNode(s, 1)), "B_00");
         }},
        {"no frame rate: 30 per second and no length",
         "LWSC\n1\n\n" + Null("A", OldMotion("2", OldKey("0 0 0 0 0 0 1 1 1", 0) + OldKey("3 0 0 0 0 0 1 1 1", 15))),
         [](LwsScene* s, FrameNode*) {
             EXPECT_FLOAT_EQ(s->fps, 30.0f);
             EXPECT_FLOAT_EQ(s->length, 0.0f);
             EXPECT_FLOAT_EQ(s->items[0].keys[1].time, 0.5f);
             // With a length of 0, a time of 0.25 s is past the end: the result is 1 and the pose
             // is that of time 0, not the x = 1.5 that the keys alone would give.
             EXPECT_EQ(Scene_SetTime(s, 0.25f), 1);
             EXPECT_VEC_NEAR(WorldPosition(ItemNode(s, 0)), 0.0f, 0.0f, 0.0f);
         }},
        {"zero frame rate", "LWSC\n1\n\nPreviewLastFrame 60\nFramesPerSecond 0\n\n",
         [](LwsScene* s, FrameNode*) {
             EXPECT_FLOAT_EQ(s->fps, 30.0f);
             EXPECT_FLOAT_EQ(s->length, 2.0f);
         }},
        {"negative key count", kOld + Null("A", OldMotion("-5", OldKey("1 2 3 0 0 0 1 1 1", 0))),
         [](LwsScene* s, FrameNode*) { EXPECT_EQ(s->items[0].keyCount, 0); }},
        {"huge key count", kOld + Null("A", OldMotion("99999999", OldKey("1 2 3 0 0 0 1 1 1", 0))),
         [](LwsScene* s, FrameNode*) { EXPECT_EQ(s->items[0].keyCount, 0); }},
        {"key lines past the count",
         kOld + Null("A", OldMotion("1", OldKey("1 0 0 0 0 0 1 1 1", 0) + OldKey("2 0 0 0 0 0 1 1 1", 10))),
         [](LwsScene* s, FrameNode*) { EXPECT_EQ(s->items[0].keyCount, 1); }},
        {"fewer key lines than the count", kOld + Null("A", OldMotion("3", OldKey("1 0 0 0 0 0 1 1 1", 0))),
         [](LwsScene* s, FrameNode*) {
             EXPECT_EQ(s->items[0].keyCount, 1);
             EXPECT_VEC_NEAR(WorldPosition(ItemNode(s, 0)), 1.0f, 0.0f, 0.0f);
         }},
        {"equal key times",
         kOld + Null("A", OldMotion("2", OldKey("0 0 0 0 0 0 1 1 1", 6) + OldKey("4 0 0 0 0 0 1 1 1", 6))),
         [](LwsScene* s, FrameNode*) {
             // Both keys are at frame 6, or 0.2 s, so the span between them is 0 and dividing by
             // it would give no finite x. Times before, at and after it are tried.
             for (f32 t : {0.0f, 0.2f, 0.5f}) {
                 Scene_SetTime(s, t);
                 const Vector3d p = WorldPosition(ItemNode(s, 0));
                 EXPECT_TRUE(std::isfinite(p.x)) << t;
             }
         }},
        {"non-numeric values", kOld + Null("A", OldMotion("1", OldKey("a b c d e f g h i", 0))),
         [](LwsScene* s, FrameNode*) {
             EXPECT_EQ(s->items[0].keyCount, 1);
             // Words read as 0, even for scale, where a channel that is not given would start at
             // 1.
             EXPECT_EQ(s->items[0].keys[0].value[6], 0.0f);
         }},
        {"parent numbers that name no item",
         kOld + Null("A", "ParentObject 0\n") + Null("B", "ParentObject -1\n") + Null("C", "ParentObject 99\n") +
             Null("D", "ParentObject 70000\n") + Null("E", "ParentObject 5\n"),
         [](LwsScene* s, FrameNode* root) {
             // Old parent numbers count from 1, so 0 names nothing and the 5 on E names E itself.
             ASSERT_EQ(s->itemCount, 5);
             for (u32 i = 0; i < 5; ++i) EXPECT_TRUE(IsUnder(ItemNode(s, i), root)) << i;
         }},
        {"parents in a loop",
         kOld + Null("A", "ParentObject 2\n") + Null("B", "ParentObject 1\n") + Null("C", "ParentObject 1\n"),
         [](LwsScene* s, FrameNode* root) {
             // A and B name each other. The loop is cut at B, which goes to the root; A stays
             // under B, and C under A.
             EXPECT_TRUE(IsUnder(ItemNode(s, 1), root));
             EXPECT_TRUE(IsUnder(ItemNode(s, 0), ItemNode(s, 1)));
             EXPECT_TRUE(IsUnder(ItemNode(s, 2), ItemNode(s, 0)));
         }},
        {"parent ids without such items",
         kNew + Null("A", "ParentItem 20000000\n") + Null("B", "ParentItem 30000000\n") +
             Null("C", "ParentItem 50000000\n") + Null("D", "ParentItem FFFFFFFF\n") + Null("E", "ParentItem zz\n") +
             Null("F", "ParentItem 10000005\n"),
         [](LwsScene* s, FrameNode* root) {
             // Ids count from 0, so 10000005 on F, the sixth item, names F itself.
             ASSERT_EQ(s->itemCount, 6);
             for (u32 i = 0; i < 6; ++i) EXPECT_TRUE(IsUnder(ItemNode(s, i), root)) << i;
         }},
        {"bone parents of other objects, past the bones or in a loop",
         kOld + "LoadObject A.lwo\n" + Bones(1, "ParentObject 2\n") + Bones(1, "ParentObject 1\n") + "\n" +
             "LoadObject B.lwo\n" + Bones(1, "ParentObject 5\n") + "\n",
         [](LwsScene* s, FrameNode*) {
             ASSERT_EQ(s->boneCount, 3);
             FrameNode** bones = s->frames + s->itemCount;
             // The two bones name each other. Either link may be the one that is cut, but exactly
             // one must remain.
             EXPECT_TRUE(IsUnder(bones[0], bones[1]) != IsUnder(bones[1], bones[0]));
             EXPECT_TRUE(IsUnder(bones[2], ItemNode(s, 1)));
         }},
        {"a bone parent id naming the next object's bone",
         kNew + "LoadObjectLayer 1 A.lwo\nAddBone\nParentItem 40010000\n\n" +
             "LoadObjectLayer 1 B.lwo\nAddBone\nParentItem 40000001\n\n" + Null("C", "ParentItem 40070000\n"),
         [](LwsScene* s, FrameNode*) {
             // A has only bone 0, and the next entry in the shared bone array is B's. Id 40010000
             // asks for bone 1 of A and must not reach across to it; 40000001 is bone 0 of B, the
             // very bone that names it.
             FrameNode** bones = s->frames + s->itemCount;
             EXPECT_TRUE(IsUnder(bones[0], ItemNode(s, 0)));
             EXPECT_TRUE(IsUnder(bones[1], ItemNode(s, 1)));
             // No bone 7 on object A: the null stays on the object.
             EXPECT_TRUE(IsUnder(ItemNode(s, 2), ItemNode(s, 0)));
         }},
        {"bone keywords before any bone",
         kOld + Null("A", "BoneName X\nBoneRestLength 3\nBoneMotion (unnamed)\nBoneWeightMapName W\n"),
         [](LwsScene* s, FrameNode*) {
             EXPECT_EQ(s->boneCount, 0);
             ASSERT_EQ(s->itemCount, 1);
         }},
        {"more than a hundred bones", kOld + "LoadObject Many.lwo\n" + Bones(150) + "\n",
         [](LwsScene* s, FrameNode*) {
             ASSERT_EQ(s->boneCount, 150);
             EXPECT_EQ(NodeName(s->frames[s->itemCount + 149]), "B149_149");
             EXPECT_TRUE(IsUnder(s->frames[s->itemCount + 149], ItemNode(s, 0)));
         }},
        {"long names", kOld + Null(longName) + "AddLight\nLightName " + longName + "\n" + Bones(1, "BoneWeightMapName " + longName + "\n") + "\n",
         [&longName](LwsScene* s, FrameNode*) {
             EXPECT_EQ(NodeName(ItemNode(s, 0)).size(), 255u);  // the test reads 255 characters
             EXPECT_EQ(Scene_FindNumberedItem(s, longName.c_str(), 0), ItemNode(s, 0));
             EXPECT_EQ(std::string(s->weightMapNames.text + s->bones[0].weightMapName), longName);
         }},
        {"a line longer than the line buffer", kOld + longLine + "\n\n" + Null("A"),
         [](LwsScene* s, FrameNode*) {
             ASSERT_EQ(s->itemCount, 1);
             EXPECT_EQ(NodeName(ItemNode(s, 0)), "A_00");
         }},
        {"text ending inside a motion block",
         kOld + "AddNullObject A\nObjectMotion (unnamed)\n  9\n  2\n" + OldKey("1 0 0 0 0 0 1 1 1", 0),
         [](LwsScene* s, FrameNode*) {
             // Two keys are announced and the text stops after one. The key and the item both
             // count, though no blank line closed the item.
             ASSERT_EQ(s->itemCount, 1);
             EXPECT_EQ(s->items[0].keyCount, 1);
         }},
        {"text ending inside an item", kOld + "AddNullObject A\nShowObject 6 3",
         [](LwsScene* s, FrameNode*) { EXPECT_EQ(s->itemCount, 1); }},
        {"channel numbers out of range",
         kNew + "AddNullObject A\nObjectMotion\nNumChannels 9\nChannel 12\n{ Envelope\n  1\n  Key 4 0 0\n"
                "  Behaviors 1 1\n}\nChannel -1\n{ Envelope\n  1\n  Key 4 0 0\n  Behaviors 1 1\n}\n"
                "Channel 8\n{ Envelope\n  1\n  Key 2 0 0\n  Behaviors 1 1\n}\nPathAlignLookAhead 0.033\n\n" +
             Null("B"),
         [](LwsScene* s, FrameNode*) {
             ASSERT_EQ(s->itemCount, 2);
             ASSERT_EQ(s->items[0].keyCount, 1);
             // Channels 12 and -1 are passed over together with their envelopes, so reading is
             // still in step at channel 8, whose bit is 0x100.
             EXPECT_EQ(s->items[0].keys[0].mask, 0x100u);
             EXPECT_EQ(s->items[0].keys[0].value[8], 2.0f);
         }},
        {"no channel count: the block runs to the end",
         kNew + "AddNullObject A\nObjectMotion\nNumChannels 0\nChannel 0\n{ Envelope\n  1\n  Key 4 0 0\n"
                "  Behaviors 1 1\n}\n\n" + Null("B"),
         [](LwsScene* s, FrameNode*) {
             // With a channel count of 0 nothing ends the block before the text does, so B is
             // swallowed, while channel 0 still gives A its key.
             ASSERT_EQ(s->itemCount, 1);
             EXPECT_EQ(s->items[0].keyCount, 1);
         }},
        {"huge envelope count",
         kNew + Null("A", "ObjectDissolve (envelope)\n{ Envelope\n  99999999\n  Key 1 0 0\n  Behaviors 1 1\n}\n") +
             Null("B"),
         [](LwsScene* s, FrameNode*) {
             ASSERT_EQ(s->itemCount, 2);
             // The count is refused, which leaves the envelope empty; its remaining lines must not
             // keep B from loading.
             EXPECT_EQ(s->items[0].dissolveCount, 0);
         }},
        {"characters that are no letters, digits, marks or blanks",
         kOld + Null("A\x01" "B\xE9" "C D") ,
         [](LwsScene* s, FrameNode*) { EXPECT_EQ(NodeName(ItemNode(s, 0)), "A_B_C D_00"); }},
        {"light keywords on a null", kOld + Null("A", "LightColor 255 0 0\nLightIntensity 2\nLightName X\n"),
         [](LwsScene* s, FrameNode*) {
             EXPECT_EQ(s->items[0].light, nullptr);
             EXPECT_EQ(s->lightCount, 0);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has a file name of its own, so a result cached for one cannot answer for
        // another.
        const std::string name = "Bad\\Case" + std::to_string(n++) + ".lws";
        WriteScene(name, c.text);
        LwsScene* scene = Scene_Load(name.c_str(), root, 0);
        ASSERT_NE(scene, nullptr);
        c.check(scene, root);
        // The scene is freed before loading again; while it lives, a load of the same name would
        // only make an instance sharing its items.
        Scene_Free(scene);
        // What was parsed reads back from the cache alike.
        scene = Scene_Load(name.c_str(), root, 0);
        ASSERT_NE(scene, nullptr);
        c.check(scene, root);
        Scene_Free(scene);
    }
}

}  // namespace
