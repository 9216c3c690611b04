/*
 * Checks the configuration reader against a sample file that the cfbc tool compiles afresh for
 * each test of the Config fixture. That fixture opens the compiled file and closes it again, so
 * the tests share one handle pattern but no state. Lookups depend on a current section and
 * sub-section stored with the open file, which is why the tests set those names before they read
 * values. Typed getters are called with sentinel values in their outputs, to show whether a failed
 * read writes to them. The later tests walk the node tree directly, damage the compiled bytes to
 * see them refused, and look at the game folder of the build.
 */
#include "engine/core/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/format.h"
#include "engine/core/hash.h"
#include "engine/core/memory.h"
#include "gamefolder_fixture.h"

namespace {

const char* kSample = "Configs\\Sample.cfg";

// The sample configuration of data/ compiled by the tool into the folder.
class Config : public GameFolderTest {
protected:
    void SetUp() override {
        GameFolderTest::SetUp();
        std::string output;
        // An ASSERT that fails here ends SetUp and skips the test body, but TearDown still runs,
        // so cfg must start as null for the Cfg_Close there. The tool's output is printed with the
        // failure.
        ASSERT_EQ(RunCfbc(ORX_SOURCE_DIR "/data", "Configs/Sample.cfg", &output), 0) << output;
        Cfg_Init();
        cfg = Cfg_Open(kSample);
        ASSERT_NE(cfg, nullptr);
    }
    void TearDown() override {
        // The file is closed while the engine and its file system are still up, since the base
        // TearDown stops both.
        Cfg_Close(cfg);
        GameFolderTest::TearDown();
    }

    // Makes both names current; null stands for no name at that level. They stay in force until
    // replaced, so a test that moves on has to set both again.
    void Place(const char* section, const char* subSection) {
        Cfg_SetSection(cfg, section);
        Cfg_SetSubSection(cfg, subSection);
    }

    ConfigFile* cfg = nullptr;
};

TEST_F(Config, FindsKeysBelowTheCurrentSectionAndSubSection) {
    struct Case {
        const char* section;
        const char* subSection;
        const char* key;
        const char* value;  // null: not found
    };
    // Letter case and white space in names make no difference, so "Ra dius" and " WHEEL" match. A
    // key may itself hold a path, as "Wheel::Count" does below Truck. A sub-section without a
    // section finds nothing. A section is found and has an empty value, which differs from the
    // null of a missing key.
    const Case cases[] = {
        {"Truck", "Wheel", "Radius", "0.35"},
        {"Truck", "Wheel", "radius", "0.35"},
        {"Truck", "Wheel", "Ra dius", "0.35"},
        {"truck", " WHEEL", "RADIUS", "0.35"},
        {"Trailer", "Wheel", "Radius", "0.5"},
        {"Truck", "Wheel", "Grip", nullptr},  // only under Trailer's Wheel
        {"Trailer", "Wheel", "Grip", "0.9"},
        {"Truck", nullptr, "Name", "Test Kart"},
        {"Truck", nullptr, "Radius", nullptr},
        {nullptr, "Wheel", "Radius", nullptr},
        {"Truck", nullptr, "Wheel::Count", "4"},
        {nullptr, nullptr, "Truck::Look::Paint", "255:128:0"},
        {nullptr, nullptr, "Version", "3"},
        {nullptr, nullptr, "Truck", ""},
        {nullptr, nullptr, "Name", nullptr},
        {nullptr, nullptr, "", nullptr},
        {"Truck", "Items", "Item1", "Barrel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section ? c.section : "-") + "/" + (c.subSection ? c.subSection : "-") + "/" +
                     c.key);
        Place(c.section, c.subSection);
        const char* value = Cfg_GetValue(cfg, c.key);
        if (c.value) {
            ASSERT_NE(value, nullptr);
            EXPECT_STREQ(value, c.value);
        } else {
            EXPECT_EQ(value, nullptr);
        }
    }
}

TEST_F(Config, JoinsKeysWithDoubleColons) {
    // The null ends the list of parts.
    EXPECT_STREQ(Cfg_MakeKey("VhRaycastVehicle", "General", "Name", nullptr), "VhRaycastVehicle::General::Name");
    EXPECT_STREQ(Cfg_GetValue(cfg, Cfg_MakeKey("Truck", "Engine", "Power", nullptr)), "250.5 hp");
    // A key that does not fit is empty and finds nothing.
    const std::string longPart(700, 'x');
    // The joined key would need 5 + 2 + 700 + 2 + 700 = 1409 characters.
    EXPECT_STREQ(Cfg_MakeKey("Truck", longPart.c_str(), longPart.c_str(), nullptr), "");
    // An over-long section makes lookups fail rather than match a cut name.
    const std::string longSection = "Truck" + std::string(2000, ' ');
    // White space is ignored in names, so a section cut after "Truck" and some blanks would still
    // match and find Name. The null below shows that the lookup fails instead.
    Cfg_SetSection(cfg, longSection.c_str());
    EXPECT_EQ(Cfg_GetValue(cfg, "Name"), nullptr);
    // The failure does not stick: a section name that fits makes lookups work again.
    Cfg_SetSection(cfg, "Truck");
    EXPECT_STREQ(Cfg_GetValue(cfg, "Name"), "Test Kart");
}

TEST_F(Config, ReadsRepeatedItemKeysUntilOneIsMissing) {
    Place("Truck", "Items");
    std::vector<std::string> items;
    char key[16], value[64];
    // The loop has no upper bound of its own; it ends when Cfg_GetString returns 0, here for
    // Item3.
    for (int i = 0;; ++i) {
        Fmt_Print(key, sizeof(key), "Item%d", i);
        if (!Cfg_GetString(cfg, key, value, sizeof(value))) break;
        items.push_back(value);
    }
    EXPECT_EQ(items, (std::vector<std::string>{"Cone", "Barrel", "Crate"}));
}

TEST_F(Config, CopiesStrings) {
    Place("Truck", nullptr);
    // There is room for four characters and the terminator, so "Test Kart" is cut to "Test" and
    // still counts as found.
    char text[5] = "????";
    EXPECT_EQ(Cfg_GetString(cfg, "Name", text, sizeof(text)), 1u);
    EXPECT_STREQ(text, "Test");
    EXPECT_EQ(Cfg_GetString(cfg, "Missing", text, sizeof(text)), 0u);
    // A missing key empties the buffer rather than leaving the earlier text in it.
    EXPECT_STREQ(text, "");

    char* copy = Cfg_GetStringAlloc(cfg, "Name");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "Test Kart");
    // The copy belongs to the caller, who releases it with Mem_FreeAligned.
    Mem_FreeAligned(copy);
    EXPECT_EQ(Cfg_GetStringAlloc(cfg, "Missing"), nullptr);
}

