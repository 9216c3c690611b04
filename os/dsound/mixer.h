#pragma once
// The software mixer behind the sound buffers: every playing secondary buffer
// is resampled to the output rate, scaled by its volume and pan and by the
// primary volume of its device, and summed into 16-bit stereo.
#include <memory>
#include <mutex>
#include <vector>

#include "os/dsound/dsound.h"

// What the buffers of one device object share: its primary buffer's volume,
// which scales every buffer of that device (a movie's device and the game's
// mix side by side, each at its own master volume). Read under the mixer's
// lock.
struct MixDevice {
    LONG primaryVolume = 0;
};

// The state of one buffer that the mixer reads and advances. Duplicates share
// the samples.
struct MixVoice {
    std::shared_ptr<const MixDevice> device;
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

    // Guards every voice and every device's primary volume: the output may
    // mix on its own thread.
    std::mutex lock;

    void Add(MixVoice* voice);
    void Remove(MixVoice* voice);
    // Mixes frames of output into out (interleaved stereo), advancing every
    // playing voice. The caller holds the lock.
    void Mix(i16* out, u32 frames);
    // What Mix made since the last take. The caller holds the lock.
    DSoundMixLevels TakeLevels();

private:
    std::vector<MixVoice*> voices_;
    std::vector<float> accumulator_;
    DSoundMixLevels levels_;
};

// Hundredths of a decibel of attenuation to a gain.
float Mixer_Gain(LONG hundredthsOfDecibel);
