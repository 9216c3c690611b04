/*
 * Reads a movie through FFmpeg and hands out pictures and sound on request. Open picks the
 * streams, sets up a decoder for each and decodes one picture ahead. NextVideoFrame and NextSound
 * both pull through Decode, which asks ReadFor for packets; those met on the way for the other
 * stream wait in its queue, so the two can be called at different paces. Both decode into the
 * shared frame_, but a picture is moved on to videoFrame_, so sound decoded later does not disturb
 * ScaleFrame. Nothing here locks: calls on one object must not overlap.
 */
#include "os/dshow/moviefile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

#include <algorithm>

namespace dshow {

namespace {

// A damaged file can fill one stream's queue while the other waits: past
// this many the oldest packet goes.
constexpr size_t kMaxQueuedPackets = 256;
constexpr i64 kNanosecondsPerSecond = 1000000000;

// In a base of 1/90000, 3600 ticks become 40,000,000 ns.
i64 ToNanoseconds(i64 ticks, AVRational base) { return av_rescale_q(ticks, base, AVRational{1, 1000000000}); }

// Planar formats keep one array per channel, the others mix the channels in one: in interleaved
// stereo, channel 1 of index 10 is element 21.
i16 SampleAt(const AVFrame* frame, int channel, int index) {
    const int channels = frame->ch_layout.nb_channels;
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const bool planar = av_sample_fmt_is_planar(format);
    const u8* base = frame->extended_data[planar ? channel : 0];
    const int at = planar ? index : index * channels + channel;
    switch (format) {
        case AV_SAMPLE_FMT_U8:
        // Unsigned bytes have silence at 128: 128 gives 0, 255 gives 32512 and 0 gives -32768.
        case AV_SAMPLE_FMT_U8P: return static_cast<i16>((base[at] - 128) << 8);
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S16P: return reinterpret_cast<const i16*>(base)[at];
        case AV_SAMPLE_FMT_S32:
        case AV_SAMPLE_FMT_S32P: return static_cast<i16>(reinterpret_cast<const i32*>(base)[at] >> 16);
        case AV_SAMPLE_FMT_FLT:
        case AV_SAMPLE_FMT_FLTP:
        case AV_SAMPLE_FMT_DBL:
        case AV_SAMPLE_FMT_DBLP: {
            const double v = format == AV_SAMPLE_FMT_FLT || format == AV_SAMPLE_FMT_FLTP
                                 ? reinterpret_cast<const float*>(base)[at]
                                 : reinterpret_cast<const double*>(base)[at];
            // Decoded floating-point sound can go past full scale; without the clamp the cast to
            // 16 bits would overflow.
            return static_cast<i16>(std::clamp(v, -1.0, 1.0) * 32767.0);
        }
        // A format not listed, such as 64-bit integers, comes out as silence.
        default: return 0;
    }
}

}  // namespace

// Every call here accepts null, so an object whose Open failed halfway, or never ran, goes the
// same way.
MovieFile::~MovieFile() {
    Close(&video_);
    Close(&sound_);
    sws_freeContext(scaler_);
    av_frame_free(&frame_);
    av_frame_free(&videoFrame_);
    av_packet_free(&packet_);
    avformat_close_input(&format_);
}

// Freeing the codec also nulls its pointer, which is what HasVideo and HasSound test. The index
// stays, so ReadFor checks the codec as well before it queues a packet.
void MovieFile::Close(Stream* stream) {
    for (AVPacket* packet : stream->packets) av_packet_free(&packet);
    stream->packets.clear();
    avcodec_free_context(&stream->codec);
}

// Expects a fresh object: nothing left by an earlier Open is freed or reset. After a failure the
// destructor releases whatever was made.
OpenResult MovieFile::Open(const char* path) {
    struct stat info;
    // Directories, pipes and devices count as not found, so FFmpeg is given regular files only.
    if (!path || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return OpenResult::NotFound;
    av_log_set_level(AV_LOG_QUIET);
    if (avformat_open_input(&format_, path, nullptr, nullptr) < 0) return OpenResult::NotAMovie;
    if (avformat_find_stream_info(format_, nullptr) < 0) return OpenResult::NotAMovie;
    frame_ = av_frame_alloc();
    videoFrame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !videoFrame_ || !packet_) return OpenResult::NothingToPlay;
    const int video = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A decoder that fails to open leaves the codec null, and the movie goes on with the other
    // stream alone.
    if (video >= 0) OpenDecoder(&video_, video);
    const int sound = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (sound >= 0) OpenDecoder(&sound_, sound);
    // A video stream counts once its first frame decodes; that frame is the
    // first NextVideoFrame hands out.
    if (HasVideo()) {
        if (NextVideoFrame(&primedTime_, &primedDuration_))
            primed_ = true;
        else
            Close(&video_);
    }
    return HasVideo() || HasSound() ? OpenResult::Ok : OpenResult::NothingToPlay;
}

// The stream is changed only on success; each failure frees the context and leaves it as it was.
bool MovieFile::OpenDecoder(Stream* stream, int index) {
    const AVCodecParameters* parameters = format_->streams[index]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder) return false;
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    if (!codec || avcodec_parameters_to_context(codec, parameters) < 0) {
        avcodec_free_context(&codec);
        return false;
    }
    // One thread: frames come out the same on every machine and at once.
    codec->thread_count = 1;
    if (avcodec_open2(codec, decoder, nullptr) < 0) {
        avcodec_free_context(&codec);
        return false;
    }
    // ScaleFrame needs a real picture size, so video without one is refused here.
    if (codec->codec_type == AVMEDIA_TYPE_VIDEO && (codec->width <= 0 || codec->height <= 0)) {
        avcodec_free_context(&codec);
        return false;
    }
    *stream = Stream{};
    stream->index = index;
    stream->codec = codec;
    return true;
}