TEST_F(Config, ReadsNumbersAndSwitches) {
    Place("Truck", "Engine");
    f32 f = -1.0f;
    // The value is "250.5 hp"; text after the number does not matter.
    EXPECT_EQ(Cfg_GetFloat(cfg, "Power", &f), 1u);
    EXPECT_FLOAT_EQ(f, 250.5f);
    EXPECT_EQ(Cfg_GetFloat(cfg, "Missing", &f), 0u);
    // A missing key leaves the output as it was, so a caller can put its default there first.
    EXPECT_FLOAT_EQ(f, 250.5f);
    // The key exists, so the result is 1 although its text gives 0.0. The result tells presence,
    // not whether the text was numeric.
    EXPECT_EQ(Cfg_GetFloat(cfg, "Turbo", &f), 1u);  // no number
    EXPECT_EQ(f, 0.0f);

    struct IntCase {
        const char* key;
        i32 value;
    };
    // Integers drop the fraction: 250.5 reads as 250.
    for (const IntCase& c : {IntCase{"Ratio", 2}, IntCase{"Gears", -2}, IntCase{"Power", 250}}) {
        i32 i = 99;
        EXPECT_EQ(Cfg_GetInt(cfg, c.key, &i), 1u) << c.key;
        EXPECT_EQ(i, c.value) << c.key;
    }
    i32 untouched = 99;
    EXPECT_EQ(Cfg_GetInt(cfg, "Missing", &untouched), 0u);
    EXPECT_EQ(untouched, 99);

    u32 b = 7;
    EXPECT_EQ(Cfg_GetBool(cfg, "Turbo", &b), 1u);
    EXPECT_EQ(b, 1u);
    EXPECT_EQ(Cfg_GetBool(cfg, "Nitro", &b), 1u);
    EXPECT_EQ(b, 0u);
    // Without an output the call only tells whether the key exists.
    EXPECT_EQ(Cfg_GetBool(cfg, "Turbo", nullptr), 1u);
    EXPECT_EQ(Cfg_GetBool(cfg, "Missing", &b), 0u);
    EXPECT_EQ(b, 0u);
    // One return value carries three states: 0 and 1 are the switch, 2 means that the key is
    // missing.
    EXPECT_EQ(Cfg_GetBoolOr2(cfg, "Turbo"), 1u);
    EXPECT_EQ(Cfg_GetBoolOr2(cfg, "Nitro"), 0u);
    EXPECT_EQ(Cfg_GetBoolOr2(cfg, "Missing"), 2u);
}

