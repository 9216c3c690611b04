#pragma once
// The built program run off-screen with scripted keys in the built game
// folder, or in a folder of links to it where the run's saves stay apart;
// its captured frames against golden images.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/types.h"
#include "support/spawn_program.h"
#include "support/wait_program.h"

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
    // maxFrames; its exit status, -1 when it crashed, kProgramHung (a failure
    // of the test) when it stood still and was stopped.
    int Run(const std::string& keys, std::vector<std::string> arguments, int maxFrames = kMaxFrames) {
        std::ofstream(root_ / "keys.txt") << keys;
        arguments.insert(arguments.begin(), "-quiet");
        std::vector<std::string> env = {"ORX_VIDEO=offscreen", "ORX_AUDIO=null", "ORX_FIXED_DT=" + fixedDt_,
                                              "ORX_MAX_FRAMES=" + std::to_string(maxFrames),
                                              "ORX_INPUT=" + (root_ / "keys.txt").string(),
                                              "ORX_CAPTURE=" + (root_ / "frames").string(),
                                              "ORX_CAPTURE_EVERY=" + std::to_string(captureEvery_),
                                              "XDG_RUNTIME_DIR=" + root_.string()};
        env.insert(env.end(), extraEnv_.begin(), extraEnv_.end());
        const pid_t pid = SpawnProgram(kProgram, gameFolder_, env, arguments, (root_ / "output").string());
        const int status = WaitForProgram(pid, kStall, [this] { return FramesShown(); });
        if (status == kProgramHung)
            ADD_FAILURE() << "the program showed no frame for " << kStall.count() << " s and was stopped, after "
                          << FramesShown() << " of its " << maxFrames << " frames";
        return status;
    }

    // A run that shows no new frame for this long has hung. A busy two-core
    // machine shows a frame in a tenth of a second, and loads a race in
    // seconds; a whole cup takes many minutes, but never stands still.
    static constexpr std::chrono::seconds kStall{180};

    // How many frames were shown, to the nearest capture below.
    size_t FramesShown() const {
        size_t n = 0;
        std::error_code error;
        for (auto it = fs::directory_iterator(root_ / "frames", error); !error && it != fs::directory_iterator(); ++it) ++n;
        return n * static_cast<size_t>(captureEvery_);
    }

    std::string Output() const {
        std::ifstream in(root_ / "output");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The captured frame against <golden folder>/<name>.png, channel by
    // channel within the tolerance. A mismatch says where the frames differ
    // and leaves the captured frame beside the golden one as
    // <name>.actual.png; ORX_UPDATE_GOLDEN=1 keeps the frame as the golden
    // image instead.
    testing::AssertionResult MatchesGolden(int frame, const std::string& name, int tolerance = 0) const {
        char file[32];
        std::snprintf(file, sizeof file, "frame-%06d.png", frame);
        const fs::path captured = root_ / "frames" / file;
        const fs::path golden = goldenFolder_ / (name + ".png");
        const fs::path actual = goldenFolder_ / (name + ".actual.png");
        const char* update = std::getenv("ORX_UPDATE_GOLDEN");
        if (update && std::strcmp(update, "1") == 0) {
            fs::create_directories(golden.parent_path());
            fs::copy_file(captured, golden, fs::copy_options::overwrite_existing);
            return testing::AssertionSuccess();
        }
        std::vector<u8> a, b;
        u32 wa = 0, ha = 0, wb = 0, hb = 0;
        if (!Read(captured, &a, &wa, &ha)) return testing::AssertionFailure() << "cannot read " << captured;
        std::error_code ignored;
        fs::remove(actual, ignored);
        const auto keep = [&] {
            fs::copy_file(captured, actual, fs::copy_options::overwrite_existing, ignored);
            return testing::AssertionFailure();
        };
        if (!Read(golden, &b, &wb, &hb)) return keep() << "cannot read " << golden << "; the frame is in " << actual;
        if (wa != wb || ha != hb) {
            return keep() << "the frame is " << wa << " x " << ha << ", " << golden << " is " << wb << " x " << hb
                          << "; the frame is in " << actual;
        }
        const FrameDifference d = Compare(a, b, wa, tolerance);
        if (d.pixels == 0) return testing::AssertionSuccess();
        return keep() << d.pixels << " pixels differ from " << golden << " by more than " << tolerance
                      << " (first at " << d.firstX << ", " << d.firstY << "; all within x " << d.left << ".."
                      << d.right << ", y " << d.top << ".." << d.bottom << "; largest channel difference "
                      << d.largest << "); the frame is in " << actual;
    }

    struct FrameDifference {
        size_t pixels = 0;
        u32 firstX = 0, firstY = 0, left = 0, top = 0, right = 0, bottom = 0;
        int largest = 0;
    };

    // The pixels of two RGB images of the given width whose channels differ
    // by more than the tolerance: how many, the first, their bounding box and
    // the largest channel difference.
    static FrameDifference Compare(const std::vector<u8>& a, const std::vector<u8>& b, u32 width, int tolerance) {
        FrameDifference d;
        for (size_t i = 0; i + 2 < a.size(); i += 3) {
            int most = 0;
            for (size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(a[i + c] - b[i + c]));
            d.largest = std::max(d.largest, most);
            if (most <= tolerance) continue;
            const u32 x = static_cast<u32>(i / 3 % width), y = static_cast<u32>(i / 3 / width);
            if (d.pixels++ == 0) {
                d.firstX = d.left = d.right = x;
                d.firstY = d.top = d.bottom = y;
            }
            d.left = std::min(d.left, x);
            d.right = std::max(d.right, x);
            d.bottom = y;
        }
        return d;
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
    fs::path goldenFolder_ = "golden/game/frontend";
    std::string fixedDt_ = "0.05";
    int captureEvery_ = 5;
    std::vector<std::string> extraEnv_;  // more of the program's environment
};

inline std::string Press(int frame, const char* key) {
    return std::to_string(frame) + " keyboard " + key + " 1\n" + std::to_string(frame + 1) + " keyboard " + key +
           " 0\n";
}

}  // namespace gamerun
