#pragma once
// The sound module on the null output and the virtual clock, in a temporary
// game folder with the engine's file functions: time passes only when a test
// says, and the mix made meanwhile can be read back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/sound.h"
#include "os/dsound/dsound.h"
#include "os/win32/clock.h"
#include "support/started_engine.h"
#include "support/temp_folder.h"
#include "tools/soundmake/wavefile.h"

class SoundTest : public ::testing::Test, protected TempFolder {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnterTempFolder("orx-sound"));
        ASSERT_TRUE(StartEngineAndFileSystem());
        setenv("ORX_AUDIO", "null", 1);
        Os_ClockSetFixedStep(1.0 / 60.0);
        Sound_Init();
        ASSERT_EQ(Sound_IsAvailable(), 1u);
        DSound_CaptureMix(true);
    }
    void TearDown() override {
        DSound_CaptureMix(false);
        Sound_Shutdown();
        Os_ClockReadEnvironment();
        StopEngineAndFileSystem();
        LeaveTempFolder();
    }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::filesystem::path p(path);
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A mono 44,100 Hz wave file of samples at host path.
    static void WriteWave(const std::string& path, const std::vector<i16>& samples, u32 rate = 44100) {
        WriteFile(path, WaveFile_Bytes(samples, rate, 1));
    }
    // Lets time pass in steps of stepMs, updating the sounds after each, and
    // returns the interleaved stereo mix made meanwhile.
    static std::vector<i16> Run(u32 milliseconds, u32 stepMs = 20) {
        std::vector<i16> mix;
        for (u32 t = 0; t < milliseconds; t += stepMs) {
            Os_ClockAdvanceSleep(u64{stepMs} * 1000000);
            DSound_Pump();
            std::vector<i16> part(DSOUND_OUTPUT_RATE);
            part.resize(DSound_TakeCapturedMix(part.data(), part.size() / 2) * 2);
            mix.insert(mix.end(), part.begin(), part.end());
            const f32 dt = stepMs / 1000.0f;
            Sound_Update(&dt);
        }
        return mix;
    }
};
