/*
 * Loads WAV files into DirectSound buffers and plays them. Sound_Load returns a shared master,
 * cached by path and flags; Sound_PlayCopy duplicates a static master's buffer into a copy, which
 * StartNow links into device.playing. Streams keep their file open and are serviced as they play.
 * Sound_Update first releases copies that have stopped, then visits the sound pool to start
 * pending sounds, service streams and place sounds with an emitter. The shared state is one
 * SoundDevice plus the attenuation table, both set up by Sound_Init, which must run before
 * anything is loaded.
 */
#include "engine/platform/sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/format.h"
#include "engine/assets/rescache.h"
#include "engine/core/blockpool.h"
#include "engine/core/filesys.h"
#include "engine/core/host.h"
#include "engine/platform/sound_internal.h"
#include "engine/platform/sounddevice.h"
#include "os/win32/debug.h"
#include "os/win32/file.h"

namespace {

constexpr u32 kStreamSeconds = 8;
constexpr f32 kMaxVolumeScale = 10.0f;
constexpr f32 kSilent = 0.00001f;
constexpr u32 kPathCapacity = 260;

SoundDevice device{};
i32 attenuation[256];  // hundredths of a decibel

// Attenuation grows exponentially with the index: 0 gives 10240 / 256 - 40 = 0, 128 gives 10240 /
// 16 - 40 = 600 (6 dB), and 255 gives 9980, just inside DirectSound's limit of 10000.
void BuildAttenuationTable() {
    for (u32 i = 0; i < 256; ++i) {
        const f64 octaves = (1.0 - i / 256.0) * 8.0;
        attenuation[i] = static_cast<i32>(10240.0 / std::pow(2.0, octaves) - 40.0);
    }
}

ResourceCache* Cache() { return static_cast<ResourceCache*>(device.cache); }

bool Available() { return device.directSound != nullptr; }

// A sound that is not linked has null links and is not the head, so the list stays as it was. That
// lets Destroy call this for masters and streams too.
void Unlink(Sound* sound) {
    if (sound->prev) sound->prev->next = sound->next;
    else if (device.playing == sound) device.playing = sound->next;
    if (sound->next) sound->next->prev = sound->prev;
    sound->next = sound->prev = nullptr;
}

void Destroy(Sound* sound) {
    Unlink(sound);
    if (sound->stream) {
        mmioClose(sound->stream->file, 0);
        BlockPool_Free(device.streamPool, sound->stream);
    }
    if (sound->buffer) sound->buffer->Release();
    BlockPool_Free(device.soundPool, sound);
}

// path with "dwf" in place of its last three characters when such a file
// exists (read the way the sound itself would be).
void PreferDwf(const char* path, bool streamed, char (&out)[kPathCapacity]) {
    Fmt_Copy(out, path);
    const std::size_t length = std::strlen(out);
    if (length < 3 || length >= sizeof out) return;
    char dwf[kPathCapacity];
    Fmt_Copy(dwf, out);
    std::memcpy(dwf + length - 3, "dwf", 3);
    const bool exists = streamed ? GetFileAttributesA(dwf) != INVALID_FILE_ATTRIBUTES : Fs_FileExists(dwf) != 0;
    if (exists) Fmt_Copy(out, dwf);
}

// A secondary buffer of the wave's format; a static sound is filled whole.
IDirectSoundBuffer* CreateBuffer(SoundWave& wave, u32 bytes, bool fill) {
    DSBUFFERDESC description{sizeof(DSBUFFERDESC),
                             DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME, bytes, 0,
                             &wave.format.Format};
    IDirectSoundBuffer* buffer = nullptr;
    if (device.directSound->CreateSoundBuffer(&description, &buffer, nullptr) != DS_OK) return nullptr;
    if (!fill) return buffer;
    void *first, *second;
    DWORD firstBytes, secondBytes;
    // The lock covers the whole buffer from offset 0, so nothing wraps and the first region holds
    // it all. A short read counts as failure, so no half-filled buffer is returned.
    bool filled = buffer->Lock(0, bytes, &first, &firstBytes, &second, &secondBytes, 0) == DS_OK;
    if (filled) {
        filled = SoundWave_Read(wave.file, &wave.data, static_cast<u8*>(first), firstBytes) == firstBytes;
        buffer->Unlock(first, firstBytes, second, secondBytes);
    }
    if (!filled) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

Sound* LoadWave(const char* path, u32 flags) {
    const bool streamed = (flags & SOUND_LOAD_STREAMED) != 0;
    SoundWave wave;
    if (!SoundWave_Open(path, streamed, &wave)) return nullptr;
    Sound* sound = static_cast<Sound*>(BlockPool_Alloc(device.soundPool));
    SoundStream* stream = streamed ? static_cast<SoundStream*>(BlockPool_Alloc(device.streamPool)) : nullptr;
    u32 bytes = wave.dataSize;
    if (streamed) {
        // Eight seconds, in two halves of whole frames. The rate comes from
        // the sample rate and frame size, not the file's byte-rate field, so
        // a wrong field cannot ask for a huge buffer.
        const u32 frame = wave.format.Format.nBlockAlign;
        const u64 wanted = u64{wave.format.Format.nSamplesPerSec} * frame * kStreamSeconds;
        // Rounds down to a multiple of two frames so that each half holds whole frames. At 44100
        // Hz with 4-byte frames, 44100 * 4 * 8 = 1411200 bytes, or 705600 per half. The 64-bit
        // product and the cap keep large rates from wrapping.
        bytes = static_cast<u32>(std::min<u64>(wanted, 0x7FFFFFF0u) / (2 * frame) * (2 * frame));
        if (bytes == 0) bytes = 2 * frame;
    }
    IDirectSoundBuffer* buffer = sound && (stream || !streamed) ? CreateBuffer(wave, bytes, !streamed) : nullptr;
    if (!buffer) {
        // With the records to hold it, only the file's format was refused.
        if (sound && (stream || !streamed)) SoundWave_ReportRefused(path);
        // On failure the file and both records are still owned here; on success the file passes to
        // the stream, or is closed once a static buffer is filled.
        mmioClose(wave.file, 0);
        if (stream) BlockPool_Free(device.streamPool, stream);
        if (sound) BlockPool_Free(device.soundPool, sound);
        return nullptr;
    }
    *sound = Sound{stream, buffer, nullptr, SOUND_MASTER, nullptr, nullptr, 1.0f};
    if (streamed) {
        *stream = SoundStream{.file = wave.file,
                              .data = wave.data,
                              .riff = wave.riff,
                              .dataSize = wave.dataSize,
                              .bufferSize = bytes,
                              .silence = static_cast<u8>(wave.format.Format.wBitsPerSample == 8 ? 0x80 : 0),
                              .endPosition = 0,
                              .lastPlayCursor = 0};
        // A stream's buffer always loops, as its two halves are refilled in turn;
        // SOUND_STREAM_LOOPS separately records that the piece itself was asked to loop.
        sound->flags |= SOUND_LOOPING | ((flags & SOUND_LOAD_LOOPING) ? u32{SOUND_STREAM_LOOPS} : 0u);
    } else {
        mmioClose(wave.file, 0);
    }
    return sound;
}

bool StartNow(Sound* sound) {
    if (sound->stream) SoundStream_Start(sound);
    const DWORD play = (sound->flags & SOUND_LOOPING) ? DSBPLAY_LOOPING : 0;
    if (sound->buffer->Play(0, 0, play) != DS_OK) return false;
    // Only static copies join the list, since Sound_Update releases whatever has stopped there and
    // masters must survive. A linked sound is the head or has a prev, so the last two tests keep a
    // restart from linking it twice.
    if (!sound->stream && !(sound->flags & SOUND_MASTER) && device.playing != sound && !sound->prev) {
        sound->next = device.playing;
        if (device.playing) device.playing->prev = sound;
        device.playing = sound;
    }
    return true;
}

// Visits masters as well as copies. A start that fails keeps its pending flag and is tried again
// at the next update.
u32 ServiceSound(void* block, void*) {
    Sound* sound = static_cast<Sound*>(block);
    if ((sound->flags & SOUND_START_PENDING) && StartNow(sound)) sound->flags &= ~SOUND_START_PENDING;
    if (sound->stream) SoundStream_Service(sound);
    if (sound->emitter) Sound_Place(sound);
    return 0;
}

u32 ReleaseEverySound(void* block, void*) {
    Destroy(static_cast<Sound*>(block));
    return 0;
}

}  // namespace

SoundDevice& Sound_Device() { return device; }

// Gain 1 maps to index 0 and volume 0; 0.5 maps to index 127 and -586, about -5.9 dB; 0 maps to
// index 255 and -9980.
i32 Sound_VolumeFromGain(f32 gain) {
    const i32 index = std::clamp(static_cast<i32>((1.0f - gain) * 255.0f), 0, 255);
    return -attenuation[index];
}

// The sign picks the side: -0.5 gives -586, which quietens the right channel, and 0.5 gives 586,
// which quietens the left.
i32 Sound_PanFromValue(f32 pan) {
    const i32 index = std::clamp(static_cast<i32>(std::fabs(pan) * 255.0f), 0, 255);
    return pan < 0.0f ? -attenuation[index] : attenuation[index];
}

void Sound_Init() {
    if (Available()) return;
    BuildAttenuationTable();
    device = SoundDevice{};
    device.rolloff = 30.0f;
    device.masterVolume = 1.0f;
    SoundDevice_Enumerate();
    if (DirectSoundCreate(nullptr, &device.directSound, nullptr) != DS_OK) {
        device.directSound = nullptr;
        SoundDevice_ForgetAll();
        return;
    }
    device.soundPool = BlockPool_Create(sizeof(Sound), 8);
    device.streamPool = BlockPool_Create(sizeof(SoundStream), 8);
    device.cache = ResCache_Create();
    DSCAPS caps{};
    caps.dwSize = sizeof caps;
    device.directSound->GetCaps(&caps);
    if (!device.soundPool || !device.streamPool || !device.cache) {
        Sound_Shutdown();
        return;
    }

    // The primary buffer takes the output's format and carries the master
    // volume and the listener; a failure leaves the rest of the chain undone.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    DSBUFFERDESC primary{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRL3D, 0, 0,
                         nullptr};
    DS3DLISTENER parameters{};
    parameters.dwSize = sizeof parameters;
    // Priority level comes first because DirectSound refuses SetFormat at the normal level. A
    // failure returns with directSound still set: sounds can load and play, but primary or
    // listener may be null and masterVolume stays 1.
    if (device.directSound->SetCooperativeLevel(Host_Window(), DSSCL_PRIORITY) != DS_OK ||
        device.directSound->CreateSoundBuffer(&primary, &device.primary, nullptr) != DS_OK ||
        device.primary->SetFormat(&format) != DS_OK ||
        device.primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&device.listener)) != DS_OK ||
        device.listener->GetAllParameters(&parameters) != DS_OK) {
        return;
    }
    LONG volume = 0;
    device.primary->GetVolume(&volume);
    // Turns the current volume back into a gain by finding the first index at least as attenuated:
    // -600 stops at 128, giving 1 - 128 / 255, about 0.498.
    u32 index = 0;
    while (index < 255 && attenuation[index] < std::abs(volume)) ++index;
    device.masterVolume = 1.0f - static_cast<f32>(index) * 0.003921569f;
}

