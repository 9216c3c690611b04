#pragma once
// Sound: WAV files played through DirectSound. Short effects are loaded whole
// into static buffers and played as one-shot or looping copies; long pieces
// are streamed from their file through a double-buffered sound buffer;
// positional copies follow up to four listeners (one per split-screen view).
// Loaded sounds are shared by path and flags. Without a sound device every
// call does nothing and returns 0 or null.
#include "base/types.h"

struct FrameNode;
struct SoundStream;
struct IDirectSoundBuffer;

enum : u32 {
    SOUND_MASTER = 0x1,           // a loaded sound, played through copies
    SOUND_LOOPING = 0x2,
    SOUND_PAUSED = 0x4,
    SOUND_EMITTER_CHANGED = 0x8,
    SOUND_START_PENDING = 0x20,
    SOUND_FILL_SECOND_HALF = 0x40,  // the next stream fill goes to the second half
    SOUND_STREAM_LOOPS = 0x80,
    SOUND_STREAM_ENDED = 0x100,     // the stream's data ran out
    SOUND_STREAM_STARTED = 0x200,
};

// Sound_Load flags.
enum : u32 { SOUND_LOAD_STREAMED = 4, SOUND_LOAD_LOOPING = 8 };

struct Sound {
    SoundStream* stream;  // null for a static sound
    IDirectSoundBuffer* buffer;
    FrameNode* emitter;   // places a positional sound
    u32 flags;
    Sound* next;          // the list of playing copies
    Sound* prev;
    f32 volumeScale;      // 1 for a loaded sound; copies inherit it; at most 10
};

constexpr u32 SOUND_LISTENERS = 4;

void Sound_Init();
void Sound_Shutdown();
// 1 while a sound device is open.
// No step of the game asks; tests and the fuzzer skip their work without a device.
u32 Sound_IsAvailable();

// flags: 0 a static sound; SOUND_LOAD_STREAMED, with SOUND_LOAD_LOOPING a
// looping stream. A static sound's path is a name of the data tree (it may
// lie in an archive); a stream's is a file path. A file of the same name
// ending in "dwf" is preferred. Null when the file is missing or not a
// playable WAV file.
Sound* Sound_Load(const char* path, u32 flags);
Sound* Sound_AddRef(Sound* sound);
// A loaded sound loses one holder (destroyed with the last); a copy stops
// and is destroyed.
void Sound_Release(Sound* sound);

// Starts a copy of source; with an emitter it is positional and starts at
// full volume, without one it takes the source's volume. 1 when it was made.
u32 Sound_PlayCopy(Sound* source, Sound** out, FrameNode* emitter, u32 looping);
u32 Sound_Play(Sound* source, FrameNode* emitter);
Sound* Sound_PlayLooped(Sound* source, FrameNode* emitter);
// defer: start at the next update; otherwise now, or at the next update
// when that fails.
void Sound_Start(Sound* sound, u32 defer);
void Sound_Pause(Sound* sound, u32 pause);
// Every sound that is neither loaded nor streamed.
void Sound_PauseAll(u32 pause);
using SoundCallback = void (*)(Sound* sound, void* arg);
// Every copy that neither loops nor streams: callback, then released unless
// paused.
void Sound_StopAll(SoundCallback callback, void* arg);

// Gain 0..1.
void Sound_SetVolume(Sound* sound, f32 gain);
void Sound_SetVolumeScale(Sound* sound, f32 scale);
// No step of the game reads the scale back; tests check its limits with it.
f32 Sound_GetVolumeScale(const Sound* sound);
void Sound_SetFrequency(Sound* sound, u32 hertz);
void Sound_SetMasterVolume(f32 gain);
void Sound_SetListener(FrameNode* frame);
// Slots 0..3; others are ignored.
void Sound_SetListenerFrame(FrameNode* frame, u32 slot);

// Releases finished copies, starts deferred sounds, refills streams and
// places positional sounds. Returns the copies still playing. The frame time
// (which may be null) is not needed: streams follow their play cursors.
u32 Sound_Update(const f32* dt);

// Buffer volume (hundredths of a decibel, 0 or below) for a gain 0..1, and
// buffer pan for a pan -1..1, through the attenuation table.
i32 Sound_VolumeFromGain(f32 gain);
i32 Sound_PanFromValue(f32 pan);
