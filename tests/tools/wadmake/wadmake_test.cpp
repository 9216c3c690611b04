#include "tools/wadmake/wadmake.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/filesys.h"
#include "engine/core/wad.h"
#include "support/engine_file.h"
#include "support/run_command.h"
#include "support/started_engine.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class WadMake : public ::testing::Test, protected TempFolder {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnterTempFolder("orx-wadmake"));
        ASSERT_TRUE(StartEngineAndFileSystem());
        Wad_Init();
    }
    void TearDown() override {
        Wad_Shutdown();
        StopEngineAndFileSystem();
        LeaveTempFolder();
    }
    static void Write(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(WadMake, TextVersionsReadAsTextModeReadsDo) {
    EXPECT_EQ(WadMake_TextVersion("a\r\nb\rc\n"), "a\nb\rc\n");
    EXPECT_EQ(WadMake_TextVersion(std::string("kept\x1a" "dropped", 12)), "kept");
    EXPECT_EQ(WadMake_TextVersion(""), "");
}

TEST_F(WadMake, PacksAFolderThatTheEngineReadsBack) {
    Write("src/DATA/Configs/Text.txt", "line one\r\nline two\r\n");
    Write("src/DATA/Configs/Deep/Blob.bin", std::string("\0\1\2\r\n\x1a\3", 7));
    Write("src/DATA/Empty.txt", "");
    Write("src/SaveGame/ABCDEF01-KART/Slot1", "a save");
    fs::create_directories("src/DATA/NothingInside");
    std::string output;
    ASSERT_EQ(RunCommand(std::string(ORX_WADMAKE) + " src game.wad", &output), 0) << output;

    ASSERT_EQ(Wad_Mount("game.wad", 1), 1u);
    EXPECT_EQ(ReadThroughEngine("Configs\\Text.txt", "rb"), "line one\r\nline two\r\n");
    EXPECT_EQ(ReadThroughEngine("configs\\text.TXT", "r"), "line one\nline two\n");
    EXPECT_EQ(ReadThroughEngine("Configs/Deep/Blob.bin", "rb"), std::string("\0\1\2\r\n\x1a\3", 7));
    EXPECT_EQ(ReadThroughEngine("Configs\\Deep\\Blob.bin", "r"), std::string("\0\1\2\n", 4));
    EXPECT_EQ(ReadThroughEngine("Empty.txt", "r"), "");
    // Saves stay outside the archive; the archive root is the folder itself.
    EXPECT_EQ(OsGetFileInterface()->open("SaveGame\\ABCDEF01-KART\\Slot1", "rb"), nullptr);
}

TEST_F(WadMake, ReportsAFolderItCannotRead) {
    std::string output;
    EXPECT_NE(RunCommand(std::string(ORX_WADMAKE) + " no-such-folder out.wad", &output), 0);
    EXPECT_NE(output.find("wadmake:"), std::string::npos) << output;
    EXPECT_NE(RunCommand(std::string(ORX_WADMAKE), &output), 0);
}

// The sample game folder packed: every file of its data tree reads the same
// from the archive as from the loose file, in binary mode, and as a text-mode
// read of it would in text mode.
TEST_F(WadMake, TheGameFolderReadsTheSameFromItsArchive) {
    const fs::path game = fs::path(ORX_BINARY_DIR) / "game";
    fs::copy(game, "game", fs::copy_options::recursive);
    fs::current_path("game");
    std::string output;
    ASSERT_EQ(RunCommand(std::string(ORX_WADMAKE) + " . DiroVO.wad", &output), 0) << output;

    struct Loose {
        std::string name, binary, text;
    };
    std::vector<Loose> files;
    for (const auto& entry : fs::recursive_directory_iterator("Data")) {
        if (!entry.is_regular_file()) continue;
        std::string name = fs::relative(entry.path(), "Data").string();
        for (char& c : name)
            if (c == '/') c = '\\';
        const std::string binary = ReadThroughEngine(name.c_str(), "rb");
        files.push_back({name, binary, WadMake_TextVersion(binary)});
    }
    ASSERT_GT(files.size(), 5u);

    ASSERT_EQ(Wad_Mount("DiroVO.wad", 1), 1u);
    fs::rename("Data", "Data-moved");  // nothing may come from loose files now
    for (const Loose& file : files) {
        EXPECT_EQ(ReadThroughEngine(file.name.c_str(), "rb"), file.binary) << file.name;
        EXPECT_EQ(ReadThroughEngine(file.name.c_str(), "r"), file.text) << file.name;
    }
    fs::current_path("..");
}

}  // namespace
