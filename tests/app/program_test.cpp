// The built program, run as a user would run it.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/spawn_program.h"
#include "support/wait_program.h"

namespace {

namespace fs = std::filesystem;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/orx-program-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        root_ = folder;
        fs::create_directories(root_ / "lock");
    }
    void TearDown() override { fs::remove_all(root_); }

    // Starts the program in the temporary folder with these variables (a
    // variable given replaces one of the same name); what it prints goes to
    // the file "output" there.
    pid_t Start(const std::vector<std::string>& variables, const std::vector<std::string>& arguments) {
        std::vector<std::string> env = {"ORX_VIDEO=offscreen", "ORX_AUDIO=null",
                                        "XDG_RUNTIME_DIR=" + (root_ / "lock").string()};
        for (const std::string& v : variables) {
            const std::string name = v.substr(0, v.find('=') + 1);
            std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
            env.push_back(v);
        }
        const pid_t pid = SpawnProgram(kProgram, root_.string(), env, arguments, (root_ / "output").string());
        EXPECT_NE(pid, -1);
        return pid;
    }

    // A run that takes longer than this has hung: the program needs seconds
    // here and a minute or two on a busy machine, so load cannot reach it.
    // A test waits at most twice this, well within its deadline.
    static constexpr std::chrono::seconds kHang{300};

    // The exit status; -1 when the program crashed, kProgramHung (a failure
    // of the test) when it ran past kHang and was stopped.
    static int Wait(pid_t pid) {
        const int status = WaitForProgram(pid, kHang);
        if (status == kProgramHung) ADD_FAILURE() << "the program did not end within " << kHang.count() << " s";
        return status;
    }

    static size_t Count(const fs::path& folder) {
        std::error_code error;
        size_t n = 0;
        for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator(); ++it) ++n;
        return n;
    }

    std::string Output() const {
        std::ifstream in(root_ / "output");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static constexpr const char* kProgram = ORX_BINARY_DIR "/orx";
    fs::path root_;
};

TEST_F(ProgramTest, RunsSixtyFramesAndLeavesThem) {
    const pid_t pid = Start({"ORX_MAX_FRAMES=60", "ORX_CAPTURE=" + (root_ / "frames").string()}, {"-quiet"});
    EXPECT_EQ(Wait(pid), 0);
    EXPECT_EQ(Count(root_ / "frames"), 60u);
    EXPECT_TRUE(fs::exists(root_ / "frames" / "frame-000060.png"));
}

// A second copy of the same user says why it ends and fails.
TEST_F(ProgramTest, ASecondCopyEndsAtOnceAndSaysSo) {
    const pid_t first = Start({"ORX_CAPTURE=" + (root_ / "first").string()}, {"-quiet"});
    // The first copy runs until it is stopped, whichever way the test ends.
    const std::unique_ptr<const pid_t, void (*)(const pid_t*)> stopFirst(&first, [](const pid_t* pid) {
        if (*pid <= 0) return;  // never started: kill(-1) would reach every process
        kill(*pid, SIGKILL);
        Wait(*pid);
    });
    // The first copy is running once it holds the lock and shows frames.
    const auto end = std::chrono::steady_clock::now() + kHang;
    while (!fs::exists(root_ / "first" / "frame-000001.png") && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(root_ / "first" / "frame-000001.png"));
    const pid_t second = Start({"ORX_CAPTURE=" + (root_ / "second").string(), "ORX_MAX_FRAMES=5"}, {"-quiet"});
    EXPECT_EQ(Wait(second), 1);
    EXPECT_FALSE(fs::exists(root_ / "second"));
    // Both copies write to the same file.
    EXPECT_NE(Output().find("orx: the game is already running for this user; only one copy can run at a time\n"),
              std::string::npos)
        << Output();
}

// With no display and no ORX_VIDEO, SDL2 falls back to a video driver of its
// own that shows nothing; the device-selection dialog must not wait there.
TEST_F(ProgramTest, WithoutADisplayTheProgramRunsOffScreen) {
    const pid_t pid = Start({"ORX_VIDEO=", "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=offscreen",
                             "ORX_MAX_FRAMES=3", "ORX_CAPTURE=" + (root_ / "frames").string()},
                            {});
    EXPECT_EQ(Wait(pid), 0);
    EXPECT_EQ(Count(root_ / "frames"), 3u);
    EXPECT_NE(Output().find("no display"), std::string::npos) << Output();
}

// The viewport effects draw into a texture camera of the window's size,
// shown on the screen.
TEST_F(ProgramTest, ViewportEffectsShowFramesThroughATextureCamera) {
    fs::create_directories(root_ / "Streams");
    std::ofstream(root_ / "Streams" / "Flags.cfg") << "+VEZUVO_FLAGS_VIEWPORTEFFECTS\n";
    const pid_t pid = Start({"ORX_MAX_FRAMES=3", "ORX_CAPTURE=" + (root_ / "frames").string()}, {"-quiet"});
    EXPECT_EQ(Wait(pid), 0);
    EXPECT_EQ(Count(root_ / "frames"), 3u);
    EXPECT_EQ(Output().find("viewport effects"), std::string::npos) << Output();
}

TEST_F(ProgramTest, AnImpossibleVideoModeSaysWhy) {
    const pid_t pid = Start({}, {"-Width", "20000", "-Height", "20000", "-quiet"});
    EXPECT_EQ(Wait(pid), 0);
    EXPECT_NE(Output().find("20000 x 20000"), std::string::npos) << Output();
}

}  // namespace