bool MovieFile::ReadFor(Stream* stream) {
    while (stream->packets.empty()) {
        // The end is remembered for both streams, and a read error counts as the end. Packets
        // already queued are still used, since the queue is looked at first.
        if (fileEnded_ || av_read_frame(format_, packet_) < 0) {
            fileEnded_ = true;
            return false;
        }
        Stream* owner = packet_->stream_index == video_.index   ? &video_
                        : packet_->stream_index == sound_.index ? &sound_
                                                                : nullptr;
        // Packets of other streams, such as subtitles, or of a stream that was closed are dropped.
        if (owner && owner->codec) {
            if (owner->packets.size() >= kMaxQueuedPackets) {
                av_packet_free(&owner->packets.front());
                owner->packets.pop_front();
            }
            // The clone holds its own reference, so it outlives the unref of packet_ below. A
            // failed clone is null and must not stay in the queue.
            owner->packets.push_back(av_packet_clone(packet_));
            if (!owner->packets.back()) owner->packets.pop_back();
        }
        av_packet_unref(packet_);
    }
    return true;
}

bool MovieFile::Decode(Stream* stream) {
    if (!stream->codec) return false;
    for (;;) {
        // Asking for a frame comes before feeding: one packet can hold several frames, and a
        // decoder may want several packets before it gives one.
        const int received = avcodec_receive_frame(stream->codec, frame_);
        if (received == 0) return true;
        // EAGAIN means the decoder wants input. Anything else, including the end of a drained
        // decoder, ends the stream.
        if (received != AVERROR(EAGAIN) || stream->ended) return false;
        if (ReadFor(stream)) {
            AVPacket* packet = stream->packets.front();
            stream->packets.pop_front();
            const int sent = avcodec_send_packet(stream->codec, packet);
            av_packet_free(&packet);
            // A packet the decoder refuses is damaged: it is passed over.
            if (sent < 0 && sent != AVERROR(EAGAIN)) continue;
        } else {
            // A null packet starts draining: the frames the decoder still holds come out of the
            // next receive calls.
            avcodec_send_packet(stream->codec, nullptr);
            stream->ended = true;
        }
    }
}

// Times count from the stream's first stamped frame: stamps of 1.40 s and 1.44 s give 0 and 40 ms.
// The result is -1 without a stamp, and also negative for a stamp before the first.
i64 MovieFile::FrameTimeNs(Stream* stream) {
    const AVRational base = format_->streams[stream->index]->time_base;
    const i64 stamp = frame_->best_effort_timestamp;
    if (stamp == AV_NOPTS_VALUE) return -1;
    const i64 time = ToNanoseconds(stamp, base);
    if (!stream->haveFirst) {
        stream->haveFirst = true;
        stream->firstTime = time;
    }
    return time - stream->firstTime;
}

