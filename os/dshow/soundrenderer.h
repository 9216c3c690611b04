#pragma once
// The sound of a movie, streamed through DirectSound: a looping buffer of one
// second kept filled half a second ahead of its play cursor.
#include <vector>

#include "base/types.h"
#include "os/dsound/dsound.h"

namespace dshow {

class MovieFile;

class SoundRenderer {
public:
    SoundRenderer() = default;
    SoundRenderer(const SoundRenderer&) = delete;
    SoundRenderer& operator=(const SoundRenderer&) = delete;
    ~SoundRenderer();

    // False when there is no sound device to be had: the movie stays silent.
    bool Open(MovieFile* file);
    void Start();
    void Pause();
    // Writes what the buffer needs next; false once the movie's sound has
    // been heard to its end (or there is none).
    bool Feed();

private:
    void Write(const i16* samples, u32 bytes);

    MovieFile* file_ = nullptr;
    IDirectSound* device_ = nullptr;
    IDirectSoundBuffer* buffer_ = nullptr;
    u32 size_ = 0;
    u32 blockAlign_ = 0;
    u32 lastPlay_ = 0;
    u64 played_ = 0;   // bytes heard so far
    u64 written_ = 0;  // bytes written so far, silence included
    u64 soundEnd_ = 0;  // where the movie's sound ends, once known
    bool ended_ = false;
    std::vector<i16> samples_;
};

}  // namespace dshow