// Sounds go first, as destroying one needs the stream pool and releases a buffer made by
// directSound. Each pointer is tested, so Sound_Init can call this after a partial setup.
void Sound_Shutdown() {
    if (device.soundPool) {
        BlockPool_Iterate(device.soundPool, ReleaseEverySound, nullptr);
        BlockPool_Release(device.soundPool);
    }
    if (device.streamPool) BlockPool_Release(device.streamPool);
    if (device.cache) ResCache_Destroy(Cache());
    if (device.listener) device.listener->Release();
    if (device.primary) device.primary->Release();
    if (device.directSound) device.directSound->Release();
    SoundDevice_ForgetAll();
    device = SoundDevice{};
}

u32 Sound_IsAvailable() { return Available() ? 1 : 0; }

Sound* Sound_Load(const char* path, u32 flags) {
    if (!Available() || !path) return nullptr;
    char chosen[kPathCapacity];
    // Chosen before the cache is searched, so that the lookup and ResCache_Add use the same name.
    PreferDwf(path, (flags & SOUND_LOAD_STREAMED) != 0, chosen);
    char trace[kPathCapacity + 16];
    Fmt_Print(trace, sizeof trace, "Sound_Load - %s", chosen);
    OutputDebugStringA(trace);
    if (Sound* cached = static_cast<Sound*>(ResCache_Find(Cache(), chosen, &flags))) return cached;
    Sound* sound = LoadWave(chosen, flags);
    if (sound) ResCache_Add(Cache(), chosen, sound, flags);
    return sound;
}

