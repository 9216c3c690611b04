// Mixing 32 voices at once into the 44,100 Hz output: resampled 22,050 Hz
// mono buffers with their own volume, pan and frequency, as a race plays
// engines, effects and music together.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <vector>

#include "os/dsound/dsound.h"
#include "os/win32/clock.h"

namespace {

void BM_Mix32Voices(benchmark::State& state) {
    setenv("ORX_AUDIO", "null", 1);
    Os_ClockSetFixedStep(1.0 / 60.0);
    IDirectSound* ds = nullptr;
    if (DirectSoundCreate(nullptr, &ds, nullptr) != DS_OK) {
        state.SkipWithError("no sound device");
        return;
    }
    std::vector<IDirectSoundBuffer*> voices;
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    for (int v = 0; v < 32; ++v) {
        DSBUFFERDESC description{sizeof(DSBUFFERDESC),
                                 DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY, 44100,
                                 0, &format};
        IDirectSoundBuffer* buffer = nullptr;
        ds->CreateSoundBuffer(&description, &buffer, nullptr);
        buffer->SetVolume(-100 * v);
        buffer->SetPan(v * 600 - 9600);
        buffer->SetFrequency(11025 + v * 1000);
        buffer->Play(0, 0, DSBPLAY_LOOPING);
        voices.push_back(buffer);
    }
    // One iteration mixes a 60th of a second.
    for (auto _ : state) {
        Os_ClockAdvanceFrame();
        DSound_Pump();
    }
    state.SetItemsProcessed(state.iterations() * 735);  // output frames
    for (IDirectSoundBuffer* buffer : voices) buffer->Release();
    ds->Release();
}
BENCHMARK(BM_Mix32Voices);

}  // namespace
