// What the view effects cost a one-view race: the single Meadow race of the
// sessions' key script played by the built game off-screen at a fixed step,
// with the effects on and off (bloom and reflections in "Streams\Flags.cfg"),
// drawn on one and on two threads, the four kinds interleaved round by round.
// Each prints the frames a second of frames 450 to 2450 (the race itself):
// the time of a run to frame 2450 less that of a run to frame 450. The
// effects should cost at most a quarter of a frame: with two threads at
// least 160 frames a second with them against about 213 without.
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

// Seconds of wall time of one run to the frame; negative when it failed.
double Run(const fs::path& folder, const fs::path& root, int threads, int frames) {
    const std::vector<std::string> env = {"ORX_VIDEO=offscreen", "ORX_AUDIO=null", "ORX_FIXED_DT=0.04",
                                          "ORX_MAX_FRAMES=" + std::to_string(frames),
                                          "ORX_THREADS=" + std::to_string(threads),
                                          "ORX_INPUT=" ORX_SOURCE_DIR "/tests/game/sessions/single-meadow.keys",
                                          "XDG_RUNTIME_DIR=" + root.string()};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = SpawnProgram(ORX_BINARY_DIR "/orx", folder.string(), env, {"-quiet", "-Width", "640", "-Height", "480"},
                                   (root / "output").string());
    int status = 0;
    if (pid == -1 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
        double seconds = 0;
    };
    std::vector<Kind> kinds = {{"effects on, 1 thread", MakeFolder(root, "on", true), 1},
                               {"effects off, 1 thread", MakeFolder(root, "off", false), 1},
                               {"effects on, 2 threads", root / "on", 2},
                               {"effects off, 2 threads", root / "off", 2}};
    for (int round = 0; round < rounds; ++round) {
        for (Kind& kind : kinds) {
            const double whole = Run(kind.folder, root, kind.threads, kRaceEnd);
            const double start = Run(kind.folder, root, kind.threads, kRaceStart);
            if (whole < 0 || start < 0) {
                std::fprintf(stderr, "%s: the game did not run (see %s)\n", kind.name, (root / "output").c_str());
                return 1;
            }
            kind.seconds += whole - start;
        }
    }
    for (const Kind& kind : kinds)
        std::printf("%-24s %6.1f fps\n", kind.name, (kRaceEnd - kRaceStart) * rounds / kind.seconds);
    std::printf("effects cost on 2 threads: %.0f %% of a frame without them\n",
                100.0 * (kinds[2].seconds - kinds[3].seconds) / kinds[3].seconds);
    fs::remove_all(root);
    return 0;
}
