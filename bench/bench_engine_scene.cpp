/*
 * Times an animated scene's playback and its loading from text and from the cache. SceneBench
 * writes a small scene into a temporary folder and starts the engine around it; file dates then
 * steer whether a load reads the text or the cache.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/datacache.h"
#include "engine/objects/framenode.h"
#include "engine/scene/scene.h"
#include "support/started_engine.h"
#include "support/temp_folder.h"

namespace {

// 30 animated items in chains of three, two seconds of motion each, in a
// game folder of its own.
class SceneBench : TempFolder {
public:
    SceneBench() {
        // The folder must be entered first, since the Data paths below are relative to it.
        EnterTempFolder("orx-bench-scene");
        std::filesystem::create_directories("Data");
        std::string text = "LWSC\r\n1\r\n\r\nPreviewFirstFrame 0\r\nPreviewLastFrame 60\r\nFramesPerSecond 30\r\n\r\n";
        for (int i = 0; i < 30; ++i) {
            text += "AddNullObject Part" + std::to_string(i) + "\r\nObjectMotion (unnamed)\r\n  9\r\n  3\r\n";
            // Three keys at frames 0, 30 and 60 give the two seconds at 30 frames per second.
            for (int k = 0; k < 3; ++k)
                text += "  " + std::to_string(i + k) + " 1 2 " + std::to_string(30 * k) + " 0 0 1 1 1\r\n  " +
                        std::to_string(30 * k) + " 0 0 0 0\r\n";
            text += "EndBehavior 1\r\n";
            // ParentObject counts from one, so number i names the item before this one: Part1 and
            // Part2 hang from Part0 and Part1, and Part3 starts a new chain.
            if (i % 3) text += "ParentObject " + std::to_string(i) + "\r\n";
            text += "\r\n";
        }
        // The temporary stream closes at the end of this statement, so the text is complete before
        // a load opens it.
        std::ofstream("Data/Bench.lws", std::ios::binary) << text;
        StartEngineAndFileSystem();
        Cache_Init(0);
        FrameNode_Init();
        Scene_Init();
        top = FrameNode_Create(nullptr);
    }
    ~SceneBench() {
        Scene_Shutdown();
        FrameNode_Shutdown();
        StopEngineAndFileSystem();
        LeaveTempFolder();
    }
    // Dates the text an hour ahead or back, a margin wide enough that the cache file's own write
    // time cannot blur which is newer.
    void TextNewerThanCache(bool newer) {
        std::filesystem::last_write_time(
            "Data/Bench.lws", std::filesystem::file_time_type::clock::now() + std::chrono::hours(newer ? 1 : -1));
    }

    FrameNode* top = nullptr;
};

void BM_SceneSetTimeOf200Instances(benchmark::State& state) {
    SceneBench bench;
    LwsScene* loaded = Scene_Load("Bench", bench.top, SCENE_LOAD_LOOP);
    std::vector<LwsScene*> scenes{loaded};
    for (int i = 1; i < 200; ++i) scenes.push_back(Scene_CreateInstance(loaded, bench.top));
    // Start times run from 0 to 1.99 s, so the instances are spread over the whole motion instead
    // of sampling the same keys.
    for (size_t i = 0; i < scenes.size(); ++i) Scene_SetTime(scenes[i], 0.01f * static_cast<f32>(i));
    for (auto _ : state)
        for (LwsScene* scene : scenes) benchmark::DoNotOptimize(Scene_AdvanceTime(scene, 1.0f / 60.0f));
}
BENCHMARK(BM_SceneSetTimeOf200Instances);

void BM_SceneLoadFromText(benchmark::State& state) {
    SceneBench bench;
    bench.TextNewerThanCache(true);  // every load parses and writes the cache
    for (auto _ : state) Scene_Free(Scene_Load("Bench", bench.top, SCENE_LOAD_NO_CACHE));
}
BENCHMARK(BM_SceneLoadFromText);

void BM_SceneLoadFromCache(benchmark::State& state) {
    SceneBench bench;
    // This untimed load leaves a cache file behind for the timed ones to read.
    Scene_Free(Scene_Load("Bench", bench.top, SCENE_LOAD_NO_CACHE));
    bench.TextNewerThanCache(false);
    for (auto _ : state) Scene_Free(Scene_Load("Bench", bench.top, SCENE_LOAD_NO_CACHE));
}
BENCHMARK(BM_SceneLoadFromCache);

}  // namespace
