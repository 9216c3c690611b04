/*
 * Plays small wave files made on the spot and checks the samples that come out. A test writes a
 * file, loads it, starts it and calls Run, which moves the virtual clock and returns interleaved
 * stereo: the left sample of frame n is at 2n, the right at 2n + 1. A 44,100 Hz file comes out
 * frame for frame, so positions in the mix can be worked out from the file. Sound_Update(nullptr)
 * serves as a count of the copies still playing. The two tests without the fixture start and shut
 * down the module themselves.
 */
#include "engine/platform/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>

#include "base/endian.h"
#include "engine/objects/framenode.h"
#include "engine/platform/streamsound.h"
#include "sound_fixture.h"

namespace {

// A level signal lets a test read the gain, or tell which file plays, from a single sample.
std::vector<i16> Constant(u32 frames, i16 value) { return std::vector<i16>(frames, value); }

// The peak of 12000 stays well inside the i16 range. At 22,050 Hz a 100 Hz tone has 220.5 samples
// to a period, so zero crossings need not fall on a sample.
std::vector<i16> Sine(u32 frames, f64 hertz, u32 rate = 44100) {
    std::vector<i16> samples(frames);
    for (u32 i = 0; i < frames; ++i) {
        samples[i] = static_cast<i16>(std::lround(12000.0 * std::sin(2.0 * std::numbers::pi * hertz * i / rate)));
    }
    return samples;
}

// Rising zero crossings of the left channel.
u32 Crossings(const std::vector<i16>& mix) {
    // Starts at the second frame because each step looks back one frame, two entries earlier. A
    // sample of exactly 0 counts as risen, so -5, 0, 5 is one crossing and not two.
    u32 count = 0;
    for (std::size_t i = 2; i < mix.size(); i += 2) count += mix[i - 2] < 0 && mix[i] >= 0;
    return count;
}

TEST(SoundTable, GainsAndPansMapThroughTheAttenuationTable) {
    // The table is built by Sound_Init; with no device the mapping still
    // needs it, so build it once through a start on the null output.
    setenv("ORX_AUDIO", "null", 1);
    Sound_Init();
    struct Case {
        f32 gain;
        i32 volume;
    };
    // The values fit a table index of 255 x (1 - gain), cut to a whole number. Gain 0.98 gives
    // 5.1, so entry 5: 10240 / 2^((1 - 5/256) x 8) - 40 = 4.58, cut to -4. Gain 0 gives entry 255
    // and -9980. Gains outside 0 to 1 are clamped first.
    const Case volumes[] = {{1.0f, 0}, {0.0f, -9980}, {2.0f, 0}, {-1.0f, -9980}, {0.996f, 0}, {0.99f, -1}, {0.98f, -4}};
    for (const Case& c : volumes) EXPECT_EQ(Sound_VolumeFromGain(c.gain), c.volume) << c.gain;
    // 0.5 uses entry 127: 10240 / 2^((1 - 127/256) x 8) - 40.
    EXPECT_EQ(Sound_VolumeFromGain(0.5f), -static_cast<i32>(10240.0 / std::pow(2.0, (1.0 - 127.0 / 256.0) * 8.0) - 40.0));
    // Pan goes through the same table, with the sign choosing the side; a full pan reaches its
    // last entry, 9980.
    EXPECT_EQ(Sound_PanFromValue(0.0f), 0);
    EXPECT_EQ(Sound_PanFromValue(1.0f), 9980);
    EXPECT_EQ(Sound_PanFromValue(-1.0f), -9980);
    Sound_Shutdown();
}

using Sounds = SoundTest;

TEST_F(Sounds, LoadedSoundsAreSharedByPathAndFlags) {
    WriteWave("Data/Sounds/Beep.wav", Constant(4410, 1000));
    WriteWave("Streams/Beep.wav", Constant(4410, 1000));
    // A whole load looks below Data, while the streamed load further down takes its path from the
    // game folder itself.
    Sound* a = Sound_Load("Sounds\\Beep.wav", 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Sound_Load("sounds\\BEEP.wav", 0), a);
    Sound* streamed = Sound_Load("Streams\\Beep.wav", SOUND_LOAD_STREAMED);
    ASSERT_NE(streamed, nullptr);
    EXPECT_NE(streamed, a);
    EXPECT_EQ(Sound_Load("Sounds\\Missing.wav", 0), nullptr);
    // One release for each load: the same sound was handed out twice, so it takes two.
    Sound_Release(a);
    Sound_Release(a);
    Sound_Release(streamed);
}

TEST_F(Sounds, ADwfFileIsPreferred) {
    WriteWave("Data/Sounds/Tone.wav", Constant(4410, 1000));
    WriteWave("Data/Sounds/Tone.dwf", Constant(4410, -2000));
    // The .wav name is asked for, and the two files differ in sign, so the sample read below tells
    // which one was opened.
    Sound* sound = Sound_Load("Sounds\\Tone.wav", 0);
    ASSERT_NE(sound, nullptr);
    Sound_Play(sound, nullptr);
    // One 20 ms step makes 882 frames; entry 100 is the left sample of frame 50, well inside the
    // 100 ms sound.
    const std::vector<i16> mix = Run(20);
    EXPECT_EQ(mix[100], -2000);
    Sound_Release(sound);
}

// Every load, a shared one too, is one trace line naming the file chosen.
TEST_F(Sounds, EachLoadIsTraced) {
    WriteWave("Data/Sounds/Tone.wav", Constant(100, 1));
    WriteWave("Data/Sounds/Tone.dwf", Constant(100, 1));
    // Tracing is switched on only around the two loads, so the captured text can be compared
    // whole.
    setenv("ORX_TRACE", "1", 1);
    testing::internal::CaptureStderr();
    Sound* sound = Sound_Load("Sounds\\Tone.wav", 0);
    Sound_Load("Sounds\\Tone.wav", 0);
    const std::string said = testing::internal::GetCapturedStderr();
    unsetenv("ORX_TRACE");
    EXPECT_EQ(said, "Sound_Load - Sounds\\Tone.dwf\nSound_Load - Sounds\\Tone.dwf\n");
    Sound_Release(sound);
    Sound_Release(sound);
}

TEST_F(Sounds, AOneShotCopyPlaysOnceAndIsReleased) {
    WriteWave("Data/Sounds/Beep.wav", Constant(2205, 3000));  // 50 ms
    Sound* sound = Sound_Load("Sounds\\Beep.wav", 0);
    ASSERT_NE(sound, nullptr);
    Sound_SetVolume(sound, 1.0f);
    ASSERT_EQ(Sound_Play(sound, nullptr), 1u);
    const std::vector<i16> mix = Run(100);
    // Frame 1000 is at about 23 ms, inside the 2205 frames of the sound; frame 3000, at 68 ms, is
    // past them.
    EXPECT_EQ(mix[2 * 1000], 3000);
    EXPECT_EQ(mix[2 * 1000 + 1], 3000);
    EXPECT_EQ(mix[2 * 3000], 0);  // after 50 ms: silence
    // The updates inside Run have already dropped the finished copy. The loaded sound is not
    // counted and still needs its own release.
    EXPECT_EQ(Sound_Update(nullptr), 0u);
    Sound_Release(sound);
}

TEST_F(Sounds, ALoopedEngineSoundFollowsItsFrequency) {
    // One second holds exactly 100 periods, so the loop joins without a jump that could add or
    // lose a crossing.
    WriteWave("Data/Sounds/Engine.wav", Sine(22050, 100.0, 22050), 22050);  // one second of 100 Hz
    Sound* engine = Sound_Load("Sounds\\Engine.wav", 0);
    ASSERT_NE(engine, nullptr);
    Sound* loop = Sound_PlayLooped(engine, nullptr);
    ASSERT_NE(loop, nullptr);
    // The first rise starts from 0 with no negative sample before it, so the count can be one
    // short.
    EXPECT_NEAR(Crossings(Run(1000)), 100u, 1u);
    // The frequency is the rate at which samples are consumed: 44,100 a second from a 22,050 Hz
    // file is twice the speed, hence 200 Hz.
    Sound_SetFrequency(loop, 44100);  // the revs double
    EXPECT_NEAR(Crossings(Run(1000)), 200u, 1u);
    EXPECT_EQ(Sound_Update(nullptr), 1u);
    Sound_Release(loop);
    Sound_Release(engine);
}

TEST_F(Sounds, APositionalSoundFollowsItsListener) {
    WriteWave("Data/Sounds/Horn.wav", Constant(44100, 8000));
    Sound* horn = Sound_Load("Sounds\\Horn.wav", 0);
    FrameNode_Init();
    FrameNode* root = FrameNode_Create(nullptr);
    FrameNode* listener = FrameNode_Create(root);
    FrameNode* emitter = FrameNode_Create(root);
    Sound_SetListener(listener);
    const Vector3d ahead{0, 0, 10};
    FrameNode_SetPosition(emitter, &ahead);
    Sound* copy = Sound_PlayLooped(horn, emitter);
    ASSERT_NE(copy, nullptr);
    // Run makes the mix of a step before it updates the sounds, so a new position is heard from
    // the second step on. 40 ms is two steps, and the last frame, read below, belongs to the
    // second.
    std::vector<i16> mix = Run(40);
    // 10 ahead: d = 10 x (3 - 1) = 20, gain 30 / 20 limited to 1, no pan.
    EXPECT_EQ(mix[mix.size() - 2], 8000);
    EXPECT_EQ(mix[mix.size() - 1], 8000);

    // 60 to the right: pan 1.5 beyond 0.75 doubles the distance: gain
    // 30 / 120, and the left channel is attenuated by the full pan.
    const Vector3d right{60, 0, 0};
    FrameNode_SetPosition(emitter, &right);
    mix = Run(40);
    LONG volume = 0, pan = 0;
    copy->buffer->GetVolume(&volume);
    copy->buffer->GetPan(&pan);
    EXPECT_EQ(volume, Sound_VolumeFromGain(0.25f));
    EXPECT_EQ(pan, 9980);
    // Gain 0.25 is volume -2465, or 24.65 dB down, which turns 8000 into about 468 on the right.
    // The left loses a further 99.8 dB and is as good as silent.
    EXPECT_LT(std::abs(mix[mix.size() - 2]), 10);
    EXPECT_GT(mix[mix.size() - 1], 100);

    // A second listener right beside the emitter: no pan, its distance rules.
    FrameNode* second = FrameNode_Create(root);
    // Five units behind the emitter, which is thus straight ahead: by the rule above d = 5 x 2 =
    // 10, and 30 / 10 is limited to 1, so the volume is 0.
    const Vector3d near{60, 0, -5};
    FrameNode_SetPosition(second, &near);
    Sound_SetListenerFrame(second, 1);
    // One step is enough here, because the buffer's settings are read and not the mix.
    Run(20);
    copy->buffer->GetPan(&pan);
    copy->buffer->GetVolume(&volume);
    EXPECT_EQ(pan, 0);
    EXPECT_EQ(volume, 0);
    // Both listener slots are emptied before the frame nodes are shut down, so that no later
    // update works from these nodes.
    Sound_SetListenerFrame(nullptr, 0);
    Sound_SetListenerFrame(nullptr, 1);
    Sound_Release(copy);
    Sound_Release(horn);
    FrameNode_Shutdown();
}

// A looping stream much shorter than half its buffer is refilled across the
// buffer's halves and its end: the mix is the file repeated, sample for
// sample.
TEST_F(Sounds, ALoopingStreamPlaysOnWithoutAGap) {
    std::vector<i16> tune(30000);
    // A ramp from -1000 to 999, repeated. The subtraction wraps in u32 for the first half of each
    // ramp, and the cast to i16 brings the negative value back: i = 0 gives -1000.
    for (u32 i = 0; i < tune.size(); ++i) tune[i] = static_cast<i16>(i % 2000 - 1000);
    WriteWave("Streams/Tune.wav", tune);
    Sound* music = StreamSound_Load("Tune", 1);
    ASSERT_NE(music, nullptr);
    StreamSound_Play(music);
    // 12 seconds are 529,200 frames, or more than 17 passes through the 30,000 frames of the file.
    const std::vector<i16> mix = Run(12000, 100);
    // Without this check an empty or short mix would pass the comparison below, which runs only
    // over the frames it was given.
    ASSERT_GT(mix.size(), 2u * 44100 * 11);
    u32 wrong = 0;
    for (std::size_t frame = 0; frame < mix.size() / 2; ++frame) wrong += mix[2 * frame] != tune[frame % tune.size()];
    EXPECT_EQ(wrong, 0u);
    StreamSound_Release(music);
}

TEST_F(Sounds, AStreamWithoutLoopingStopsAtItsEnd) {
    WriteWave("Streams/Once.wav", Constant(44100 * 5, 700));  // longer than half the buffer
    Sound* once = StreamSound_Load("Once", 0);
    ASSERT_NE(once, nullptr);
    StreamSound_Play(once);
    const std::vector<i16> mix = Run(7000, 100);
    // The file ends at frame 220,500. Ten frames earlier it is still heard; frame 264,600, a
    // second or so later, must be silent and not a repeat of old buffer contents.
    EXPECT_EQ(mix[2 * (44100 * 5 - 10)], 700);
    EXPECT_EQ(mix[2 * (44100 * 6)], 0);
    DWORD status = 0;
    once->buffer->GetStatus(&status);
    // Status 0 means neither playing nor looping: the buffer itself was stopped, and is not just
    // running on through silence.
    EXPECT_EQ(status, 0u);
    StreamSound_Release(once);
}

TEST_F(Sounds, StreamsAreFoundInTheParentsFolderToo) {
    std::filesystem::create_directories("game");
    WriteWave("Streams/Far.wav", Constant(4410, 1));
    // From inside game the file lies at ../Streams/Far.wav, so only a search of the parent folder
    // can find it.
    std::filesystem::current_path("game");
    Sound* far = StreamSound_Load("Far", 0);
    EXPECT_NE(far, nullptr);
    EXPECT_EQ(StreamSound_Load("Nowhere", 0), nullptr);
    StreamSound_Release(far);
    // Goes back to the folder SetUp entered before TearDown leaves it.
    std::filesystem::current_path("..");
}

TEST_F(Sounds, PausedSoundsKeepTheirPlace) {
    WriteWave("Data/Sounds/Long.wav", Constant(44100, 500));
    Sound* sound = Sound_Load("Sounds\\Long.wav", 0);
    Sound* copy = Sound_PlayLooped(sound, nullptr);
    Sound_PauseAll(1);
    std::vector<i16> mix = Run(40);
    EXPECT_EQ(mix[mix.size() - 1], 0);
    // Called while everything is paused: the loop must survive this and still start again when the
    // pause ends.
    Sound_StopAll(nullptr, nullptr);  // a looping copy is left alone
    Sound_PauseAll(0);
    mix = Run(40);
    EXPECT_EQ(mix[mix.size() - 1], 500);
    Sound_Release(copy);
    Sound_Release(sound);
}

// Damaged and unplayable wave files are refused; nothing is cached.
TEST_F(Sounds, RefusesDamagedWaveFiles) {
    const std::string good = WaveFile_Bytes(Constant(100, 5), 22050, 1);
    // Returns a copy of the good file with one little-endian header field overwritten, 4 bytes
    // wide unless 2 is given.
    const auto patched = [&](std::size_t offset, u32 value, u32 width = 4) {
        std::string bytes = good;
        if (width == 4) LE_WriteU32(bytes.data() + offset, value);
        else LE_WriteU16(bytes.data() + offset, static_cast<u16>(value));
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Offsets in the 44-byte header: 16 format chunk size, 20 coding, 22 channels, 28 byte rate,
    // 32 block size, 40 data size. The data chunk starts at 36, so cutting there leaves a complete
    // format chunk with nothing after it.
    const Case cases[] = {
        {"empty", ""},
        {"cut header", good.substr(0, 10)},
        {"not RIFF", "RIFX" + good.substr(4)},
        {"not WAVE", good.substr(0, 8) + "WAVX" + good.substr(12)},
        {"format chunk too short", patched(16, 12)},
        {"no data chunk", good.substr(0, 36)},
        {"zero block size", patched(32, 0, 2)},
        {"zero byte rate", patched(28, 0)},
        {"not PCM", patched(20, 2, 2)},
        {"three channels", patched(22, 3, 2)},
        {"empty data", patched(40, 0)},
    };
    for (const Case& c : cases) {
        WriteFile("Data/Sounds/Bad.wav", c.bytes);
        // The refusal names the file in one line on the log.
        testing::internal::CaptureStderr();
        EXPECT_EQ(Sound_Load("Sounds\\Bad.wav", 0), nullptr) << c.what;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.what << log;
        EXPECT_NE(log.find("sound: \"") , std::string::npos) << log;
        EXPECT_NE(log.find("Bad.wav\" is damaged or not a wave file the game plays; it stays silent"), std::string::npos)
            << log;
        // Made after the capture has ended, so a line logged by the streamed load does not disturb
        // the count of one.
        EXPECT_EQ(Sound_Load("Data\\Sounds\\Bad.wav", SOUND_LOAD_STREAMED), nullptr) << c.what;
    }
    // A data chunk longer than the file plays what the file holds.
    WriteFile("Data/Sounds/Long.wav", patched(40, 1000000));
    // The header claims 1,000,000 bytes of sound where the file has 200.
    Sound* sound = Sound_Load("Sounds\\Long.wav", 0);
    ASSERT_NE(sound, nullptr);
    WAVEFORMATEX format{};
    sound->buffer->GetFormat(&format, sizeof format, nullptr);
    EXPECT_EQ(format.nSamplesPerSec, 22050u);
    Sound_Release(sound);
}

// A file cut short, as a copy stopped part way leaves it, is named in one
// line on the log and plays the sound it holds, loaded whole or streamed.
TEST_F(Sounds, AFileCutShortIsNamedAndPlaysWhatItHolds) {
    const std::string whole = WaveFile_Bytes(Constant(8820, 1000), 44100, 1);
    const std::string cut = whole.substr(0, whole.size() / 2);
    WriteFile("Data/Sounds/Cut.wav", cut);
    WriteFile("Streams/Cut.wav", cut);
    // The whole file is 44 + 17640 = 17684 bytes and half of it 8842, which leaves 8798 bytes of
    // sound, or 4399 frames.
    const u32 heldFrames = static_cast<u32>(cut.size() - 44) / 2;  // after the 44-byte header
    struct Case {
        const char* what;
        std::function<Sound*()> load;
        std::function<void(Sound*)> play, release;
    };
    const Case cases[] = {
        {"whole", [] { return Sound_Load("Sounds\\Cut.wav", 0); }, [](Sound* s) { Sound_Play(s, nullptr); },
         Sound_Release},
        {"streamed", [] { return StreamSound_Load("Cut", 0); }, StreamSound_Play, StreamSound_Release},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        Sound* sound = c.load();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("sound: \""), std::string::npos) << log;
        EXPECT_NE(log.find("Cut.wav\" is cut short (it holds " + std::to_string(2 * heldFrames) +
                           " of its 17640 bytes of sound); what it holds plays"),
                  std::string::npos)
            << log;
        ASSERT_NE(sound, nullptr);
        c.play(sound);
        // 400 ms runs past both the 100 ms held and the 200 ms the header promises, so sound after
        // the cut would be caught.
        const std::vector<i16> mix = Run(400);
        u32 played = 0, other = 0;
        // Silence falls to the second counter but adds 0, so other counts only samples that are
        // neither 0 nor 1000.
        for (std::size_t i = 0; i < mix.size(); i += 2) (mix[i] == 1000 ? played : other) += mix[i] != 0;
        EXPECT_EQ(played, heldFrames);
        EXPECT_EQ(other, 0u);
        EXPECT_EQ(mix[2 * (heldFrames - 1)], 1000);
        c.release(sound);
    }
}

// A mono 16-bit wave file with the extensible format tag: its 40-byte format
// chunk ends in the valid bits, the channel mask and the sub-format GUID,
// whose first word is the coding (1 PCM, 3 floating point).
std::string ExtensibleWave(const std::vector<i16>& samples, u16 coding, u16 validBits) {
    std::string format(40, '\0');
    // The GUID after its first word: 0000-0000-0010-8000-00AA00389B71.
    const u8 tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    LE_WriteU16(format.data(), WAVE_FORMAT_EXTENSIBLE);
    LE_WriteU16(format.data() + 2, 1);
    LE_WriteU32(format.data() + 4, 22050);
    LE_WriteU32(format.data() + 8, 44100);
    LE_WriteU16(format.data() + 12, 2);
    LE_WriteU16(format.data() + 14, 16);
    // The size of what follows this field: 40 - 18 = 22 bytes.
    LE_WriteU16(format.data() + 16, 22);
    LE_WriteU16(format.data() + 18, validBits);
    LE_WriteU32(format.data() + 20, 4);  // front centre
    LE_WriteU16(format.data() + 24, coding);
    std::copy_n(tail, sizeof tail, format.begin() + 26);
    std::string data(samples.size() * 2, '\0');
    for (std::size_t i = 0; i < samples.size(); ++i) LE_WriteU16(data.data() + 2 * i, static_cast<u16>(samples[i]));
    // The chunk sizes are filled in last, once the length is known. The format chunk's size is at
    // 16, its 40 bytes at 20, the data tag at 60, its size at 64 and the samples from 68.
    std::string bytes = "RIFF0000WAVEfmt ";
    bytes += std::string(4, '\0') + format + "data" + std::string(4, '\0') + data;
    LE_WriteU32(bytes.data() + 4, static_cast<u32>(bytes.size() - 8));
    LE_WriteU32(bytes.data() + 16, 40);
    LE_WriteU32(bytes.data() + 64, static_cast<u32>(data.size()));
    return bytes;
}

// Extensible-format files play when they hold 16-bit PCM, loaded whole or
// streamed; other codings, or samples that fill only part of their 16 bits,
// are refused.
TEST_F(Sounds, PlaysExtensibleFormatPcm) {
    WriteFile("Data/Sounds/Ext.wav", ExtensibleWave(Constant(2205, 1500), 1, 16));
    Sound* sound = Sound_Load("Sounds\\Ext.wav", 0);
    ASSERT_NE(sound, nullptr);
    WAVEFORMATEX format{};
    sound->buffer->GetFormat(&format, sizeof format, nullptr);
    // The buffer reports plain PCM: the extensible tag does not get as far as the output.
    EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format.nSamplesPerSec, 22050u);
    ASSERT_EQ(Sound_Play(sound, nullptr), 1u);
    // Output frame 500 is source frame 250, as the file has half the output rate.
    EXPECT_EQ(Run(40)[2 * 500], 1500);
    Sound* streamed = Sound_Load("Data\\Sounds\\Ext.wav", SOUND_LOAD_STREAMED);
    EXPECT_NE(streamed, nullptr);
    Sound_Release(streamed);
    Sound_Release(sound);

