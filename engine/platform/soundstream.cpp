// Streamed sounds: a buffer filled half by half from the open wave file while
// it plays.
#include <cstdio>
#include <cstring>

#include "engine/platform/sound_internal.h"

void SoundStream_Rewind(SoundStream* stream) {
    mmioSeek(stream->file, static_cast<LONG>(stream->data.dwDataOffset), SEEK_SET);
    stream->data.cksize = stream->dataSize;
}

void SoundStream_FillHalf(Sound* sound) {
    SoundStream* stream = sound->stream;
    const u32 half = stream->bufferSize / 2;
    const bool second = (sound->flags & SOUND_FILL_SECOND_HALF) != 0;
    const u32 start = second ? half : 0;
    void *first, *wrapped;
    DWORD firstBytes, wrappedBytes;
    if (sound->buffer->Lock(start, half, &first, &firstBytes, &wrapped, &wrappedBytes, 0) != DS_OK) return;
    u8* out = static_cast<u8*>(first);
    u32 filled = 0;
    bool rewound = false;
    while (filled < firstBytes) {
        const u32 got = SoundWave_Read(stream->file, &stream->data, out + filled, firstBytes - filled);
        filled += got;
        if (got > 0) {
            rewound = false;
            continue;
        }
        // The data ran out inside this half: a looping stream goes on from the
        // start (once per shortfall, so a file that reads nothing cannot spin).
        if ((sound->flags & SOUND_STREAM_LOOPS) && !rewound) {
            SoundStream_Rewind(stream);
            rewound = true;
            continue;
        }
        stream->endPosition = start + filled;
        sound->flags |= SOUND_STREAM_ENDED;
        std::memset(out + filled, stream->silence, firstBytes - filled);
        break;
    }
    sound->buffer->Unlock(first, firstBytes, wrapped, wrappedBytes);
    if (second) sound->flags &= ~SOUND_FILL_SECOND_HALF;
    else sound->flags |= SOUND_FILL_SECOND_HALF;
}

void SoundStream_Start(Sound* sound) {
    SoundStream_Rewind(sound->stream);
    sound->flags &= ~(SOUND_FILL_SECOND_HALF | SOUND_STREAM_ENDED);
    sound->flags |= SOUND_STREAM_STARTED;
    sound->buffer->SetCurrentPosition(0);
    sound->stream->lastPlayCursor = 0;
    SoundStream_FillHalf(sound);
}

void SoundStream_Service(Sound* sound) {
    DWORD status = 0, play = 0, write = 0;
    if (sound->buffer->GetStatus(&status) != DS_OK || !(status & DSBSTATUS_PLAYING)) return;
    if (sound->buffer->GetCurrentPosition(&play, &write) != DS_OK) return;
    SoundStream* stream = sound->stream;
    if (!(sound->flags & SOUND_STREAM_ENDED)) {
        const u32 half = stream->bufferSize / 2;
        const bool nextSecond = (sound->flags & SOUND_FILL_SECOND_HALF) != 0;
        if ((nextSecond && play < half && write < half) || (!nextSecond && play >= half && write >= half)) {
            SoundStream_FillHalf(sound);
        }
    } else {
        // Stop once the play cursor has passed the end of the data since the
        // last frame, also across the buffer's wrap.
        const u32 last = stream->lastPlayCursor, end = stream->endPosition;
        const bool crossed = play >= last ? end > last && end <= play : end > last || end <= play;
        if (crossed) sound->buffer->Stop();
    }
    stream->lastPlayCursor = play;
}
