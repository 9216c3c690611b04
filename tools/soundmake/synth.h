#pragma once
// Sounds made from a short text description, one setting per line:
//
//     # a comment
//     rate = 22050            samples per second (default 22050)
//     seconds = 0.5           length
//     tone = saw 110 0.4      a voice: sine, square, saw or triangle, its
//     tone = sine 220 0.2 440 frequency, amplitude and, optionally, the
//                             frequency it glides to by the end
//     noise = 0.1             white noise of that amplitude
//     attack = 0.01           fade in over that time
//     decay = 0.3             fade out exponentially with that time constant
//     release = 0.05          fade out linearly over the last of the sound
//     notes = 0.25 440 0 494  a melody: note length in seconds, then the
//                             frequencies of the notes (0 a rest); each note
//                             is played by every tone voice, whose own
//                             frequency becomes a multiple of the note
//     lowpass = 800           the whole mix through a low-pass filter with
//                             that cut-off (a roar from noise, a voice from
//                             a buzz)
//     tremolo = 5 0.6         the loudness swells at that rate by that depth
//                             (0..1): syllables, a crowd's waves of cheering
//
// A sound meant to loop keeps whole cycles of each tone in its length so
// that it joins up without a click.
#include <string>
#include <vector>

#include "base/types.h"

struct SynthVoice {
    std::string shape;  // sine, square, saw, triangle
    f32 frequency = 0, amplitude = 0, endFrequency = 0;
};

struct SynthDescription {
    u32 rate = 22050;
    f32 seconds = 1.0f;
    std::vector<SynthVoice> voices;
    f32 noise = 0, attack = 0, decay = 0, release = 0;
    f32 noteSeconds = 0;
    std::vector<f32> notes;
    f32 lowpass = 0;  // cut-off in hertz, 0: none
    f32 tremoloRate = 0, tremoloDepth = 0;
};

// False with a reason (and the line number) in error for a text that is
// not a description.
bool Synth_Parse(const std::string& text, SynthDescription* out, std::string* error);
// Mono 16-bit samples; the noise is the same on every run.
std::vector<i16> Synth_Render(const SynthDescription& description);