bool MovieFile::NextVideoFrame(i64* timeNs, i64* durationNs) {
    // Open has already put this picture in videoFrame_, so only its times are left to hand out.
    if (primed_) {
        primed_ = false;
        if (timeNs) *timeNs = primedTime_;
        if (durationNs) *durationNs = primedDuration_;
        return true;
    }
    if (!Decode(&video_)) return false;
    const AVRational rate = av_guess_frame_rate(format_, format_->streams[video_.index], frame_);
    // A frame lasts a millisecond to a second, whatever a damaged file says.
    const i64 step = std::clamp<i64>(rate.num > 0 && rate.den > 0 ? av_rescale(kNanosecondsPerSecond, rate.den, rate.num)
                                                                  : kNanosecondsPerSecond / 25,
                                     kNanosecondsPerSecond / 1000, kNanosecondsPerSecond);
    // This reads the stamp from frame_, so it must come before the move below. After a frame at
    // 2.00 s with a 40 ms step, a stamp of 1.90 s or 5.00 s becomes 2.04 s.
    i64 time = FrameTimeNs(&video_);
    // Frames without a time, out of order or after a gap longer than a
    // frame's longest follow the one before: a damaged time never holds the
    // movie up.
    if (videoFrames_ > 0 && (time < 0 || time <= lastVideoTime_ || time > lastVideoTime_ + kNanosecondsPerSecond))
        time = lastVideoTime_ + step;
    else if (time < 0)
        time = 0;
    ++videoFrames_;
    lastVideoTime_ = time;
    // The move overwrites its target without releasing it, so the old picture must be let go
    // first.
    av_frame_unref(videoFrame_);
    av_frame_move_ref(videoFrame_, frame_);
    if (timeNs) *timeNs = time;
    if (durationNs) *durationNs = step;
    return true;
}

// Needs a decoded picture in videoFrame_ and room for width * height pixels.
void MovieFile::ScaleFrame(u32* pixels, int width, int height) {
    // The scaler is kept while sizes and formats stay the same and is replaced when one changes.
    scaler_ = sws_getCachedContext(scaler_, videoFrame_->width, videoFrame_->height,
                                   static_cast<AVPixelFormat>(videoFrame_->format), width, height, AV_PIX_FMT_BGRA,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_) {
        std::fill(pixels, pixels + static_cast<size_t>(width) * height, 0u);
        return;
    }
    u8* planes[4] = {reinterpret_cast<u8*>(pixels), nullptr, nullptr, nullptr};
    int pitches[4] = {width * 4, 0, 0, 0};
    sws_scale(scaler_, videoFrame_->data, videoFrame_->linesize, 0, videoFrame_->height, planes, pitches);
    // The alpha byte is cleared to give 0x00RRGGBB.
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) pixels[i] &= 0x00FFFFFFu;
}

int MovieFile::VideoWidth() const { return video_.codec ? video_.codec->width : 0; }
int MovieFile::VideoHeight() const { return video_.codec ? video_.codec->height : 0; }
// Channels past the second are left out, not mixed in.
int MovieFile::SoundChannels() const {
    return sound_.codec ? std::min(sound_.codec->ch_layout.nb_channels, 2) : 0;
}
int MovieFile::SoundRate() const { return sound_.codec ? sound_.codec->sample_rate : 0; }

// True can come with no samples, so callers must go by the result and not by the vector's size.
bool MovieFile::NextSound(std::vector<i16>* samples) {
    samples->clear();
    if (!Decode(&sound_)) return false;
    const int channels = SoundChannels();
    // A frame can have fewer channels than the decoder announced; reading the missing ones would
    // run past its data.
    if (channels <= 0 || frame_->ch_layout.nb_channels < channels) return true;
    samples->reserve(static_cast<size_t>(frame_->nb_samples) * channels);
    for (int i = 0; i < frame_->nb_samples; ++i)
        for (int c = 0; c < channels; ++c) samples->push_back(SampleAt(frame_, c, i));
    return true;
}

}  // namespace dshow
