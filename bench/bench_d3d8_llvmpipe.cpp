// The reference device side by side with Mesa's llvmpipe (through OSMesa)
// on the same scenes at 640 x 480: frames per second of each, the ratio of
// the device to llvmpipe on one thread and with its default threads, and
// how far each picture is from the exact one (and from the other).
//
// The device runs with its default threads and with ORX_THREADS=1.
// llvmpipe reads LP_NUM_THREADS once per process, so its one-thread run
// (LP_NUM_THREADS=0: everything on the calling thread, as the device with
// ORX_THREADS=1) happens in a child process started before any OpenGL call.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Frames per second of llvmpipe on one thread for each scene,
// measured in a child process; zeros when it fails.
std::vector<double> LlvmpipeOneThread() {
    std::vector<double> fps(AllScenes().size(), 0.0);
    int fds[2];
    if (pipe(fds) != 0) return fps;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        setenv("LP_NUM_THREADS", "0", 1);
        for (const Scene& scene : AllScenes()) {
            double rate = 0.0;
            if (Gl().Ready()) {
                // llvmpipe compiles shaders during a scene's first frames:
                // half a second of frames before the timed ones.
                FramesFor(scene, 0.5);
                rate = FramesFor(scene, 1.0);
            }
            if (write(fds[1], &rate, sizeof rate) != sizeof rate) break;
        }
        _exit(0);
    }
    close(fds[1]);
    if (child > 0) {
        for (double& f : fps)
            if (read(fds[0], &f, sizeof f) != sizeof f) break;
        waitpid(child, nullptr, 0);
    }
    close(fds[0]);
    return fps;
}

// Keeps each run's frames per second by name while printing as usual.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto fps = run.counters.find("fps");
            if (fps != run.counters.end()) results[run.run_name.function_name] = fps->second.value;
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
        benchmark::RegisterBenchmark((scene.name + "/device").c_str(), DeviceFrames, s, nullptr)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark((scene.name + "/device_1_thread").c_str(), DeviceFrames, s, "1")
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark((scene.name + "/llvmpipe").c_str(), LlvmpipeFrames, s)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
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
