/*
 * Parses a sound description and renders it to samples. Synth_Parse collects the voices, notes and
 * effect settings and refuses values out of range, which Synth_Render relies on for its divisions.
 * For each sample, rendering picks the current note, sums the voices and the noise, then applies
 * the low-pass filter, the tremolo and the envelope in that order. Phases, noise state and filter
 * level carry over from sample to sample, so samples have to be made in sequence.
 */
#include "tools/soundmake/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace {

// The phase counts whole cycles and only its fraction matters, so 2.25 and 0.25 give the same
// value.
f32 Wave(const std::string& shape, f64 phase) {
    const f64 t = phase - std::floor(phase);
    if (shape == "sine") return static_cast<f32>(std::sin(2.0 * std::numbers::pi * t));
    if (shape == "square") return t < 0.5 ? 1.0f : -1.0f;
    if (shape == "saw") return static_cast<f32>(2.0 * t - 1.0);
    // Rises from -1 at t = 0 through 0 at 0.25 to 1 at 0.5, then falls back the same way.
    return static_cast<f32>(t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t);  // triangle
}

bool ParseVoice(std::istringstream& in, SynthVoice* voice) {
    in >> voice->shape >> voice->frequency >> voice->amplitude;
    if (!in || (voice->shape != "sine" && voice->shape != "square" && voice->shape != "saw" &&
                voice->shape != "triangle")) {
        return false;
    }
    // Without a fourth value the glide ends where it began, so the pitch stays level.
    if (!(in >> voice->endFrequency)) voice->endFrequency = voice->frequency;
    return voice->frequency > 0 && voice->endFrequency > 0;
}

}  // namespace

