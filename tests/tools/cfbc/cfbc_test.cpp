/*
 * Checks the way from an indented text configuration to the binary records of the cache, first in
 * its parts and then through the built program. The record tests fix the byte layout that
 * Cfb_AppendRecord makes, and the text tests fix which nodes, depths and faults CfgText_Parse
 * gives. The program tests run the tool in a temporary folder and compare its file with the bytes
 * of Cfb_AppendRecord, so they rely on the record tests for the layout itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "os/win32/temp_folder.h"
#include "support/run_command.h"
#include "tools/cfbc/cfbrecord.h"
#include "tools/cfbc/cfgtext.h"
#include "tools/cfbc/compile.h"

namespace {

// Takes ints so that characters and values up to 0xFF can stand in one list; the iterator
// constructor narrows them to bytes.
std::vector<u8> Bytes(std::initializer_list<int> values) { return std::vector<u8>(values.begin(), values.end()); }

// The 28 bytes are a 4-byte length, 8 for "Wheel" with its padding, 4 of hash, a 4-byte value
// length, 4 zero bytes for the empty value and 4 of depth.
TEST(CfbRecord, EncodesASectionInTwentyEightBytes) {
    std::vector<u8> out;
    Cfb_AppendRecord(&out, "Wheel", "", 0);
    EXPECT_EQ(out, Bytes({5, 0, 0, 0, 'W', 'h', 'e', 'e', 'l', 0, 0, 0, 0xC2, 0x0F, 0x30, 0xEE,  // L, key, hash
                          0, 0, 0, 0, 0, 0, 0, 0,                                              // V, value
                          0, 0, 0, 0}));                                                     // depth
}

// Lengths 3 and 7 are the edge cases: text and terminator fill whole words exactly, and one more
// zero word still follows. "Abc" therefore takes 8 bytes, as many as "Abcd".
TEST(CfbRecord, PadsTextsWithAWholeZeroWordWhenTheTerminatorFillsOne) {
    struct Case {
        const char* name;
        const char* value;
        std::size_t size;
    };
    // 4 + 4 x ((L + 1) / 4 + 1) for the name, the same for the value, hash and depth.
    const Case cases[] = {{"A", "", 24}, {"Abc", "", 28}, {"Abcd", "", 28}, {"Abcdefg", "xyz", 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<u8> out;
        Cfb_AppendRecord(&out, c.name, c.value, 2);
        ASSERT_EQ(out.size(), c.size);
        const std::size_t nameLength = std::string(c.name).size();
        // Walks from the end of the name's text to the end of its field. For "Abc" that is bytes 7
        // to 11, five zeros.
        for (std::size_t i = 4 + nameLength; i < 4 + 4 * ((nameLength + 1) / 4 + 1); ++i) EXPECT_EQ(out[i], 0) << i;
        // The depth is the last word, stored little-endian, so its low byte is the fourth from the
        // end.
        EXPECT_EQ(out[c.size - 4], 2);
    }
}

TEST(CfgText, GivesNodesDepthsAndValuesInFileOrder) {
    // The text mixes both line endings, blanks after a value and a last line without a newline.
    // The comment indented by six columns matches no level, yet it is skipped before indentation
    // is judged.
    const char* text =
        "# comment\n"
        "VHRaycastVehicle\r\n"
        "    General\n"
        "        Name = Kart  One  \n"
        "\n"
        "        Empty =\n"
        "      # indented comment\n"
        "    Steering\n"
        "        MaxSteeringAngle=30 deg\n"
        "        Deep\n"
        "            Leaf = a = b\n"
        "Top = 3";
    std::vector<CfgTextNode> nodes;
    CfgTextError error{};
    ASSERT_TRUE(CfgText_Parse(text, &nodes, &error)) << error.line << " " << error.reason;
    struct Expected {
        const char* name;
        const char* value;
        u32 depth;
    };
    // Depth counts enclosing levels, not columns, and "Top" drops from depth 3 straight back to 0.
    // Blanks around a value go but those inside it stay, and "a = b" shows that the first equals
    // sign does the splitting.
    const Expected expected[] = {{"VHRaycastVehicle", "", 0}, {"General", "", 1},  {"Name", "Kart  One", 2},
                                 {"Empty", "", 2},            {"Steering", "", 1}, {"MaxSteeringAngle", "30 deg", 2},
                                 {"Deep", "", 2},             {"Leaf", "a = b", 3}, {"Top", "3", 0}};
    ASSERT_EQ(nodes.size(), std::size(expected));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i].name, expected[i].name) << i;
        EXPECT_EQ(nodes[i].value, expected[i].value) << i;
        EXPECT_EQ(nodes[i].depth, expected[i].depth) << i;
    }
}

TEST(CfgText, StopsAtTheFirstFaultWithItsLine) {
    struct Case {
        const char* text;
        u32 line;
        const char* reason;
    };
    // A line may return to an enclosing level but not land between two: "C" at column 2 fits
    // neither "A" at 0 nor "B" at 4. A node with a value is a leaf, so anything indented below it
    // is a fault.
    const Case cases[] = {
        {"  Indented\n", 1, "the first node is indented"},
        {"A\n    B\n  C\n", 3, "indentation matches no enclosing level"},
        {"A\n    Key = 1\n        Child\n", 3, "indented under a key"},
        {"Top = 1\n    Child = 2\n", 2, "indented under a key"},
        {"A\n\tB\n", 2, "tab in indentation"},
        {"A\n    = 5\n", 2, "empty name"},
        {"A\n    B::C = 1\n", 2, "name contains \"::\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<CfgTextNode> nodes;
        CfgTextError error{};
        EXPECT_FALSE(CfgText_Parse(c.text, &nodes, &error));
        EXPECT_EQ(error.line, c.line);
        // Looks for the words inside the reason, so the reason may carry more text around them.
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
    }
}

// Runs the built program on files made in the test's temporary folder; the arguments are relative
// to that folder unless they use root_.
class CfbcTool : public TempFolderTest {
protected:
    // ORX_CFBC is a macro that gives the program's path. The result of RunCommand is passed on
    // unchanged, and the callers just compare it with zero.
    static int Run(const std::string& arguments, std::string* output) {
        return RunCommand(std::string(ORX_CFBC) + " " + arguments, output);
    }
};

TEST_F(CfbcTool, WritesTheRecordsAtTheCachePathOfTheLogicalName) {
    MakeFile("src/Configs/Kart.cfg", "Wheel\n");
    std::string output;
    ASSERT_EQ(Run("game src Configs/Kart.cfg", &output), 0) << output;
    // The same file named by an absolute path that leads into the data folder.
    ASSERT_EQ(Run("game2 src " + (root_ / "src/Configs/../Configs/Kart.cfg").string(), &output), 0) << output;

    const std::string path = Cfbc_OutputPath("game", "Configs\\Kart.cfg");
    EXPECT_NE(path.find("game/Data/Cache/"), std::string::npos) << path;
    // The cache path does not depend on the letter case of the logical name.
    EXPECT_EQ(Cfbc_OutputPath("game", "CONFIGS\\kart.CFG"), path);
    std::vector<u8> expected;
    Cfb_AppendRecord(&expected, "Wheel", "", 0);
    const std::string written = HostContents(path);
    // A configuration of one node gives exactly one record: the file has no header or trailer
    // around it.
    EXPECT_EQ(std::vector<u8>(written.begin(), written.end()), expected);
    // The absolute path with ".." in it must reduce to the same logical name, or nothing would be
    // found at this path.
    EXPECT_EQ(HostContents(Cfbc_OutputPath("game2", "Configs\\Kart.cfg")), written);
}

TEST_F(CfbcTool, ReportsTheFileLineAndReason) {
    MakeFile("src/Bad.cfg", "A\n    B = 1\n        C\n");
    struct Case {
        const char* arguments;
        const char* message;
    };
    // The cases cover a fault in the text, a file that cannot be read, a path that leaves the data
    // folder and a missing argument. They need a nonzero status as well as the message.
    const Case cases[] = {
        {"game src Bad.cfg", "src/Bad.cfg:3: indented under a key"},
        {"game src Missing.cfg", "src/Missing.cfg: cannot be read"},
        {"game src ../elsewhere.cfg", "not below"},
        {"game src", "usage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string output;
        EXPECT_NE(Run(c.arguments, &output), 0);
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
    // None of the failed runs may leave a cache folder behind.
    EXPECT_FALSE(std::filesystem::exists("game/Data"));
}

// Separators change but letter case stays as given; the case is evened out later, in
// Cfbc_OutputPath.
TEST(CfbcLogicalName, UsesBackslashes) {
    EXPECT_EQ(Cfbc_LogicalName("Configs/AnimPath.cfg"), "Configs\\AnimPath.cfg");
    EXPECT_EQ(Cfbc_LogicalName("Top.cfg"), "Top.cfg");
}

}  // namespace
