/*
 * Turns the playing buffers into 16-bit stereo. Mix clears a float accumulator, lets each playing
 * voice add its resampled and scaled frames, then clamps the sums to 16 bits and counts their
 * levels. Voices are held by raw pointer, so one must be taken out with Remove before it is
 * destroyed. Nothing here takes the mixer's lock, so the caller must hold it while changing the
 * voice list, mixing or taking levels.
 */
#include "os/dsound/mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// One channel of a frame as -1..1.
float SampleAt(const MixVoice& voice, u32 frame, u32 channel) {
    const u8* p = voice.samples->data() + std::size_t{frame} * voice.format.nBlockAlign;
    // Mono data ignores the channel, so both outputs read the same sample.
    if (voice.format.nChannels == 2) p += voice.format.wBitsPerSample / 8 * channel;
    if (voice.format.wBitsPerSample == 8) return (static_cast<float>(*p) - 128.0f) / 128.0f;
    return static_cast<float>(static_cast<i16>(p[0] | (p[1] << 8))) / 32768.0f;
}

// Adds frames of one voice to the accumulator with linear interpolation
// between its frames; stops a voice that is not looping at its end.
void MixVoiceInto(MixVoice& voice, float* accumulator, u32 frames) {
    const u32 count = voice.FrameCount();
    // With no frames, a looping voice would take a remainder by zero below.
    if (count == 0) {
        voice.playing = false;
        return;
    }
    const float gain = Mixer_Gain(voice.volume) * Mixer_Gain(voice.device->primaryVolume);
    const float left = gain * (voice.pan > 0 ? Mixer_Gain(-voice.pan) : 1.0f);
    const float right = gain * (voice.pan < 0 ? Mixer_Gain(voice.pan) : 1.0f);
    // Buffer frames per output frame in 32.32 fixed point: 22,050 Hz gives 0x80000000, half a
    // frame.
    const u64 step = (u64{voice.frequency} << 32) / DSOUND_OUTPUT_RATE;
    const u64 end = u64{count} << 32;
    for (u32 i = 0; i < frames; ++i) {
        if (voice.position >= end) {
            if (!voice.looping) {
                voice.playing = false;
                voice.position = 0;
                return;
            }
            // A remainder, as one step can pass a very short buffer more than once.
            voice.position %= end;
        }
        const u32 frame = static_cast<u32>(voice.position >> 32);
        const float t = static_cast<float>(voice.position & 0xFFFFFFFFu) / 4294967296.0f;
        // The last frame blends into the first when looping, and otherwise holds its own value.
        const u32 next = frame + 1 < count ? frame + 1 : (voice.looping ? 0 : frame);
        for (u32 c = 0; c < 2; ++c) {
            const float a = SampleAt(voice, frame, c), b = SampleAt(voice, next, c);
            accumulator[2 * i + c] += (a + (b - a) * t) * (c == 0 ? left : right);
        }
        voice.position += step;
    }
}

}  // namespace

float Mixer_Gain(LONG hundredthsOfDecibel) {
    // The minimum is true silence; the formula would still give 0.00001.
    if (hundredthsOfDecibel <= DSBVOLUME_MIN) return 0.0f;
    return std::pow(10.0f, static_cast<float>(std::min<LONG>(hundredthsOfDecibel, 0)) / 2000.0f);
}

Mixer& Mixer::Get() {
    static Mixer mixer;
    return mixer;
}

void Mixer::Add(MixVoice* voice) { voices_.push_back(voice); }

void Mixer::Remove(MixVoice* voice) { voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end()); }

void Mixer::Mix(i16* out, u32 frames) {
    accumulator_.assign(std::size_t{frames} * 2, 0.0f);
    for (MixVoice* voice : voices_) {
        if (voice->playing) MixVoiceInto(*voice, accumulator_.data(), frames);
    }
    for (std::size_t i = 0; i < accumulator_.size(); ++i) {
        const float sample = accumulator_[i];
        // The upper limit is one step below 1, as 32768 does not fit in 16 bits.
        out[i] = static_cast<i16>(std::lround(std::clamp(sample, -1.0f, 32767.0f / 32768.0f) * 32768.0f));
        levels_.fullScale += out[i] == 32767 || out[i] == -32768;
        levels_.peak = std::max(levels_.peak, std::fabs(sample));
        levels_.sumOfSquares += f64{sample} * sample;
    }
    levels_.samples += accumulator_.size();
}

DSoundMixLevels Mixer::TakeLevels() { return std::exchange(levels_, DSoundMixLevels{}); }

f64 DSoundMixLevels::FullScaleFraction() const {
    return samples ? static_cast<f64>(fullScale) / static_cast<f64>(samples) : 0.0;
}

f64 DSoundMixLevels::Rms() const { return samples ? std::sqrt(sumOfSquares / static_cast<f64>(samples)) : 0.0; }

void DSoundMixLevels::Add(const DSoundMixLevels& other) {
    samples += other.samples;
    fullScale += other.fullScale;
    peak = std::max(peak, other.peak);
    sumOfSquares += other.sumOfSquares;
}
