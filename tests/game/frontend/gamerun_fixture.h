#pragma once
// The built program run off-screen with scripted keys in the built game
// folder, or in a folder of links to it where the run's saves stay apart;
// its captured frames against golden images.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/types.h"
#include "support/spawn_program.h"

namespace gamerun {

namespace fs = std::filesystem;

constexpr const char* kProgram = ORX_BINARY_DIR "/orx";
constexpr const char* kGameFolder = ORX_BINARY_DIR "/game";
constexpr int kMaxFrames = 400;

class GameRunTest : public testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/orx-frontend-run-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        root_ = folder;
    }
    void TearDown() override { fs::remove_all(root_); }

    // Runs use a game folder of their own: links to the built folder's
    // entries, so that what the run writes stays in the test's folder.
    void UseOwnGameFolder() {
        const fs::path own = root_ / "game";
        fs::create_directory(own);
        for (const auto& entry : fs::directory_iterator(kGameFolder)) {
            if (entry.path().filename() != "SaveGame") fs::create_symlink(entry.path(), own / entry.path().filename());
        }
        gameFolder_ = own.string();
    }

    // Runs the program in the game folder with the key script for at most
    // maxFrames; its exit status.
    int Run(const std::string& keys, std::vector<std::string> arguments, int maxFrames = kMaxFrames) {
        std::ofstream(root_ / "keys.txt") << keys;
        arguments.insert(arguments.begin(), "-quiet");
        const std::vector<std::string> env = {"ORX_VIDEO=offscreen", "ORX_AUDIO=null", "ORX_FIXED_DT=0.05",
                                              "ORX_MAX_FRAMES=" + std::to_string(maxFrames),
                                              "ORX_INPUT=" + (root_ / "keys.txt").string(),
                                              "ORX_CAPTURE=" + (root_ / "frames").string(), "ORX_CAPTURE_EVERY=5",
                                              "XDG_RUNTIME_DIR=" + root_.string()};
        const pid_t pid = SpawnProgram(kProgram, gameFolder_, env, arguments, (root_ / "output").string());
        if (pid == -1) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // How many frames were shown, to the nearest five below.
    size_t FramesShown() const {
        size_t n = 0;
        std::error_code error;
        for (auto it = fs::directory_iterator(root_ / "frames", error); !error && it != fs::directory_iterator(); ++it) ++n;
        return n * 5;
    }

    std::string Output() const {
        std::ifstream in(root_ / "output");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The captured frame against golden/game/frontend/<name>.png;
    // ORX_UPDATE_GOLDEN=1 keeps the frame as the golden image instead.
    testing::AssertionResult MatchesGolden(int frame, const std::string& name) const {
        char file[32];
        std::snprintf(file, sizeof file, "frame-%06d.png", frame);
        const fs::path captured = root_ / "frames" / file;
        const fs::path golden = fs::path("golden/game/frontend") / (name + ".png");
        const char* update = std::getenv("ORX_UPDATE_GOLDEN");
        if (update && std::strcmp(update, "1") == 0) {
            fs::create_directories(golden.parent_path());
            fs::copy_file(captured, golden, fs::copy_options::overwrite_existing);
            return testing::AssertionSuccess();
        }
        std::vector<u8> a, b;
        u32 wa = 0, ha = 0, wb = 0, hb = 0;
        if (!Read(captured, &a, &wa, &ha)) return testing::AssertionFailure() << "cannot read " << captured;
        if (!Read(golden, &b, &wb, &hb)) return testing::AssertionFailure() << "cannot read " << golden;
        if (wa != wb || ha != hb) return testing::AssertionFailure() << "sizes differ from " << golden;
        size_t differing = 0;
        for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
        if (differing == 0) return testing::AssertionSuccess();
        return testing::AssertionFailure() << differing << " bytes differ from " << golden;
    }

    static bool Read(const fs::path& path, std::vector<u8>* rgb, u32* width, u32* height) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
        image.format = PNG_FORMAT_RGB;
        rgb->resize(PNG_IMAGE_SIZE(image));
        *width = image.width;
        *height = image.height;
        return png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr) != 0;
    }

    fs::path root_;
    std::string gameFolder_ = kGameFolder;
};

inline std::string Press(int frame, const char* key) {
    return std::to_string(frame) + " keyboard " + key + " 1\n" + std::to_string(frame + 1) + " keyboard " + key +
           " 0\n";
}

}  // namespace gamerun
