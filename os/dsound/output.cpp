/*
 * Opens the output that the environment chooses and drives the mixer from it. With SDL, the audio
 * thread calls SdlCallback whenever it needs data; with the null output nothing is mixed until
 * Output_Pump turns the clock time passed since opening into frames. Both mix under the mixer's
 * lock, which is not recursive, so the functions here that take it must be called without it. The
 * capture and pump state is outside that lock and must stay on one thread. Closing adds the
 * mixer's levels to the run's totals and writes them out.
 */
#include "os/dsound/output.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "os/dsound/mixer.h"
#include "os/win32/clock.h"

namespace {

constexpr u32 kMaxPumpFrames = DSOUND_OUTPUT_RATE * 2;  // a long stall is skipped, not mixed
constexpr std::size_t kMaxCapturedFrames = DSOUND_OUTPUT_RATE * 120;

struct OutputState {
    SoundOutput kind = SoundOutput::None;
    SDL_AudioDeviceID device = 0;
    u64 startNanoseconds = 0;
    u64 mixedFrames = 0;
    bool capturing = false;
    std::vector<i16> captured;
    std::vector<i16> scratch;
    DSoundMixLevels run;  // what ORX_AUDIO_LEVELS reports
} output;

// Runs on SDL's audio thread. A frame is two 16-bit samples, 4 bytes, so 4,096 bytes ask for 1,024
// frames.
void SdlCallback(void*, Uint8* stream, int bytes) {
    std::lock_guard<std::mutex> guard(Mixer::Get().lock);
    Mixer::Get().Mix(reinterpret_cast<i16*>(stream), static_cast<u32>(bytes) / 4);
}

// While SDL looks for a device, the sound libraries under it write their own
// complaints (a machine without a sound card gets a screenful from ALSA):
// they go to /dev/null, and a failure is told in one line of our own.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

bool OpenSdlQuietly(std::string* error) {
    // stderr is restored on return, so the caller's own failure message is seen; the error text is
    // copied out for it.
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = DSOUND_OUTPUT_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = SdlCallback;
    // With no allowed changes SDL converts for the hardware itself, so the callback gets the
    // format asked for.
    output.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (output.device == 0) {
        *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

bool OpenSdl() {
    std::string error;
    if (!OpenSdlQuietly(&error)) {
        std::fprintf(stderr, "sound: no sound device (%s); the game runs silently\n",
                     error.empty() ? "none found" : error.c_str());
        return false;
    }
    // SDL opens a device paused; no callback comes before this.
    SDL_PauseAudioDevice(output.device, 0);
    return true;
}

// The run's levels so far go to the file ORX_AUDIO_LEVELS names.
void WriteLevels() {
    const char* path = std::getenv("ORX_AUDIO_LEVELS");
    if (!path || !*path) return;
    {
        std::lock_guard<std::mutex> guard(Mixer::Get().lock);
        // Taking empties the mixer's counts, so reopening adds to the totals without counting
        // twice; the file is rewritten each time.
        output.run.Add(Mixer::Get().TakeLevels());
    }
    FILE* file = std::fopen(path, "w");
    if (!file) {
        std::fprintf(stderr, "sound: cannot write the mix's levels to %s\n", path);
        return;
    }
    std::fprintf(file, "samples %llu full-scale %llu peak %.4f rms %.4f\n",
                 static_cast<unsigned long long>(output.run.samples),
                 static_cast<unsigned long long>(output.run.fullScale), output.run.peak, output.run.Rms());
    std::fclose(file);
}

}  // namespace

SoundOutput Output_Open() {
    const char* choice = std::getenv("ORX_AUDIO");
    output.kind = SoundOutput::None;
    if (choice && std::strcmp(choice, "none") == 0) return output.kind;
    if (choice && std::strcmp(choice, "null") == 0) {
        output.kind = SoundOutput::Null;
        output.startNanoseconds = Os_ClockNanoseconds();
        output.mixedFrames = 0;
    } else if (OpenSdl()) {
        output.kind = SoundOutput::Sdl;
    }
    return output.kind;
}

void Output_Close() {
    if (output.kind != SoundOutput::None) WriteLevels();
    if (output.kind == SoundOutput::Sdl) {
        SDL_CloseAudioDevice(output.device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        output.device = 0;
    }
    output.kind = SoundOutput::None;
}

void Output_Pump() {
    if (output.kind != SoundOutput::Null) return;
    const u64 elapsed = Os_ClockNanoseconds() - output.startNanoseconds;
    // Frames due since opening, not since the last pump, so rounding does not add up: 16,666,667
    // ns gives 16,666 microseconds and 734 frames. Dividing to microseconds first keeps the
    // product small.
    const u64 due = elapsed / 1000 * DSOUND_OUTPUT_RATE / 1000000;
    if (due <= output.mixedFrames) return;
    const u64 frames = due - output.mixedFrames;
    // Counts the capped part as done too: after a 5 s stall 220,500 frames fall due, 88,200 are
    // mixed and the rest are never made up.
    output.mixedFrames = due;
    const u32 mixed = static_cast<u32>(std::min<u64>(frames, kMaxPumpFrames));
    output.scratch.resize(std::size_t{mixed} * 2);
    {
        std::lock_guard<std::mutex> guard(Mixer::Get().lock);
        Mixer::Get().Mix(output.scratch.data(), mixed);
    }
    // A block that would pass the limit is dropped whole, but the voices have advanced.
    if (output.capturing && output.captured.size() / 2 + mixed <= kMaxCapturedFrames) {
        output.captured.insert(output.captured.end(), output.scratch.begin(), output.scratch.end());
    }
}

void DSound_Pump() { Output_Pump(); }

DSoundMixLevels DSound_TakeMixLevels() {
    std::lock_guard<std::mutex> guard(Mixer::Get().lock);
    return Mixer::Get().TakeLevels();
}

// Switching either way drops what was captured, so take it first.
void DSound_CaptureMix(bool on) {
    output.capturing = on;
    output.captured.clear();
}

std::size_t DSound_TakeCapturedMix(i16* out, std::size_t maxFrames) {
    const std::size_t frames = std::min(maxFrames, output.captured.size() / 2);
    std::copy_n(output.captured.begin(), frames * 2, out);
    output.captured.erase(output.captured.begin(), output.captured.begin() + static_cast<std::ptrdiff_t>(frames * 2));
    return frames;
}
