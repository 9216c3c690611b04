/*
 * Streams a movie's sound into a looping DirectSound buffer. Open makes the buffer, Start fills it
 * and sets it going, and Feed must then be called regularly to decode more and write it ahead of
 * the play cursor. Positions are kept as running byte totals, played_ and written_, and become
 * buffer offsets only modulo size_.
 */
#include "os/dshow/soundrenderer.h"

#include <algorithm>
#include <cstring>

#include "os/dshow/moviefile.h"

namespace dshow {

SoundRenderer::~SoundRenderer() {
    if (buffer_) {
        buffer_->Stop();
        buffer_->Release();
    }
    if (device_) device_->Release();
}

// On failure buffer_ stays null, which turns Start, Pause and Feed into calls that do nothing.
bool SoundRenderer::Open(MovieFile* file) {
    const int channels = file->SoundChannels();
    const int rate = file->SoundRate();
    if (channels <= 0 || rate < static_cast<int>(DSBFREQUENCY_MIN) || rate > static_cast<int>(DSBFREQUENCY_MAX))
        return false;
    if (FAILED(DirectSoundCreate(nullptr, &device_, nullptr))) {
        device_ = nullptr;
        return false;
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(channels * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    // One second of sound: 44100 Hz stereo takes 176400 bytes.
    description.dwBufferBytes = format.nAvgBytesPerSec;
    description.lpwfxFormat = &format;
    if (FAILED(device_->CreateSoundBuffer(&description, &buffer_, nullptr))) {
        buffer_ = nullptr;
        return false;
    }
    file_ = file;
    size_ = description.dwBufferBytes;
    blockAlign_ = format.nBlockAlign;
    return true;
}

void SoundRenderer::Start() {
    if (buffer_) {
        // Filling comes first, so that playback does not begin on an empty buffer.
        Feed();
        buffer_->Play(0, 0, DSBPLAY_LOOPING);
    }
}

void SoundRenderer::Pause() {
    if (buffer_) buffer_->Stop();
}

// Null samples write silence. With 176400 bytes in all, 1000 bytes at offset 176000 go out as 400
// and then 600 from the start.
void SoundRenderer::Write(const i16* samples, u32 bytes) {
    while (bytes > 0) {
        const u32 at = static_cast<u32>(written_ % size_);
        const u32 part = std::min(bytes, size_ - at);
        void* first = nullptr;
        DWORD firstBytes = 0;
        if (FAILED(buffer_->Lock(at, part, &first, &firstBytes, nullptr, nullptr, 0))) return;
        if (samples)
            std::memcpy(first, samples, firstBytes);
        else
            std::memset(first, 0, firstBytes);
        buffer_->Unlock(first, firstBytes, nullptr, 0);
        if (samples) samples += firstBytes / sizeof(i16);
        written_ += firstBytes;
        bytes -= firstBytes;
    }
}

bool SoundRenderer::Feed() {
    if (!buffer_) return false;
    DWORD play = 0;
    if (FAILED(buffer_->GetCurrentPosition(&play, nullptr))) return false;
    // The distance since the last call, across the wrap: from 170000 to 2000 in 176400 bytes is
    // 8400. A full lap between calls cannot be seen, so calls must come less than a second apart.
    played_ += (play + size_ - lastPlay_) % size_;
    lastPlay_ = play;
    const u64 wanted = played_ + size_ / 2;
    while (written_ < wanted) {
        if (!ended_ && !file_->NextSound(&samples_)) {
            ended_ = true;
            soundEnd_ = written_;
        }
        // Rounding down and adding a block keeps the write in whole blocks and never empty: 1000
        // bytes wanted at 4 a block become 1004.
        if (ended_) {
            // Silence after the end, so the loop does not play old sound again.
            Write(nullptr, static_cast<u32>(wanted - written_) / blockAlign_ * blockAlign_ + blockAlign_);
        } else {
            // A piece longer than the room left is cut, never written over
            // sound not yet heard.
            const u64 room = played_ + size_ - written_;
            Write(samples_.data(), static_cast<u32>(std::min<u64>(samples_.size() * sizeof(i16), room)));
        }
    }
    // Decoding ends well before the sound is heard, so the buffer stops only once the play cursor
    // has passed soundEnd_.
    if (ended_ && played_ >= soundEnd_) {
        buffer_->Stop();
        return false;
    }
    return true;
}

}  // namespace dshow
