#include "tools/wadmake/wadmake.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/filesys.h"
#include "engine/core/wad.h"
#include "support/engine_file.h"
#include "support/file_size_limit.h"
#include "support/game_folder.h"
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

// Names the engine cannot tell apart are refused, and a refused or failed
// pack leaves the previous archive as it was and no temporary behind.
TEST_F(WadMake, AFailedPackKeepsThePreviousArchive) {
    Write("src/DATA/Kart.cfg", "old");
    std::string error;
    ASSERT_TRUE(WadMake_Pack("src", "game.wad", {}, &error)) << error;
    const std::string previous = Read("game.wad");

    Write("src/DATA/KART.CFG", "new");
    EXPECT_FALSE(WadMake_Pack("src", "game.wad", {}, &error));
    EXPECT_NE(error.find("\"KART.CFG\" and \"Kart.cfg\" differ only by case"), std::string::npos) << error;
    EXPECT_EQ(Read("game.wad"), previous);
    fs::remove("src/DATA/KART.CFG");

    // A write cut off part way (here by the file-size limit).
    Write("src/DATA/Big.bin", std::string(100000, 'b'));
    EXPECT_TRUE(SucceedsUnderFileSizeLimit(4096, [] {
        std::string childError;
        return !WadMake_Pack("src", "game.wad", {}, &childError);
    })) << "the cut-off pack must report its failure";
    EXPECT_EQ(Read("game.wad"), previous);
    EXPECT_FALSE(fs::exists("game.wad.part"));
}

// The sample game folder packed: every file of its data tree reads the same
// from the archive as from the loose file, in binary mode, and as a text-mode
// read of it would in text mode.
TEST_F(WadMake, TheGameFolderReadsTheSameFromItsArchive) {
    const fs::path game = fs::path(ORX_BINARY_DIR) / "game";
    CopyGameFolder(game, "game");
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

// The game run on a copy of its folder whose data tree is only in
// "DiroVO.wad" (mounted at start-up) shows the same frames as on the loose
// files.
TEST(WadGame, TheGameShowsTheSameFramesFromItsArchive) {
    char pattern[] = "/tmp/orx-wadgame-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    const fs::path game = fs::path(ORX_BINARY_DIR) / "game";
    for (const char* copy : {"loose", "packed"}) CopyGameFolder(game, root / copy);
    std::string output;
    ASSERT_EQ(RunCommand(std::string(ORX_WADMAKE) + " " + (root / "packed").string() + " " +
                             (root / "packed" / "DiroVO.wad").string(),
                         &output),
              0)
        << output;
    fs::remove_all(root / "packed" / "Data");
    for (const char* copy : {"loose", "packed"}) {
        const fs::path folder = root / copy;
        // A lock folder of its own: the program runs once per lock folder,
        // and other tests may be running it at the same time.
        fs::create_directories(folder / "lock");
        const std::string command = "cd " + folder.string() + " && XDG_RUNTIME_DIR=" + (folder / "lock").string() +
                                    " ORX_VIDEO=offscreen ORX_AUDIO=null ORX_FIXED_DT=0.05 ORX_MAX_FRAMES=40 "
                                    "ORX_CAPTURE_EVERY=20 ORX_CAPTURE=" +
                                    (folder / "frames").string() + " " + ORX_PROGRAM + " -quiet";
        EXPECT_EQ(RunCommand(command, &output), 0) << copy << ": " << output;
    }
    for (const char* frame : {"frame-000020.png", "frame-000040.png"}) {
        std::ifstream loose(root / "loose" / "frames" / frame, std::ios::binary);
        std::ifstream packed(root / "packed" / "frames" / frame, std::ios::binary);
        ASSERT_TRUE(loose.good() && packed.good()) << frame;
        const std::string a((std::istreambuf_iterator<char>(loose)), {});
        const std::string b((std::istreambuf_iterator<char>(packed)), {});
        EXPECT_TRUE(a == b) << frame << " differs between the loose files and the archive";
    }
    fs::remove_all(root);
}

}  // namespace
