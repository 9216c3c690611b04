#pragma once
// A movie file read through FFmpeg's libraries: its first video stream
// decoded frame by frame and scaled to 0x00RRGGBB pixels, its first sound
// stream decoded to 16-bit samples.
#include <deque>
#include <vector>

#include "base/types.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace dshow {

enum class OpenResult { Ok, NotFound, NotAMovie, NothingToPlay };

class MovieFile {
public:
    MovieFile() = default;
    MovieFile(const MovieFile&) = delete;
    MovieFile& operator=(const MovieFile&) = delete;
    ~MovieFile();

    // Opens a host path: a movie with a video or a sound stream we can decode.
    OpenResult Open(const char* path);

    bool HasVideo() const { return video_.codec != nullptr; }
    bool HasSound() const { return sound_.codec != nullptr; }
    int VideoWidth() const;
    int VideoHeight() const;

    // Decodes the next video frame and gives its time from the movie's
    // start; false at the end of the stream. Data that cannot be read ends
    // the stream.
    bool NextVideoFrame(i64* timeNs, i64* durationNs);
    // The last frame decoded, scaled into width x height pixels.
    void ScaleFrame(u32* pixels, int width, int height);

    // Decodes the next piece of sound as interleaved 16-bit samples of
    // SoundChannels() channels (1 or 2) at SoundRate(); false at the end.
    bool NextSound(std::vector<i16>* samples);
    int SoundChannels() const;
    int SoundRate() const;

private:
    struct Stream {
        int index = -1;
        AVCodecContext* codec = nullptr;
        std::deque<AVPacket*> packets;  // read from the file, not yet decoded
        bool ended = false;
        i64 firstTime = 0;
        bool haveFirst = false;
    };

    bool OpenDecoder(Stream* stream, int index);
    // Reads packets until one for the stream is waiting; false at the end.
    bool ReadFor(Stream* stream);
    // Receives a frame of the stream into frame_, feeding it packets.
    bool Decode(Stream* stream);
    i64 FrameTimeNs(Stream* stream);
    void Close(Stream* stream);

    AVFormatContext* format_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVFrame* videoFrame_ = nullptr;  // the last video frame decoded
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    Stream video_;
    Stream sound_;
    bool fileEnded_ = false;
    i64 lastVideoTime_ = 0;
    u32 videoFrames_ = 0;
    bool primed_ = false;  // the first frame is decoded and not yet handed out
    i64 primedTime_ = 0;
    i64 primedDuration_ = 0;
};

}  // namespace dshow