TEST_F(Config, ReadsColoursOnlyWithTheirPartCount) {
    Place("Truck", "Look");
    // Parts are scaled to 0..1, so -1 can't come from a colour and shows that an output was not
    // written.
    f32 r = -1, g = -1, b = -1, a = -1;
    EXPECT_EQ(Cfg_GetColourRGB(cfg, "Glow", &r, &g, &b), 0u);  // four parts
    EXPECT_EQ(r, -1.0f);
    EXPECT_EQ(Cfg_GetColourRGBA(cfg, "Paint", &r, &g, &b, &a), 0u);  // three parts
    EXPECT_EQ(r, -1.0f);
    EXPECT_EQ(Cfg_GetColourRGB(cfg, "Paint", &r, &g, &b), 1u);
    EXPECT_FLOAT_EQ(r, 1.0f);
    // Paint is "255:128:0", and 128 * 0.003921569 is about 0.50196.
    EXPECT_NEAR(g, 0.50196f, 1e-5f);
    EXPECT_EQ(b, 0.0f);
    // The three-part getter has no alpha output, so the sentinel is still there.
    EXPECT_EQ(a, -1.0f);
    EXPECT_EQ(Cfg_GetColourRGBA(cfg, "Glow", &r, &g, &b, &a), 1u);
    EXPECT_EQ(r, 0.0f);
    EXPECT_FLOAT_EQ(g, 64 * 0.003921569f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_FLOAT_EQ(a, 128 * 0.003921569f);

    struct ByteCase {
        const char* key;
        u32 result;
        u8 bytes[4];
    };
    const ByteCase cases[] = {
        {"Tint", 1, {10, 20, 30, 255}}, {"Badge", 1, {1, 2, 3, 4}}, {"Size", 0, {9, 9, 9, 9}}, {"Missing", 0, {9, 9, 9, 9}}};
    for (const ByteCase& c : cases) {
        // The bytes come back unscaled, and a refused or missing value leaves all four at 9. Size
        // is refused because it has only two parts, 3 and 4.
        u8 out[4] = {9, 9, 9, 9};
        EXPECT_EQ(Cfg_GetRGBA8(cfg, c.key, out), c.result) << c.key;
        EXPECT_EQ(std::vector<u8>(out, out + 4), std::vector<u8>(c.bytes, c.bytes + 4)) << c.key;
    }
}

TEST_F(Config, ReadsVectorsAndFloatPairs) {
    Place("Truck", "Look");
    f32 v3[3] = {9, 9, 9};
    EXPECT_EQ(Cfg_GetVector3(cfg, "Pivot", v3), 0u);  // "1,2"
    EXPECT_EQ(v3[0], 9.0f);
    EXPECT_EQ(Cfg_GetVector3(cfg, "Offset", v3), 1u);
    EXPECT_EQ(std::vector<f32>(v3, v3 + 3), (std::vector<f32>{1.5f, -2.0f, 0.25f}));
    f32 v2[2] = {9, 9};
    // The vector getters want their exact number of parts: Offset has three, so it is not cut down
    // to two.
    EXPECT_EQ(Cfg_GetVector2(cfg, "Offset", v2), 0u);
    EXPECT_EQ(Cfg_GetVector2(cfg, "Size", v2), 1u);
    EXPECT_EQ(std::vector<f32>(v2, v2 + 2), (std::vector<f32>{3.0f, 4.0f}));

    struct PairCase {
        const char* key;
        bool withZ;
        u32 result;
        f32 x, y, z;
    };
    // Unlike the vector getters, this one accepts fewer or more parts and writes only the outputs
    // it has parts for, so the 9s mark what stays untouched.
    const PairCase cases[] = {
        {"Pivot", true, 1, 1, 2, 9},   // z only with three parts
        {"Offset", true, 1, 1.5f, -2, 0.25f},
        {"Offset", false, 1, 1.5f, -2, 9},
        {"Single", true, 1, 7, 9, 9},  // one part: y stays
        {"Missing", true, 0, 9, 9, 9},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.key);
        f32 x = 9, y = 9, z = 9;
        // A null z means that the caller does not want a third part; the local z then has to keep
        // its 9.
        EXPECT_EQ(Cfg_GetFloatPair(cfg, c.key, &x, &y, c.withZ ? &z : nullptr), c.result);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(z, c.z);
    }
}