Sound* Sound_AddRef(Sound* sound) {
    if (sound && Available()) ResCache_AddRef(Cache(), sound);
    return sound;
}

void Sound_Release(Sound* sound) {
    if (!sound || !Available()) return;
    // A master is destroyed only when ResCache_Release returns nonzero; a copy goes at once,
    // leaving the caller's pointer dangling.
    if ((sound->flags & SOUND_MASTER) && !ResCache_Release(Cache(), sound)) return;
    Destroy(sound);
}

u32 Sound_PlayCopy(Sound* source, Sound** out, FrameNode* emitter, u32 looping) {
    if (out) *out = nullptr;
    if (!source || !Available()) return 0;
    Sound* copy = static_cast<Sound*>(BlockPool_Alloc(device.soundPool));
    if (!copy) return 0;
    *copy = Sound{nullptr, nullptr, emitter, looping ? SOUND_LOOPING : 0u, nullptr, nullptr, source->volumeScale};
    // The duplicate shares the source's sample memory but has its own play position, volume and
    // pan, so several copies can sound at once.
    if (device.directSound->DuplicateSoundBuffer(source->buffer, &copy->buffer) != DS_OK) {
        BlockPool_Free(device.soundPool, copy);
        return 0;
    }
    if (emitter) {
        copy->flags |= SOUND_EMITTER_CHANGED;
        // 0 is full volume here, not silence: the unit is hundredths of a decibel.
        copy->buffer->SetVolume(0);
    }
    Sound_Start(copy, 0);
    if (out) *out = copy;
    return 1;
}

