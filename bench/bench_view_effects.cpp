// What the view effects cost a one-view race: the single Meadow race of the
// sessions' key script played by the built game off-screen at a fixed step,
// with the effects on and off (bloom and reflections in "Streams\Flags.cfg"),
// drawn on one and on two threads, the four kinds interleaved round by round.
// Each prints the frames a second of frames 450 to 2450 (the race itself):
// the time of a run to frame 2450 less that of a run to frame 450, and the
// processor time a frame the game took on all its threads, which another
// load on the machine changes less. The effects should cost at most a
// quarter of a frame: with two threads at least 160 frames a second with
// them against about 213 without.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/spawn_program.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRaceStart = 450, kRaceEnd = 2450;

// A game folder of links to the built one, with its own flags file.
fs::path MakeFolder(const fs::path& root, const char* name, bool effects) {
    const fs::path own = root / name;
    fs::create_directories(own / "Streams");
    for (const auto& entry : fs::directory_iterator(ORX_BINARY_DIR "/game"))
        if (entry.path().filename() != "Streams" && entry.path().filename() != "SaveGame")
            fs::create_symlink(entry.path(), own / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(ORX_BINARY_DIR "/game/Streams"))
        if (entry.path().filename() != "Flags.cfg") fs::create_symlink(entry.path(), own / "Streams" / entry.path().filename());
    std::ofstream flags(own / "Streams" / "Flags.cfg");
    flags << "+VEZUVO_FLAGS_MATERIALEFFECTS\n+VEZUVO_FLAGS_DYNAMICCONTENT\n+VEZUVO_FLAGS_VIEWPORTEFFECTS\n";
    if (effects) flags << "+VEZUVO_FLAGS_HDRBLOOM\n+VEZUVO_FLAGS_FULLREFLECT\n";
    return own;
}

struct Times {
    double wall = 0, processor = 0;  // seconds
};

// The times of one run to the frame; a negative wall time when it failed.
Times Run(const fs::path& folder, const fs::path& root, int threads, int frames) {
    const std::vector<std::string> env = {"ORX_VIDEO=offscreen", "ORX_AUDIO=null", "ORX_FIXED_DT=0.04",
                                          "ORX_MAX_FRAMES=" + std::to_string(frames),
                                          "ORX_THREADS=" + std::to_string(threads),
                                          "ORX_INPUT=" ORX_SOURCE_DIR "/tests/game/sessions/single-meadow.keys",
                                          "XDG_RUNTIME_DIR=" + root.string()};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = SpawnProgram(ORX_BINARY_DIR "/orx", folder.string(), env, {"-quiet", "-Width", "640", "-Height", "480"},
                                   (root / "output").string());
    int status = 0;
    rusage usage{};
    if (pid == -1 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Times{-1.0, 0.0};
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    return Times{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                 seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 1;
    char pattern[] = "/tmp/orx-bench-effects-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path root = pattern;
    struct Kind {
        const char* name;
        fs::path folder;
        int threads;
        double seconds = 0, processor = 0;
    };
    std::vector<Kind> kinds = {{"effects on, 1 thread", MakeFolder(root, "on", true), 1},
                               {"effects off, 1 thread", MakeFolder(root, "off", false), 1},
                               {"effects on, 2 threads", root / "on", 2},
                               {"effects off, 2 threads", root / "off", 2}};
    for (int round = 0; round < rounds; ++round) {
        for (Kind& kind : kinds) {
            const Times whole = Run(kind.folder, root, kind.threads, kRaceEnd);
            const Times start = Run(kind.folder, root, kind.threads, kRaceStart);
            if (whole.wall < 0 || start.wall < 0) {
                std::fprintf(stderr, "%s: the game did not run (see %s)\n", kind.name, (root / "output").c_str());
                return 1;
            }
            kind.seconds += whole.wall - start.wall;
            kind.processor += whole.processor - start.processor;
        }
    }
    const double frames = static_cast<double>(kRaceEnd - kRaceStart) * rounds;
    for (const Kind& kind : kinds)
        std::printf("%-24s %6.1f fps %6.2f ms processor a frame\n", kind.name, frames / kind.seconds,
                    1000.0 * kind.processor / frames);
    for (int i = 0; i < 4; i += 2)
        std::printf("effects cost on %d thread%s: %.0f %% of a frame without them (processor: %.0f %%)\n",
                    kinds[i].threads, kinds[i].threads > 1 ? "s" : "",
                    100.0 * (kinds[i].seconds - kinds[i + 1].seconds) / kinds[i + 1].seconds,
                    100.0 * (kinds[i].processor - kinds[i + 1].processor) / kinds[i + 1].processor);
    fs::remove_all(root);
    return 0;
}
