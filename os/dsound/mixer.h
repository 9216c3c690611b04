#pragma once
// The software mixer behind the sound buffers: every playing secondary buffer
// is resampled to the output rate, scaled by its volume and pan and by the
// primary buffer's volume, and summed into 16-bit stereo.
#include <memory>
#include <mutex>
#include <vector>

#include "os/dsound/dsound.h"

// The state of one buffer that the mixer reads and advances. Duplicates share
// the samples.
struct MixVoice {
    std::shared_ptr<std::vector<u8>> samples;
    WAVEFORMATEX format{};
    u64 position = 0;  // in frames of the buffer, 32.32 fixed point
    DWORD frequency = 0;
    LONG volume = 0;
    LONG pan = 0;
    bool playing = false;
    bool looping = false;

    u32 FrameCount() const { return static_cast<u32>(samples->size() / format.nBlockAlign); }
};

class Mixer {
public:
    static Mixer& Get();

    // Guards every voice and the primary volume: the output may mix on its
    // own thread.
    std::mutex lock;
    LONG primaryVolume = 0;

    void Add(MixVoice* voice);
    void Remove(MixVoice* voice);
    // Mixes frames of output into out (interleaved stereo), advancing every
    // playing voice. The caller holds the lock.
    void Mix(i16* out, u32 frames);

private:
    std::vector<MixVoice*> voices_;
    std::vector<float> accumulator_;
};

// Hundredths of a decibel of attenuation to a gain.
float Mixer_Gain(LONG hundredthsOfDecibel);