u32 Sound_Play(Sound* source, FrameNode* emitter) { return Sound_PlayCopy(source, nullptr, emitter, 0); }

// A looping copy does not stop by itself and Sound_StopAll passes over it, so the caller keeps the
// pointer to release it.
Sound* Sound_PlayLooped(Sound* source, FrameNode* emitter) {
    Sound* copy = nullptr;
    Sound_PlayCopy(source, &copy, emitter, 1);
    return copy;
}

void Sound_Start(Sound* sound, u32 defer) {
    if (!sound || !Available()) return;
    if (defer || !StartNow(sound)) sound->flags |= SOUND_START_PENDING;
}

void Sound_Pause(Sound* sound, u32 pause) {
    if (!sound || !Available()) return;
    if (pause) {
        DWORD status = 0;
        sound->buffer->GetStatus(&status);
        if (status & DSBSTATUS_PLAYING) sound->buffer->Stop();
        // Keeps Sound_Update from taking the stopped buffer for a finished copy. Stop retains the
        // play position, from which Play resumes.
        sound->flags |= SOUND_PAUSED;
    } else if (sound->flags & SOUND_PAUSED) {
        sound->buffer->Play(0, 0, (sound->flags & SOUND_LOOPING) ? DSBPLAY_LOOPING : 0);
        sound->flags &= ~SOUND_PAUSED;
    }
}