TEST_F(Config, WalksChildrenAndSiblings) {
    // The parent is named by its full path, independent of the current section.
    ConfigNode* item = Cfg_GetFirstChild(cfg, "Truck::Items");
    std::vector<std::string> keys;
    for (; item; item = Cfg_GetNextSibling(item)) {
        keys.push_back(Cfg_GetNodeKey(item));
        // A node's hash covers its own key, "Item0" for example, and not the path that leads to
        // it.
        EXPECT_EQ(Cfg_GetNodeHash(item), Hash_String(Cfg_GetNodeKey(item), 1, 1));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Item0", "Item1", "Item2"}));
    // A key without children gives null, both at the top level and deeper down.
    EXPECT_EQ(Cfg_GetFirstChild(cfg, "Version"), nullptr);
    EXPECT_EQ(Cfg_GetFirstChild(cfg, "Truck::Items::Item2"), nullptr);

    keys.clear();
    // The handle of the file is also its first top-level node, so the walk over the sections can
    // start from it.
    for (ConfigNode* top = cfg; top; top = Cfg_GetNextSibling(top)) keys.push_back(Cfg_GetNodeKey(top));
    EXPECT_EQ(keys, (std::vector<std::string>{"Truck", "Trailer", "Version"}));
    // The last sub-section of Truck has no sibling in Trailer.
    EXPECT_EQ(Cfg_GetNextSibling(Cfg_FindNode(cfg, "Truck::Items")), nullptr);
}

TEST_F(Config, KeepsTheCurrentNamesPerFile) {
    // Opening the same name twice must give two handles with separate current names.
    ConfigFile* second = Cfg_Open(kSample);
    ASSERT_NE(second, nullptr);
    Place("Trailer", "Wheel");
    Cfg_SetSection(second, "Truck");
    Cfg_SetSubSection(second, "Wheel");
    EXPECT_STREQ(Cfg_GetValue(cfg, "Radius"), "0.5");
    EXPECT_STREQ(Cfg_GetValue(second, "Radius"), "0.35");
    // Closing one handle must leave the other's nodes and names usable.
    Cfg_Close(second);
    EXPECT_STREQ(Cfg_GetValue(cfg, "Radius"), "0.5");
}

TEST_F(Config, RefusesMissingTruncatedAndCorruptFiles) {
    EXPECT_EQ(Cfg_Open("Configs\\Missing.cfg"), nullptr);
    const std::string good = HostContents(CachePath(kSample, "cfb"));
    // Keeps the cuts and offsets below inside the file; the highest fixed one overwrites bytes 28
    // to 31.
    ASSERT_GT(good.size(), 100u);

    // Returns a copy of the good file with four bytes replaced by the word, lowest byte first:
    // 0x40000000 is stored as 00 00 00 40.
    auto withWord = [&good](std::size_t offset, u32 word) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(word >> (8 * i));
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The small offsets lie in the first record, Truck with an empty value: key length at 0, key
    // from 4, value length at 16, depth at 24. The second record starts at 28 with its own key
    // length.
    const Case cases[] = {
        {"empty", ""},
        {"one byte", good.substr(0, 1)},
        {"length word only", good.substr(0, 4)},
        {"inside the first key", good.substr(0, 8)},
        {"without the first depth", good.substr(0, 24)},
        {"two bytes of the next record", good.substr(0, 30)},
        {"without the last depth", good.substr(0, good.size() - 4)},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"key length all ones", withWord(0, 0xFFFFFFFF)},
        {"key length past the end", withWord(0, static_cast<u32>(good.size()))},
        {"key length too short", withWord(0, 1)},
        {"value length huge", withWord(16, 0x7FFFFFF0)},
        {"second key length huge", withWord(28, 0x40000000)},
        {"last value length past the end", withWord(good.size() - 12, 9)},
    };
    const std::string path = CachePath("Configs\\Broken.cfg", "cfb");
    // An output stream does not create folders, and this name hashes to a cache folder of its own.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before the size check and Cfg_Open.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        ASSERT_EQ(std::filesystem::file_size(path), c.bytes.size());
        ConfigFile* broken = Cfg_Open("Configs\\Broken.cfg");
        EXPECT_EQ(broken, nullptr);
        Cfg_Close(broken);
    }
    // A cut between records is a shorter, well-formed file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << good.substr(0, 28);
    ConfigFile* first = Cfg_Open("Configs\\Broken.cfg");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(Cfg_GetNodeKey(first), "Truck");
    EXPECT_EQ(first->next, nullptr);
    Cfg_Close(first);
}

// The game folder that the build makes holds the compiled sample.
TEST_F(GameFolderTest, BuiltGameFolderHoldsTheCompiledConfiguration) {
    // Leaves the temporary folder, so the relative names below are looked up in the folder that
    // the build made.
    std::filesystem::current_path(ORX_BINARY_DIR "/game");
    Cfg_Init();
    ConfigFile* cfg = Cfg_Open(kSample);
    ASSERT_NE(cfg, nullptr);
    EXPECT_STREQ(Cfg_GetValue(cfg, "Truck::Name"), "Test Kart");
    Cfg_Close(cfg);
    EXPECT_TRUE(std::filesystem::exists("Streams/Flags.cfg"));
    EXPECT_TRUE(std::filesystem::exists("game.ver"));
    EXPECT_TRUE(std::filesystem::exists("Data/language/english.txt"));
}

}  // namespace
