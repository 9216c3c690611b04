// Wave files from arbitrary bytes: loading either refuses them or gives a
// sound that plays, static and streamed, without reading out of bounds.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/platform/sound.h"
#include "os/dsound/dsound.h"
#include "os/win32/clock.h"
#include "support/started_engine.h"

namespace {

// Sets up the process once. The folder carries the process id, so parallel runs do not overwrite
// each other's Data/Fuzz.wav, and the audio setting and clock step are in place before the engine
// and sound start.
bool Start() {
    const std::string folder = "/tmp/orx-fuzz-wav-" + std::to_string(getpid());
    std::filesystem::create_directories(folder + "/Data");
    std::filesystem::current_path(folder);
    setenv("ORX_AUDIO", "null", 1);
    Os_ClockSetFixedStep(1.0 / 60.0);
    if (!StartEngineAndFileSystem()) return false;
    Sound_Init();
    return Sound_IsAvailable() != 0;
}

void PlayAWhile(Sound* sound) {
    if (!sound) return;
    if (sound->stream) Sound_Start(sound, 0);
    else Sound_Play(sound, nullptr);
    const f32 dt = 0.05f;
    // The clock is moved by hand before each pump and update, so the sound has elapsed time to
    // play through.
    for (int i = 0; i < 3; ++i) {
        Os_ClockAdvanceSleep(50000000);
        DSound_Pump();
        Sound_Update(&dt);
    }
    Sound_Release(sound);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static runs Start on the first input alone; if that failed, later inputs return at once.
    static const bool started = Start();
    if (!started) return 0;
    FILE* out = std::fopen("Data/Fuzz.wav", "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    PlayAWhile(Sound_Load("Fuzz.wav", 0));
    PlayAWhile(Sound_Load("Data\\Fuzz.wav", SOUND_LOAD_STREAMED | SOUND_LOAD_LOOPING));
    return 0;
}