void Sound_PauseAll(u32 pause) {
    if (!Available()) return;
    struct Pause {
        static u32 Each(void* block, void* arg) {
            Sound* sound = static_cast<Sound*>(block);
            if (!(sound->flags & SOUND_MASTER) && !sound->stream) Sound_Pause(sound, *static_cast<u32*>(arg));
            return 0;
        }
    };
    BlockPool_Iterate(device.soundPool, Pause::Each, &pause);
}

void Sound_StopAll(SoundCallback callback, void* arg) {
    if (!Available()) return;
    for (Sound* sound = device.playing; sound;) {
        // Read before the release, which frees this record. The callback must not release an
        // unpaused sound itself, as that follows here, nor the next one in the list.
        Sound* next = sound->next;
        if (!(sound->flags & SOUND_LOOPING) && !sound->stream) {
            if (callback) callback(sound, arg);
            if (!(sound->flags & SOUND_PAUSED)) Sound_Release(sound);
        }
        sound = next;
    }
}

void Sound_SetVolume(Sound* sound, f32 gain) {
    if (!sound || !Available()) return;
    gain = std::clamp(gain, 0.0f, 1.0f);
    if (gain < kSilent) gain = 0.0f;
    sound->buffer->SetVolume(Sound_VolumeFromGain(gain));
}

void Sound_SetVolumeScale(Sound* sound, f32 scale) {
    if (!sound) return;
    scale = std::min(scale, kMaxVolumeScale);
    sound->volumeScale = scale < kSilent ? 0.0f : scale;
}

f32 Sound_GetVolumeScale(const Sound* sound) { return sound ? sound->volumeScale : 0.0f; }

void Sound_SetFrequency(Sound* sound, u32 hertz) {
    if (sound && Available()) sound->buffer->SetFrequency(hertz);
}

void Sound_SetMasterVolume(f32 gain) {
    if (!Available()) return;
    // The gain is stored as given; only the volume sent to the primary buffer is clamped to 0..1.
    device.masterVolume = gain;
    if (device.primary) device.primary->SetVolume(Sound_VolumeFromGain(std::clamp(gain, 0.0f, 1.0f)));
}

void Sound_SetListener(FrameNode* frame) { Sound_SetListenerFrame(frame, 0); }

void Sound_SetListenerFrame(FrameNode* frame, u32 slot) {
    // Only the pointer is stored, so the slot must be changed before its frame is destroyed.
    // Sound_Init clears the slots, so listeners have to be set after it.
    if (slot < SOUND_LISTENERS) device.listeners[slot] = frame;
}

u32 Sound_Update(const f32*) {
    if (!Available()) return 0;
    u32 playing = 0;
    for (Sound* sound = device.playing; sound;) {
        Sound* next = sound->next;
        DWORD status = 0;
        sound->buffer->GetStatus(&status);
        // status starts at 0, so a query that leaves it unset counts as stopped. Paused and
        // pending copies stay and are counted as playing.
        if (!(status & DSBSTATUS_PLAYING) && !(sound->flags & (SOUND_PAUSED | SOUND_START_PENDING))) {
            Sound_Release(sound);
        } else {
            ++playing;
        }
        sound = next;
    }
    // Runs after the finished copies are gone. A copy first linked here enters the returned count
    // at the next update.
    BlockPool_Iterate(device.soundPool, ServiceSound, nullptr);
    return playing;
}