// A repeated setting replaces the earlier one, while tone lines and the notes of several lines add
// up. On failure, out keeps what was read so far.
bool Synth_Parse(const std::string& text, SynthDescription* out, std::string* error) {
    *out = SynthDescription{};
    std::istringstream lines(text);
    std::string line;
    for (u32 number = 1; std::getline(lines, line); ++number) {
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const std::size_t equals = line.find('=');
        std::string key = line.substr(0, equals);
        key.erase(std::remove_if(key.begin(), key.end(), ::isspace), key.end());
        std::istringstream value(equals == std::string::npos ? "" : line.substr(equals + 1));
        bool ok = equals != std::string::npos;
        if (!ok) {
        } else if (key == "rate") {
            ok = static_cast<bool>(value >> out->rate) && out->rate >= 8000 && out->rate <= 96000;
        } else if (key == "seconds") {
            ok = static_cast<bool>(value >> out->seconds) && out->seconds > 0 && out->seconds <= 600;
        } else if (key == "tone") {
            SynthVoice voice;
            ok = ParseVoice(value, &voice);
            out->voices.push_back(voice);
        } else if (key == "noise" || key == "attack" || key == "decay" || key == "release") {
            // These four share one rule: a number of 0 or more, where 0 turns the effect off.
            f32* field = key == "noise" ? &out->noise : key == "attack" ? &out->attack : key == "decay" ? &out->decay : &out->release;
            ok = static_cast<bool>(value >> *field) && *field >= 0;
        } else if (key == "lowpass") {
            ok = static_cast<bool>(value >> out->lowpass) && out->lowpass > 0;
        } else if (key == "tremolo") {
            ok = static_cast<bool>(value >> out->tremoloRate >> out->tremoloDepth) && out->tremoloRate > 0 &&
                 out->tremoloDepth >= 0 && out->tremoloDepth <= 1;
        } else if (key == "notes") {
            ok = static_cast<bool>(value >> out->noteSeconds) && out->noteSeconds > 0;
            // Reads numbers until none is left. Zero and negative values are kept, and
            // Synth_Render treats both as rests.
            for (f32 note; value >> note;) out->notes.push_back(note);
            ok = ok && !out->notes.empty();
        } else {
            ok = false;
        }
        if (!ok) {
            *error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    if (out->voices.empty() && out->noise == 0) {
        *error = "no tone and no noise";
        return false;
    }
    return true;
}

std::vector<i16> Synth_Render(const SynthDescription& d) {
    // 0.5 seconds at 22050 samples a second give 11025 samples.
    const u32 count = static_cast<u32>(d.seconds * static_cast<f32>(d.rate));
    std::vector<i16> samples(count);
    // Each voice adds up its own phase, so a gliding or changing frequency bends the wave without
    // a click.
    std::vector<f64> phases(d.voices.size(), 0.0);
    u32 noiseState = 0x12345678u;
    // One-pole low-pass: each sample moves this share of the way to the input.
    const f64 smoothing = d.lowpass > 0 ? 1.0 - std::exp(-2.0 * std::numbers::pi * d.lowpass / d.rate) : 1.0;
    f64 filtered = 0.0;
    for (u32 i = 0; i < count; ++i) {
        const f64 t = static_cast<f64>(i) / d.rate;
        const f64 progress = static_cast<f64>(i) / count;
        f64 scale = 1.0;  // of every voice's frequency
        bool rest = false;
        f64 noteTime = t;
        if (!d.notes.empty()) {
            // After the last note its index is held: with three notes of 0.25 seconds, t = 0.9
            // gives 3, cut to 2, and noteTime runs on to 0.4.
            const std::size_t note = std::min<std::size_t>(static_cast<std::size_t>(t / d.noteSeconds), d.notes.size() - 1);
            rest = d.notes[note] <= 0;
            // Notes are relative to 440 Hz, so a note of 880 doubles each voice and turns a 220 Hz
            // voice into 440 Hz.
            scale = rest ? 1.0 : d.notes[note] / 440.0;
            noteTime = t - note * d.noteSeconds;
        }
        f64 value = 0.0;
        for (std::size_t v = 0; v < d.voices.size(); ++v) {
            const SynthVoice& voice = d.voices[v];
            const f64 frequency = (voice.frequency + (voice.endFrequency - voice.frequency) * progress) * scale;
            // The phase moves on during rests too; only the voice's output is left out.
            phases[v] += frequency / d.rate;
            if (!rest) value += voice.amplitude * Wave(voice.shape, phases[v]);
        }
        // The state wraps at 32 bits and starts from a fixed value, which makes the noise
        // repeatable. Its upper 24 bits are scaled to the range from -1 up to just below 1.
        noiseState = noiseState * 1664525u + 1013904223u;
        value += d.noise * (static_cast<f64>(noiseState >> 8) / 8388608.0 - 1.0);
        filtered += smoothing * (value - filtered);
        value = filtered;
        // The factor starts at 1 and swings down to 1 - depth, so a depth of 0.6 moves the
        // loudness between 1 and 0.4.
        if (d.tremoloRate > 0)
            value *= 1.0 - d.tremoloDepth * 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * d.tremoloRate * t));
        // With a melody the envelope restarts on each note; otherwise it spans the whole sound.
        const f64 local = d.notes.empty() ? t : noteTime;
        const f64 length = d.notes.empty() ? d.seconds : d.noteSeconds;
        f64 envelope = 1.0;
        if (d.attack > 0 && local < d.attack) envelope *= local / d.attack;
        // After decay seconds the level is down to about 0.37, and after twice that to about 0.14.
        if (d.decay > 0) envelope *= std::exp(-local / d.decay);
        // The lower limit of 0 keeps the level from going negative when the last note is held past
        // its length.
        if (d.release > 0 && local > length - d.release) envelope *= std::max(0.0, (length - local) / d.release);
        // Several voices can add up to more than 1, so the sum is clamped before it is turned into
        // 16 bits.
        samples[i] = static_cast<i16>(std::lround(std::clamp(value * envelope, -1.0, 1.0) * 32767.0));
    }
    return samples;
}
