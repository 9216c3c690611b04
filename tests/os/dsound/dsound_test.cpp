/*
 * Plays small 16-bit PCM buffers through the DirectSound interfaces and compares the mix,
 * positions and status with values worked out from the sample counts. A test fills a buffer, plays
 * it, moves the virtual clock by hand and has DSound_Pump mix the time that passed; the captured
 * stereo mix is then read back. ORX_AUDIO must be set before DirectSoundCreate, which chooses the
 * output by it. The clock and the mix levels are shared by the whole process, so tests set or
 * clear them before they rely on them.
 */
#include "os/dsound/dsound.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "os/win32/clock.h"

namespace {

// The null output on the virtual clock: time moves only when a test says.
class DSound : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ORX_AUDIO", "null", 1);
        Os_ClockSetFixedStep(1.0 / 60.0);
        ASSERT_EQ(DirectSoundCreate(nullptr, &ds_, nullptr), DS_OK);
        DSound_CaptureMix(true);
    }
    void TearDown() override {
        DSound_CaptureMix(false);
        // The pointer is null when SetUp could not open the device, or when a test has released it
        // itself.
        if (ds_) ds_->Release();
        Os_ClockReadEnvironment();
    }

    // A 16-bit buffer of the given frames (mono or stereo) and rate.
    IDirectSoundBuffer* Buffer(const std::vector<i16>& samples, WORD channels, DWORD rate,
                               DWORD flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY) {
        return BufferOn(ds_, samples, channels, rate, flags);
    }
    // Makes a buffer on any device and fills it through Lock, as a game would. The caller owns the
    // result and must release it; it is null if the device made none.
    static IDirectSoundBuffer* BufferOn(IDirectSound* device, const std::vector<i16>& samples, WORD channels,
                                        DWORD rate, DWORD flags = DSBCAPS_CTRLVOLUME) {
        // Both sizes follow from two bytes a sample: mono at 44,100 Hz has 88,200 bytes a second
        // and blocks of 2, stereo 176,400 and blocks of 4.
        WAVEFORMATEX format{WAVE_FORMAT_PCM, channels, rate, rate * 2u * channels, static_cast<WORD>(2 * channels),
                            16, 0};
        DSBUFFERDESC description{sizeof(DSBUFFERDESC), flags, static_cast<DWORD>(samples.size() * 2), 0, &format};
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(device->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
        if (!buffer) return nullptr;
        void *first, *second;
        DWORD firstBytes, secondBytes;
        EXPECT_EQ(buffer->Lock(0, description.dwBufferBytes, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
        // A lock of the whole buffer from offset 0 does not wrap, so the first part holds
        // everything and the second needs no copy.
        std::memcpy(first, samples.data(), firstBytes);
        buffer->Unlock(first, firstBytes, second, secondBytes);
        return buffer;
    }
    // Lets milliseconds pass and returns the stereo frames mixed meanwhile.
    static std::vector<i16> Pass(u32 milliseconds) {
        // Moving the clock mixes nothing by itself; the pump below turns the time passed into
        // sound. The u64 keeps the product from overflowing 32 bits, which it would from 4,295 ms
        // on.
        Os_ClockAdvanceSleep(u64{milliseconds} * 1000000);
        DSound_Pump();
        std::vector<i16> mix(DSOUND_OUTPUT_RATE * 4);
        // The call counts in frames and the vector in samples: 10 ms at 44,100 Hz are 441 frames,
        // so 882 values remain, left and right in turn.
        mix.resize(DSound_TakeCapturedMix(mix.data(), mix.size() / 2) * 2);
        return mix;
    }
    static DWORD Status(IDirectSoundBuffer* buffer) {
        DWORD status = 0;
        buffer->GetStatus(&status);
        return status;
    }

    IDirectSound* ds_ = nullptr;
};

TEST_F(DSound, VolumeAndPanScaleTheChannels) {
    IDirectSoundBuffer* buffer = Buffer(std::vector<i16>(44100, 16384), 1, 44100);
    ASSERT_NE(buffer, nullptr);
    // Pan turns down one side and leaves the other: 10000 silences the left, -602 halves the
    // right. A volume of -10000 silences both.
    struct Case {
        LONG volume, pan;
        int left, right;
    };
    // -602 hundredths of a decibel halve the amplitude.
    const Case cases[] = {{0, 0, 16384, 16384},     {-602, 0, 8194, 8194}, {0, 10000, 0, 16384},
                          {0, -602, 16384, 8194},    {-10000, 0, 0, 0}};
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    for (const Case& c : cases) {
        buffer->SetVolume(c.volume);
        buffer->SetPan(c.pan);
        const std::vector<i16> mix = Pass(10);
        ASSERT_GE(mix.size(), 2u);
        // The last two values are the left and right samples of the last frame; the size check
        // above keeps both indices in range.
        EXPECT_NEAR(mix[mix.size() - 2], c.left, 2) << c.volume << " " << c.pan;
        EXPECT_NEAR(mix[mix.size() - 1], c.right, 2) << c.volume << " " << c.pan;
    }
    buffer->Release();
}

TEST_F(DSound, ABufferWithoutLoopingStopsAtItsEnd) {
    IDirectSoundBuffer* once = Buffer(std::vector<i16>(441, 1000), 1, 44100);    // 10 ms
    IDirectSoundBuffer* looped = Buffer(std::vector<i16>(441, 1000), 1, 44100);
    once->Play(0, 0, 0);
    looped->Play(0, 0, DSBPLAY_LOOPING);
    // Two and a half lengths of the buffers: the first has ended, the looping one is in its third
    // pass.
    Pass(25);
    EXPECT_EQ(Status(once), 0u);
    EXPECT_EQ(Status(looped), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    DWORD play = 0;
    // Positions are in bytes, so the expected frame count is doubled for 16-bit mono.
    looped->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 220u * 2);  // 25 ms is 1102 frames: 220 into the third pass
    once->Release();
    looped->Release();
}

TEST_F(DSound, StopKeepsThePositionAndPlayResumes) {
    IDirectSoundBuffer* buffer = Buffer(std::vector<i16>(44100, 0), 1, 44100);
    buffer->Play(0, 0, 0);
    Pass(100);
    buffer->Stop();
    DWORD before = 0, after = 0, write = 0;
    buffer->GetCurrentPosition(&before, nullptr);
    // The clock moves on while the buffer is stopped; its position must not.
    Pass(100);
    buffer->GetCurrentPosition(&after, nullptr);
    // 100 ms at 44,100 Hz are 4,410 frames of two bytes.
    EXPECT_EQ(before, 4410u * 2);
    EXPECT_EQ(after, before);
    buffer->Play(0, 0, 0);
    Pass(50);
    buffer->GetCurrentPosition(&after, &write);
    // 4,410 frames before the stop and 2,205 in the 50 ms since make 6,615: Play went on from the
    // kept position and did not start over.
    EXPECT_EQ(after, 6615u * 2);
    EXPECT_EQ(write, after + 661u * 2);  // 15 ms ahead
    buffer->Release();
}

TEST_F(DSound, FrequencyResamples) {
    // A 22,050 Hz buffer of 0.1 s plays for 0.1 s at its own rate, and for
    // 0.05 s at twice the rate.
    IDirectSoundBuffer* buffer = Buffer(std::vector<i16>(2205, 500), 1, 22050);
    buffer->Play(0, 0, 0);
    Pass(90);
    EXPECT_EQ(Status(buffer), DSBSTATUS_PLAYING);
    // 110 ms in all, past the buffer's 100 ms.
    Pass(20);
    EXPECT_EQ(Status(buffer), 0u);
    buffer->SetFrequency(44100);
    // Goes back to the start, so that the second playing covers the whole buffer: 2,205 frames at
    // 44,100 Hz last 50 ms, less than the 60 ms allowed.
    buffer->SetCurrentPosition(0);
    buffer->Play(0, 0, 0);
    Pass(60);
    EXPECT_EQ(Status(buffer), 0u);
    // DirectSound's lowest frequency is 100 Hz.
    EXPECT_EQ(buffer->SetFrequency(10), DSERR_INVALIDPARAM);
    buffer->Release();
}

TEST_F(DSound, DuplicatesShareSamplesButNotState) {
    IDirectSoundBuffer* original = Buffer(std::vector<i16>(4410, 0), 1, 44100);
    original->SetVolume(-602);
    IDirectSoundBuffer* copy = nullptr;
    ASSERT_EQ(ds_->DuplicateSoundBuffer(original, &copy), DS_OK);
    LONG volume = 0;
    copy->GetVolume(&volume);
    // The copy starts with the original's volume; from then on each has its own.
    EXPECT_EQ(volume, -602);
    copy->SetVolume(0);
    original->GetVolume(&volume);
    EXPECT_EQ(volume, -602);

    // Samples written through the original play from the copy.
    void *first, *second;
    DWORD firstBytes, secondBytes;
    original->Lock(0, 8820, &first, &firstBytes, &second, &secondBytes, 0);
    // Written after the copy was made, so hearing 3000 from the copy proves that the samples are
    // shared and were not duplicated.
    for (DWORD i = 0; i < firstBytes / 2; ++i) static_cast<i16*>(first)[i] = 3000;
    original->Unlock(first, firstBytes, second, secondBytes);
    copy->Play(0, 0, 0);
    const std::vector<i16> mix = Pass(20);
    // Index 200 is the left sample of frame 100, well inside the 882 frames of 20 ms.
    EXPECT_NEAR(mix[200], 3000, 1);
    EXPECT_EQ(Status(original), 0u);
    copy->Release();
    original->Release();
}

TEST_F(DSound, LockWrapsAroundTheEnd) {
    IDirectSoundBuffer* buffer = Buffer(std::vector<i16>(100, 0), 1, 44100);
    void *first, *second;
    DWORD firstBytes, secondBytes;
    // The buffer has 200 bytes. 100 bytes from offset 150 reach the end after 50, and the other 50
    // come from the start as the second part.
    ASSERT_EQ(buffer->Lock(150, 100, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    EXPECT_EQ(firstBytes, 50u);
    EXPECT_EQ(secondBytes, 50u);
    EXPECT_NE(second, nullptr);
    // Offset 200 is one past the last byte, and below, 201 bytes are one more than the buffer
    // holds.
    EXPECT_EQ(buffer->Lock(200, 10, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 201, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
    buffer->Release();
}

TEST_F(DSound, RefusesFormatsItCannotPlay) {
    struct Case {
        // In order: format tag, channels, rate, bytes a second, block size, bits a sample, extra
        // bytes.
        WAVEFORMATEX format;
        DWORD bytes;
    };
    const Case cases[] = {
        {{2, 1, 44100, 88200, 2, 16, 0}, 100},       // not PCM
        {{1, 3, 44100, 264600, 6, 16, 0}, 600},      // three channels
        {{1, 1, 44100, 132300, 3, 24, 0}, 300},      // 24 bits
        {{1, 1, 0, 0, 2, 16, 0}, 100},               // no rate
        {{1, 2, 44100, 176400, 2, 16, 0}, 100},      // wrong block size
        {{1, 1, 44100, 88200, 2, 16, 0}, 101},       // size not whole frames
        {{1, 1, 44100, 88200, 2, 16, 0}, 0},         // empty
    };
    for (const Case& c : cases) {
        WAVEFORMATEX format = c.format;
        DSBUFFERDESC description{sizeof(DSBUFFERDESC), DSBCAPS_STATIC, c.bytes, 0, &format};
        // Starts as a pointer that is not null, so the check below shows that the failing call
        // itself cleared it.
        IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(1);
        EXPECT_NE(ds_->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
        EXPECT_EQ(buffer, nullptr);
    }
}

TEST_F(DSound, ThePrimaryBufferScalesTheMixAndOffersAListener) {
    // A primary buffer is described without size or format; its format is set by SetFormat
    // afterwards.
    DSBUFFERDESC description{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRL3D, 0, 0,
                             nullptr};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(ds_->CreateSoundBuffer(&description, &primary, nullptr), DS_OK);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    EXPECT_EQ(primary->SetFormat(&format), DS_OK);
    IDirectSound3DListener* listener = nullptr;
    ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener)), DS_OK);
    DS3DLISTENER parameters{};
    EXPECT_EQ(listener->GetAllParameters(&parameters), DS_OK);
    // The listener faces along positive z by default.
    EXPECT_EQ(parameters.vOrientFront.z, 1.0f);
    listener->Release();

    IDirectSoundBuffer* buffer = Buffer(std::vector<i16>(4410, 16384), 1, 44100);
    primary->SetVolume(-602);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    const std::vector<i16> mix = Pass(10);
    // The buffer plays at full volume, so the halving from 16384 is the primary's alone.
    EXPECT_NEAR(mix[100], 8194, 2);
    primary->SetVolume(0);
    buffer->Release();
    primary->Release();
}

// A movie opens its own device while the game's is open: both are heard,
// each device's primary volume scales only its own buffers, and the output
// stays open until the last device goes.
TEST_F(DSound, TwoDevicesPlaySideBySide) {
    IDirectSound* movie = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &movie, nullptr), DS_OK);
    IDirectSoundBuffer* game = Buffer(std::vector<i16>(4410, 1000), 1, 44100);
    // BufferOn names the device, since Buffer uses only the fixture's own.
    IDirectSoundBuffer* film = BufferOn(movie, std::vector<i16>(4410, 2000), 1, 44100);
    ASSERT_TRUE(game && film);
    DSBUFFERDESC description{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME, 0, 0, nullptr};
    IDirectSoundBuffer* moviePrimary = nullptr;
    ASSERT_EQ(movie->CreateSoundBuffer(&description, &moviePrimary, nullptr), DS_OK);
    moviePrimary->SetVolume(-602);  // halves the movie's buffers only
    game->Play(0, 0, DSBPLAY_LOOPING);
    film->Play(0, 0, DSBPLAY_LOOPING);
    // The game's 1000 is added to the film's 2000, halved by its primary. Index 100 is the left
    // sample of frame 50.
    EXPECT_NEAR(Pass(10)[100], 1000 + 1000, 2);

    ds_->Release();  // the game closes its device; the movie plays on
    // Keeps TearDown from releasing the device a second time.
    ds_ = nullptr;
    game->Release();
    EXPECT_NEAR(Pass(10)[100], 1000, 2);
    moviePrimary->Release();
    film->Release();
    movie->Release();
}

// The mix's levels: samples at the 16-bit limits are counted as clipped;
// the peak and the RMS are of the sum before it is clamped.
TEST_F(DSound, TheLevelsCountWhatTheMixClips) {
    struct Case {
        i16 level;  // of each of two buffers playing together
        u64 fullScale;
        f32 peak;
    };
    // 0.25 + 0.25 leaves headroom; 0.5 + 0.5 reaches full scale on the
    // positive side; 0.75 + 0.75 is clipped.
    const Case cases[] = {{8192, 0, 0.5f}, {16384, 441 * 2, 1.0f}, {24576, 441 * 2, 1.5f}, {-24576, 441 * 2, 1.5f}};
    for (const Case& c : cases) {
        IDirectSoundBuffer* a = Buffer(std::vector<i16>(441, c.level), 1, 44100);
        IDirectSoundBuffer* b = Buffer(std::vector<i16>(441, c.level), 1, 44100);
        // Taking the levels also resets them, so each case counts only its own 20 ms.
        DSound_TakeMixLevels();
        a->Play(0, 0, 0);
        b->Play(0, 0, 0);
        Pass(20);  // 10 ms of the two buffers, then 10 ms of silence
        const DSoundMixLevels levels = DSound_TakeMixLevels();
        // 20 ms are 882 frames of two samples; the silent half counts too.
        EXPECT_EQ(levels.samples, 882u * 2) << c.level;
        // The 441 frames that sound count on both channels. 16384 + 16384 is 32768, one above the
        // 16-bit maximum, so the second case counts although its peak is just 1.0.
        EXPECT_EQ(levels.fullScale, c.fullScale) << c.level;
        EXPECT_FLOAT_EQ(levels.peak, c.peak) << c.level;
        // A constant level p for half the time and silence for the other half have the RMS p *
        // sqrt(1/2): about 1.06 for a peak of 1.5.
        EXPECT_NEAR(levels.Rms(), c.peak * std::sqrt(0.5), 1e-4) << c.level;
        EXPECT_DOUBLE_EQ(levels.FullScaleFraction(), static_cast<f64>(c.fullScale) / (882 * 2)) << c.level;
        a->Release();
        b->Release();
    }
}

// ORX_AUDIO_LEVELS: when the output closes, the levels of the run go to
// the file; a second opening of the output adds to them.
TEST(DSoundDevice, TheLevelsOfTheRunGoToAFileWhenTheOutputCloses) {
    const std::string path = testing::TempDir() + "orx-mix-levels.txt";
    setenv("ORX_AUDIO", "null", 1);
    setenv("ORX_AUDIO_LEVELS", path.c_str(), 1);
    Os_ClockSetFixedStep(1.0 / 60.0);
    // Drops what earlier tests left in the counters, or the totals in the file would include it.
    DSound_TakeMixLevels();
    for (int run = 0; run < 2; ++run) {
        IDirectSound* ds = nullptr;
        ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
        WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
        DSBUFFERDESC description{sizeof(DSBUFFERDESC), 0, 4410 * 2, 0, &format};
        IDirectSoundBuffer* buffer = nullptr;
        ASSERT_EQ(ds->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
        void *first, *second;
        DWORD firstBytes, secondBytes;
        buffer->Lock(0, description.dwBufferBytes, &first, &firstBytes, &second, &secondBytes, 0);
        // The first run plays at half scale, the second at the 16-bit maximum.
        std::fill_n(static_cast<i16*>(first), 4410, run == 0 ? i16{16384} : i16{32767});
        buffer->Play(0, 0, 0);
        Os_ClockAdvanceSleep(100000000);  // 100 ms: the whole buffer
        DSound_Pump();
        buffer->Release();
        // Releasing the only device closes the output, which is when the levels are written.
        ds->Release();
    }
    unsetenv("ORX_AUDIO_LEVELS");
    Os_ClockReadEnvironment();
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    // Two runs of 4,410 stereo frames make 17,640 samples, and the second run's 8,820 are at full
    // scale. The peak 32767 / 32768 rounds to 1.0000, and the RMS is sqrt((0.25 + 1) / 2) =
    // 0.7906.
    EXPECT_EQ(line, "samples 17640 full-scale 8820 peak 1.0000 rms 0.7906");
    std::remove(path.c_str());
}

TEST(DSoundDevice, NoOutputMeansNoDevice) {
    setenv("ORX_AUDIO", "none", 1);
    IDirectSound* ds = reinterpret_cast<IDirectSound*>(1);
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
    // The setting is read again at each opening, so the same process can get a device after a
    // refusal.
    setenv("ORX_AUDIO", "null", 1);
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    ds->Release();
}

TEST(DSoundDevice, EnumeratesTheDefaultDeviceFirst) {
    std::vector<std::string> seen;
    DirectSoundEnumerateA(
        [](GUID* guid, LPCSTR description, LPCSTR, LPVOID context) -> BOOL {
            // The callback captures nothing, as it must convert to a plain function pointer, so
            // the list comes through the context. A null GUID marks the default device.
            static_cast<std::vector<std::string>*>(context)->push_back((guid ? "" : "default:") +
                                                                       std::string(description));
            return TRUE;
        },
        &seen);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "default:Primary Sound Driver");
}

}  // namespace

namespace {

// A machine whose sound library cannot open the device: SDL's ALSA driver
// asked for a device that exists nowhere. The library's own error lines are
// not shown; one line of ours says that the game runs silently.
TEST(DSoundDevice, NoSoundCardIsToldInOneLine) {
    setenv("ORX_AUDIO", "sdl", 1);
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("AUDIODEV", "orx_no_such_device", 1);
    // Only the opening of the device is captured, so the text holds what that one call printed.
    testing::internal::CaptureStderr();
    IDirectSound* ds = nullptr;
    const HRESULT result = DirectSoundCreate(nullptr, &ds, nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("AUDIODEV");
    setenv("ORX_AUDIO", "null", 1);
    EXPECT_EQ(result, DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
    // Searching backwards from position 0 can match only at the start, which makes this a test of
    // the prefix.
    EXPECT_EQ(said.rfind("sound: no sound device (", 0), 0u) << said;
    EXPECT_NE(said.find("; the game runs silently\n"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace
