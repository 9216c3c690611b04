// The reference device side by side with Mesa's llvmpipe (through OSMesa)
// on the same scenes at 640 x 480: frames per second of each, the ratio of
// the device to llvmpipe on one thread and with its default threads, and
// how far each picture is from the exact one (and from the other).
//
// Every figure is the best of kRounds runs, taken apart in time: the
// processor's speed here can drop by a third for seconds at a time, as
// other work on the machine comes and goes, and the best run is the one
// that was not slowed down.
//
// The device runs with its default threads and with ORX_THREADS=1.
// llvmpipe reads LP_NUM_THREADS once per process, so its one-thread run
// (LP_NUM_THREADS=0: everything on the calling thread, as the device with
// ORX_THREADS=1) happens in a child process started before any OpenGL call.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "bench/side_d3d8.h"
#include "bench/side_exact.h"
#include "bench/side_gl.h"

namespace {

using side::Scene;

constexpr int kRounds = 3;

const std::vector<Scene>& AllScenes() {
    static const std::vector<Scene> scenes = side::Scenes();
    return scenes;
}

void SetFps(benchmark::State& state) {
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// threads: the value of ORX_THREADS while the device is made, or null for
// the default.
void DeviceFrames(benchmark::State& state, const Scene* scene, const char* threads) {
    const char* before = std::getenv("ORX_THREADS");
    const std::string saved = before ? before : "";
    if (threads) setenv("ORX_THREADS", threads, 1);
    auto renderer = std::make_unique<side::DeviceRenderer>();
    if (threads) before ? setenv("ORX_THREADS", saved.c_str(), 1) : unsetenv("ORX_THREADS");
    if (!renderer->Ready() || !renderer->Frame(*scene)) {
        state.SkipWithError("no device or a draw failed");
        return;
    }
    for (auto _ : state) renderer->Frame(*scene);
    SetFps(state);
}

side::GlRenderer& Gl() {
    static side::GlRenderer renderer;
    return renderer;
}

void LlvmpipeFrames(benchmark::State& state, const Scene* scene) {
    if (!Gl().Ready()) {
        state.SkipWithError("no OSMesa context");
        return;
    }
    for (auto _ : state) Gl().Frame(*scene);
    SetFps(state);
}

// Draws frames of the scene for at least the given time and three frames;
// returns their rate.
double FramesFor(const Scene& scene, double atLeast) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    int frames = 0;
    double seconds = 0.0;
    do {
        Gl().Frame(scene);
        ++frames;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    } while (seconds < atLeast || frames < 3);
    return frames / seconds;
}

// Frames per second of llvmpipe on one thread for each scene, the best of
// kRounds runs over all scenes, measured in a child process; zeros when it
// fails.
std::vector<double> LlvmpipeOneThread() {
    std::vector<double> fps(AllScenes().size(), 0.0);
    const std::size_t bytes = fps.size() * sizeof(double);
    int fds[2];
    if (pipe(fds) != 0) return fps;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        setenv("LP_NUM_THREADS", "0", 1);
        std::vector<double> best(AllScenes().size(), 0.0);
        for (int round = 0; round < kRounds && Gl().Ready(); ++round) {
            for (std::size_t i = 0; i < AllScenes().size(); ++i) {
                // llvmpipe compiles shaders during a scene's first frames:
                // some frames before the timed ones.
                FramesFor(AllScenes()[i], 0.3);
                best[i] = std::max(best[i], FramesFor(AllScenes()[i], 0.5));
            }
        }
        _exit(write(fds[1], best.data(), bytes) == static_cast<ssize_t>(bytes) ? 0 : 1);
    }
    close(fds[1]);
    if (child > 0) {
        // Read apart, so that a short read leaves the zeros.
        std::vector<double> best(fps.size(), 0.0);
        if (read(fds[0], best.data(), bytes) == static_cast<ssize_t>(bytes)) fps = best;
        waitpid(child, nullptr, 0);
    }
    close(fds[0]);
    return fps;
}

// Keeps each benchmark's best frames per second by name while printing as
// usual.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto fps = run.counters.find("fps");
            if (run.run_type != Run::RT_Iteration || fps == run.counters.end()) continue;
            double& best = results[run.run_name.function_name];
            best = std::max(best, fps->second.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> results;
};

double Ratio(double a, double b) { return b > 0.0 ? a / b : 0.0; }

}  // namespace

int main(int argc, char** argv) {
    const std::vector<double> oneThread = LlvmpipeOneThread();
    for (const Scene& scene : AllScenes()) {
        const Scene* s = &scene;
        for (auto* b : {benchmark::RegisterBenchmark((scene.name + "/device").c_str(), DeviceFrames, s, nullptr),
                        benchmark::RegisterBenchmark((scene.name + "/device_1_thread").c_str(), DeviceFrames, s, "1"),
                        benchmark::RegisterBenchmark((scene.name + "/llvmpipe").c_str(), LlvmpipeFrames, s)})
            b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRounds)->MinTime(0.5);
    }
    // Repetitions of all benchmarks are shuffled together, so that a slow
    // spell of the machine does not catch every run of one of them.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    std::printf("\n%-20s %9s %9s %9s %9s %8s %8s\n", "scene (fps)", "device", "dev 1thr", "llvmpipe", "lp 1thr",
                "ratio", "ratio 1");
    for (std::size_t i = 0; i < AllScenes().size(); ++i) {
        const std::string& name = AllScenes()[i].name;
        auto& r = collector.results;
        const double ours = r[name + "/device"], ours1 = r[name + "/device_1_thread"];
        const double lp = r[name + "/llvmpipe"], lp1 = oneThread[i];
        std::printf("%-20s %9.1f %9.1f %9.1f %9.1f %8.2f %8.2f\n", name.c_str(), ours, ours1, lp, lp1,
                    Ratio(ours, lp), Ratio(ours1, lp1));
    }

    // The last column says whether the device has no more pixels off by
    // more than 2 than llvmpipe has.
    std::printf("\n%-20s %-26s %-26s %-26s\n", "pixels off by more", "device vs exact", "llvmpipe vs exact",
                "device vs llvmpipe");
    std::printf("%-20s", "than 2 / 8 / 32");
    for (int i = 0; i < 3; ++i) std::printf(" %8s %8s %8s", ">2", ">8", ">32");
    std::printf(" %8s\n", "dev<=lp");
    side::DeviceRenderer device;
    for (const Scene& scene : AllScenes()) {
        std::vector<u32> ours, theirs;
        if (device.Ready() && device.Frame(scene)) ours = device.Pixels();
        if (Gl().Ready()) {
            Gl().Frame(scene);
            theirs = Gl().Pixels();
        }
        const std::vector<u32> exact = side::ExactPicture(scene);
        const side::PixelDifference diffs[3] = {side::Compare(ours, exact), side::Compare(theirs, exact),
                                                side::Compare(ours, theirs)};
        std::printf("%-20s", scene.name.c_str());
        for (const side::PixelDifference& d : diffs)
            std::printf(" %7.3f%% %7.3f%% %7.3f%%", 100 * d.over2, 100 * d.over8, 100 * d.over32);
        std::printf(" %8s\n", diffs[0].over2 <= diffs[1].over2 ? "yes" : "NO");
    }
    benchmark::Shutdown();
    return 0;
}
