#include "tools/soundmake/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

SynthDescription Parse(const std::string& text) {
    SynthDescription description;
    std::string error;
    EXPECT_TRUE(Synth_Parse(text, &description, &error)) << error;
    return description;
}

TEST(Synth, ReadsEverySetting) {
    const SynthDescription d = Parse(
        "# comment\n"
        "rate = 11025\n"
        "seconds = 0.5\n"
        "tone = saw 110 0.4 220   # glides\n"
        "tone = sine 55 0.2\n"
        "noise = 0.1\n"
        "attack = 0.01\n"
        "decay = 0.2\n"
        "release = 0.05\n"
        "notes = 0.25 440 0\n");
    EXPECT_EQ(d.rate, 11025u);
    EXPECT_EQ(d.seconds, 0.5f);
    ASSERT_EQ(d.voices.size(), 2u);
    EXPECT_EQ(d.voices[0].endFrequency, 220.0f);
    EXPECT_EQ(d.voices[1].endFrequency, 55.0f);
    EXPECT_EQ(d.notes, (std::vector<f32>{440.0f, 0.0f}));
}

TEST(Synth, RefusesWhatItCannotRead) {
    const char* cases[] = {
        "tone = sine 440\n",          // no amplitude
        "tone = pulse 440 0.5\n",     // unknown shape
        "tone = sine -1 0.5\n",
        "rate = 100\ntone = sine 440 0.5\n",
        "seconds = 0\ntone = sine 440 0.5\n",
        "volume = 3\ntone = sine 440 0.5\n",  // unknown key
        "tone sine 440 0.5\n",        // no '='
        "notes = 0.25\ntone = sine 440 0.5\n",
        "seconds = 1\n",              // nothing to hear
        "noise = 0.5\nlowpass = 0\n",
        "noise = 0.5\ntremolo = 5 1.5\n",   // deeper than silence
    };
    for (const char* text : cases) {
        SynthDescription d;
        std::string error;
        EXPECT_FALSE(Synth_Parse(text, &d, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// Whole cycles in the length join up: the sample after the last is the
// first again, so a looped sound has no click.
TEST(Synth, ALoopOfWholeCyclesJoinsUp) {
    const std::vector<i16> samples = Synth_Render(Parse("seconds = 1\ntone = sine 100 0.5\n"));
    ASSERT_EQ(samples.size(), 22050u);
    const f64 step = 2.0 * 3.14159265358979 * 100.0 / 22050.0;
    EXPECT_LT(std::abs(samples.back() - samples.front()), 16384.0 * step * 1.1);
    EXPECT_EQ(samples, Synth_Render(Parse("seconds = 1\ntone = sine 100 0.5\n")));
}

TEST(Synth, EnvelopesShapeTheSound) {
    const std::vector<i16> decayed = Synth_Render(Parse("seconds = 1\ntone = square 50 0.5\ndecay = 0.1\n"));
    EXPECT_GT(std::abs(decayed[100]), 10000);
    EXPECT_LT(std::abs(decayed[22000]), 10);
    const std::vector<i16> rest = Synth_Render(Parse("seconds = 0.5\nnotes = 0.25 0 440\ntone = square 440 0.5\n"));
    EXPECT_EQ(rest[1000], 0);  // the first note is a rest
    EXPECT_NE(rest[6000], 0);
}

// The low-pass keeps a low tone and takes most of a high one; the tremolo
// starts full and silences the sound halfway through each swell.
TEST(Synth, LowPassAndTremolo) {
    const auto peak = [](const std::vector<i16>& samples) {
        i32 most = 0;
        for (size_t i = samples.size() / 2; i < samples.size(); ++i) most = std::max(most, std::abs(samples[i]));
        return most;
    };
    const i32 low = peak(Synth_Render(Parse("seconds = 0.2\ntone = sine 100 0.5\nlowpass = 1000\n")));
    const i32 high = peak(Synth_Render(Parse("seconds = 0.2\ntone = sine 8000 0.5\nlowpass = 1000\n")));
    EXPECT_GT(low, 16000);
    EXPECT_LT(high, 4000);
    const std::vector<i16> swell = Synth_Render(Parse("rate = 8000\nseconds = 1\ntone = square 200 0.5\ntremolo = 2 1\n"));
    EXPECT_GT(std::abs(swell[1]), 16000);  // full at the start
    EXPECT_EQ(swell[2000], 0);             // silent a quarter of a second later
    EXPECT_GT(std::abs(swell[4001]), 16000);
}

}  // namespace