    // Each case differs from the accepted file in one field only, so the refusal can be put down
    // to that field.
    const struct {
        const char* what;
        u16 coding, validBits;
    } refused[] = {{"floating point", 3, 16}, {"12 valid bits", 1, 12}};
    for (const auto& c : refused) {
        WriteFile("Data/Sounds/Other.wav", ExtensibleWave(Constant(100, 5), c.coding, c.validBits));
        EXPECT_EQ(Sound_Load("Sounds\\Other.wav", 0), nullptr) << c.what;
    }
}

TEST(SoundWithoutDevice, EveryCallIsANoOp) {
    // With no output the module still starts, and its calls must return zero or null, even for
    // null sounds, so that callers need no check of their own.
    setenv("ORX_AUDIO", "none", 1);
    Sound_Init();
    EXPECT_EQ(Sound_IsAvailable(), 0u);
    EXPECT_EQ(Sound_Load("Sounds\\Beep.wav", 0), nullptr);
    EXPECT_EQ(Sound_Play(nullptr, nullptr), 0u);
    EXPECT_EQ(Sound_PlayLooped(nullptr, nullptr), nullptr);
    EXPECT_EQ(StreamSound_Load("Track1", 1), nullptr);
    Sound_SetMasterVolume(0.5f);
    Sound_PauseAll(1);
    Sound_StopAll(nullptr, nullptr);
    const f32 dt = 0.1f;
    EXPECT_EQ(Sound_Update(&dt), 0u);
    Sound_Shutdown();
    // The environment outlasts the test, so the null output is put back for tests that run later
    // in the same process.
    setenv("ORX_AUDIO", "null", 1);
}

}  // namespace
