// Animation set descriptions: what they say, how they fail, and the bytes
// of the "atf" file they make.
#include "tools/atfmake/atfset.h"

#include <gtest/gtest.h>

#include <bit>

#include "base/endian.h"

namespace {

// One description exercises the optional words of both commands along with comments, blank lines
// and a switched-off trigger. Tracks and triggers keep the order of their lines, which the index
// checks below rely on.
TEST(AtfSet, ADescriptionGivesTracksDefinitionsAndTriggers) {
    AtfSet set;
    std::string error;
    ASSERT_TRUE(AtfSet_Parse("# a comment\n"
                             "track Wave Models\\Waver\\Wave.lws sceneflags=1 blend=0.25\n"
                             "track Bow Models\\Waver\\Bow.lws noblend lights value=7  # trailing\n"
                             "\n"
                             "trigger Bow 2 0.5 0.75 &AnimCommonTriggerType_Sound_A.wav, Large\n"
                             "trigger Wave 1 0 2 &AnimCommonTriggerType_Rumble_1\n"
                             "trigger Wave 3 1 1 &AnimCommonTriggerType_Sound_A.wav, Large\n"
                             "trigger Bow -1 0 1 &AnimCommonTriggerType_Rumble_1  # switched off\n",
                             &set, &error))
        << error;
    // The sizes are asserted, not merely expected, because the lines after them index into the
    // vectors.
    ASSERT_EQ(set.tracks.size(), 2u);
    EXPECT_EQ(set.tracks[0].sceneFlags, 1u);
    EXPECT_EQ(set.tracks[0].blendTime, 0.25f);
    // The words "noblend" and "lights" combine into one mask, here 3. The scene's own "sceneflags"
    // stay in a separate field.
    EXPECT_EQ(set.tracks[1].trackFlags, 3u);
    EXPECT_EQ(set.tracks[1].value, 7u);
    // Four triggers name two different strings, so later uses share the first one's index. The "#
    // switched off" tail and the blanks before it must be cut before strings are compared, or the
    // last trigger would add a third definition.
    ASSERT_EQ(set.definitions.size(), 2u) << "one definition per string";
    EXPECT_EQ(set.definitions[0], "&AnimCommonTriggerType_Sound_A.wav, Large");
    ASSERT_EQ(set.triggers.size(), 4u);
    // Triggers refer to their track by its place in the list: Bow is the second track, hence 1.
    EXPECT_EQ(set.triggers[0].track, 1u);
    EXPECT_EQ(set.triggers[2].definition, 0u);
    EXPECT_EQ(set.triggers[2].node, 3);
    EXPECT_EQ(set.triggers[3].node, -1) << "a record the game skips";
}

// Bad input makes the parser return false with one message that starts with the line number. An
// unusable value such as "blend=-1" is reported as an unknown flag, with the whole word quoted.
// Node -1 is accepted above, while -2 is refused here.
TEST(AtfSet, BadLinesAreNamed) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"track Wave\n", "line 1: a track needs a name and a scene"},
        {"track A a.lws\ntrack A b.lws\n", "line 2: track \"A\" is given twice"},
        {"track A a.lws loop\n", "line 1: unknown track flag \"loop\""},
        {"track A a.lws blend=-1\n", "line 1: unknown track flag \"blend=-1\""},
        {"trigger A 0 0 1 &X\n", "line 1: unknown track \"A\""},
        {"track A a.lws\ntrigger A x 0 1 &X\n", "line 2: bad node index \"x\""},
        {"track A a.lws\ntrigger A -2 0 1 &X\n", "line 2: bad node index \"-2\""},
        {"track A a.lws\ntrigger A 0 1 0.5 &X\n", "line 2: bad time span"},
        {"track A a.lws\ntrigger A 0 0 1\n", "line 2: a trigger needs a definition"},
        {"tracks A a.lws\n", "line 1: unknown command \"tracks\""},
    };
    for (const auto& c : cases) {
        AtfSet set;
        std::string error;
        EXPECT_FALSE(AtfSet_Parse(c.text, &set, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(AtfSet, TheFileIsLittleEndianWithPaddedStrings) {
    AtfSet set;
    // The two flag words get different values, 1 and 2, so that writing them in the wrong order
    // would show.
    set.tracks.push_back(AtfTrack{"Go", "a.lws", 1, 2, 9, 0.5f});
    set.definitions.push_back("&Abc");
    set.triggers.push_back(AtfTrigger{0, 0, -1, 0.25f, 1.0f});
    const std::vector<u8> bytes = AtfSet_Encode(set);
    // count; flags, flags, "a.lws" (5 + 3 padding), "Go" (2 + 2), value,
    // blend; 1 definition "&Abc" (4 + 4); one 20-byte record.
    ASSERT_EQ(bytes.size(), 4u + (4 + 4 + 4 + 8 + 4 + 4 + 4 + 4) + 4 + (4 + 8) + 20);
    // Offsets follow from the sizes above: the track starts at 4, its scene text at 16, its name
    // length at 24, its value at 32, the definition count at 40 and the trigger record at 56, in
    // 76 bytes.
    const u8* p = bytes.data();
    EXPECT_EQ(LE_ReadU32(p), 1u);
    EXPECT_EQ(LE_ReadU32(p + 4), 1u);
    EXPECT_EQ(LE_ReadU32(p + 8), 2u);
    EXPECT_EQ(LE_ReadU32(p + 12), 5u);
    // The explicit length of 6 keeps the zero byte in the comparison; without it the string would
    // end at the terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 16), 6), std::string("a.lws\0", 6));
    EXPECT_EQ(LE_ReadU32(p + 24), 2u);
    EXPECT_EQ(LE_ReadU32(p + 32), 9u);
    EXPECT_EQ(LE_ReadF32(p + 36), 0.5f);
    EXPECT_EQ(LE_ReadU32(p + 40), 1u);
    EXPECT_EQ(LE_ReadU32(p + 44), 4u);
    // The lone trigger record is the last thing in the file, so it is found from the end: 76 - 20
    // = 56.
    const u8* record = p + bytes.size() - 20;
    EXPECT_EQ(LE_ReadI32(record + 8), -1);
    EXPECT_EQ(LE_ReadF32(record + 12), 0.25f);
    EXPECT_EQ(LE_ReadF32(record + 16), 1.0f);
}

}  // namespace
