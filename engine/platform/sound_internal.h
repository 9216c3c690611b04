#pragma once
// What the sound module's files share: the device, the pools and the wave
// files behind sounds.
#include "engine/platform/sound.h"
#include "os/dsound/dsound.h"
#include "os/win32/mmio.h"

struct BlockPool;

// The open wave file of a streamed sound.
struct SoundStream {
    HMMIO file;
    MMCKINFO data;      // cksize counts down as the data is read
    MMCKINFO riff;
    u32 dataSize;       // the data chunk's size, bounded by the file
    u32 bufferSize;     // two halves of whole frames
    u8 silence;         // the sample value of silence (8-bit data is unsigned)
    u32 endPosition;    // where in the buffer the data ended
    u32 lastPlayCursor;
};

struct SoundDevice {
    IDirectSound* directSound;
    IDirectSoundBuffer* primary;
    IDirectSound3DListener* listener;
    BlockPool* soundPool;
    BlockPool* streamPool;
    void* cache;  // ResourceCache
    Sound* playing;
    FrameNode* listeners[SOUND_LISTENERS];
    f32 masterVolume;
    f32 rolloff;
};

SoundDevice& Sound_Device();

// A wave file opened and its format and data chunk found. streamed: read
// from the disk file; otherwise through the engine's file functions.
struct SoundWave {
    HMMIO file;
    // An extensible format keeps its extra bytes; any other tag's are skipped
    // (buffers play PCM only).
    WAVEFORMATEXTENSIBLE format;
    MMCKINFO riff;
    MMCKINFO data;
    u32 dataSize;  // bounded by the bytes the file holds
};
bool SoundWave_Open(const char* path, bool streamed, SoundWave* wave);
// One line on the log naming a wave file that was found but refused.
void SoundWave_ReportRefused(const char* path);
// Reads up to bytes of the data chunk, counting down data.cksize.
u32 SoundWave_Read(HMMIO file, MMCKINFO* data, u8* out, u32 bytes);

// Stream buffers: fill the next half; start from the data's beginning; keep
// filling while the buffer plays.
void SoundStream_FillHalf(Sound* sound);
void SoundStream_Start(Sound* sound);
void SoundStream_Service(Sound* sound);
void SoundStream_Rewind(SoundStream* stream);

// Pan and volume of a positional sound from the listeners.
void Sound_Place(Sound* sound);
