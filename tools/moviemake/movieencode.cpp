/*
 * Encodes a described movie with FFmpeg's libraries. MovieEncode_Write opens the encoders the
 * description asks for, writes the header, then encodes each picture followed by the sound up to
 * the next picture's time. Both streams pass through Encoder::Send, which converts the timestamps
 * and hands the packets to the muxer. They share one AVFrame and one AVPacket, so a frame is
 * emptied and set up afresh before each use. The encoders are drained before the trailer is
 * written.
 */
#include "tools/moviemake/movieencode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <numbers>

namespace {

constexpr int kSoundRate = 44100;

// Owns the FFmpeg objects, so each early return in MovieEncode_Write releases whatever was opened
// so far. The two streams are the exception: they belong to the format context and go with it.
struct Encoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* soundStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;

    // FFmpeg's free functions accept null, so a half-built encoder can be torn down too. The file
    // is closed before the format context is freed, because its handle lives inside that context.
    ~Encoder() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&video);
        avcodec_free_context(&sound);
        if (format && !(format->oformat->flags & AVFMT_NOFILE)) avio_closep(&format->pb);
        avformat_free_context(format);
    }

    // Sends a frame (null: the end) and writes the packets that come out.
    bool Send(AVCodecContext* codec, AVStream* stream, AVFrame* input) {
        if (avcodec_send_frame(codec, input) < 0) return false;
        // One frame may yield no packet or several. EAGAIN means the encoder wants more input, and
        // EOF means it is drained after the null frame; both end the loop as success.
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return false;
            // The encoder counts in its own time base and the muxer in the stream's. With a stream
            // base of 1/90000, picture 1 at 25 frames a second goes from 1 to 3600.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // This call takes over the packet's data and leaves the packet blank, ready for the
            // next round.
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
    }
};

AVCodecContext* OpenEncoder(AVCodecID id, Encoder* e, AVStream** stream, void (*setUp)(AVCodecContext*, const void*),
                            const void* context) {
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec) return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c) return nullptr;
    // The settings must be in place before avcodec_open2, which reads them.
    setUp(c, context);
    // One thread: the same description gives the same file everywhere.
    c->thread_count = 1;
    // Some containers want the codec's headers once in the file header rather than in the stream,
    // and the encoder must know that before it opens.
    if (e->format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    *stream = avformat_new_stream(e->format, nullptr);
    // The parameters are copied after opening, since the encoder fills in some of them then. On
    // failure the context is freed here because the Encoder does not hold it yet.
    if (avcodec_open2(c, codec, nullptr) < 0 || !*stream ||
        avcodec_parameters_from_context((*stream)->codecpar, c) < 0) {
        avcodec_free_context(&c);
        return nullptr;
    }
    (*stream)->time_base = c->time_base;
    return c;
}

void SetUpVideo(AVCodecContext* c, const void* context) {
    const auto& movie = *static_cast<const MovieDescription*>(context);
    c->width = movie.width;
    c->height = movie.height;
    // One tick is one picture, so a frame's timestamp is simply its index.
    c->time_base = AVRational{1, movie.rate};
    c->framerate = AVRational{movie.rate, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->gop_size = 12;
    // Without B-frames, pictures leave the encoder in the order they are shown.
    c->max_b_frames = 0;
    // A fixed, fine quantiser: sharp pictures for their size.
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA * 3;
    // What the muxer plans its buffers by.
    c->bit_rate = 2000000;
    c->rc_max_rate = 4000000;
    c->rc_buffer_size = 1835008;
}

void SetUpSound(AVCodecContext* c, const void*) {
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    c->sample_rate = kSoundRate;
    c->bit_rate = 128000;
    // One tick is one sample, so a sound frame's timestamp is the number of its first sample.
    c->time_base = AVRational{1, kSoundRate};
    av_channel_layout_default(&c->ch_layout, 2);
}

bool EncodeVideoFrame(const MovieDescription& movie, int index, Encoder* e, std::vector<u32>* rgb) {
    MovieDesc_DrawFrame(movie, index, rgb);
    AVFrame* f = e->frame;
    // The encoder may still hold the previous buffer, so the frame lets go of it and gets a new
    // one instead of drawing over it. Format and size have to be set before av_frame_get_buffer,
    // which allocates by them.
    av_frame_unref(f);
    f->format = AV_PIX_FMT_YUV420P;
    f->width = movie.width;
    f->height = movie.height;
    if (av_frame_get_buffer(f, 0) < 0) return false;
    // The converter is made for the first picture and reused while the sizes stay the same.
    // AV_PIX_FMT_0RGB32 matches the 0xRRGGBB values of MovieDesc_DrawFrame on either byte order.
    e->scaler = sws_getCachedContext(e->scaler, movie.width, movie.height, AV_PIX_FMT_0RGB32, movie.width,
                                     movie.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!e->scaler) return false;
    const u8* planes[1] = {reinterpret_cast<const u8*>(rgb->data())};
    const int pitches[1] = {movie.width * 4};
    sws_scale(e->scaler, planes, pitches, 0, movie.height, f->data, f->linesize);
    f->pts = index;
    return e->Send(e->video, e->videoStream, f);
}

bool EncodeSoundFrame(const MovieDescription& movie, i64 first, Encoder* e) {
    AVFrame* f = e->frame;
    av_frame_unref(f);
    f->format = AV_SAMPLE_FMT_S16;
    f->sample_rate = kSoundRate;
    // The encoder fixes this number when it opens; for layer II it is 1152 samples a channel.
    f->nb_samples = e->sound->frame_size;
    if (av_channel_layout_copy(&f->ch_layout, &e->sound->ch_layout) < 0 || av_frame_get_buffer(f, 0) < 0)
        return false;
    auto* samples = reinterpret_cast<i16*>(f->data[0]);
    // Samples past the movie's end are silent, which fills up the last frame. 50 frames at 25 a
    // second make 88200 samples; the 77th sound frame starts at 87552 and so ends with 504 silent
    // ones.
    const i64 end = static_cast<i64>(movie.frames) * kSoundRate / movie.rate;
    for (int i = 0; i < f->nb_samples; ++i) {
        const i64 n = first + i;
        // The phase comes from the sample's number in the whole movie, so the sine runs on across
        // frame borders without a jump.
        const double phase = 2.0 * std::numbers::pi * movie.toneHz * static_cast<double>(n) / kSoundRate;
        const double v = n < end ? movie.toneGain * std::sin(phase) : 0.0;
        // Left and right get the same value. The parser limits the gain to 1, so the product fits
        // 16 bits.
        samples[2 * i] = samples[2 * i + 1] = static_cast<i16>(std::lround(v * 32767.0));
    }
    f->pts = first;
    return e->Send(e->sound, e->soundStream, f);
}

}  // namespace

bool MovieEncode_Write(const MovieDescription& movie, const char* path, std::string* error) {
    av_log_set_level(AV_LOG_ERROR);
    Encoder e;
    auto fail = [&](const char* what) {
        *error = what;
        return false;
    };
    if (avformat_alloc_output_context2(&e.format, nullptr, "mpeg", path) < 0) return fail("no MPEG muxer");
    if (movie.pictures) {
        e.video = OpenEncoder(AV_CODEC_ID_MPEG1VIDEO, &e, &e.videoStream, SetUpVideo, &movie);
        if (!e.video) return fail("cannot open the MPEG-1 video encoder");
    }
    if (movie.toneHz > 0) {
        e.sound = OpenEncoder(AV_CODEC_ID_MP2, &e, &e.soundStream, SetUpSound, nullptr);
        if (!e.sound) return fail("cannot open the MPEG-1 layer II encoder");
    }
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    if (!e.frame || !e.packet) return fail("out of memory");
    // The file is opened only after the encoders, so a missing encoder leaves an existing file as
    // it was.
    if (avio_open(&e.format->pb, path, AVIO_FLAG_WRITE) < 0) return fail("cannot write the file");
    // No creation time or other text that would change from run to run.
    e.format->flags |= AVFMT_FLAG_BITEXACT;
    e.format->max_delay = 700000;
    // The header describes the streams, so both must have been added by now. It may also change
    // their time bases, which is why Send reads those for each packet.
    if (avformat_write_header(e.format, nullptr) < 0) return fail("cannot write the header");
    std::vector<u32> rgb;
    i64 soundAt = 0;
    const i64 soundEnd = static_cast<i64>(movie.frames) * kSoundRate / movie.rate;
    for (int i = 0; i < movie.frames; ++i) {
        if (e.video && !EncodeVideoFrame(movie, i, &e, &rgb)) return fail("cannot encode a frame");
        // Sound up to the next frame's time, so the two interleave.
        const i64 until = static_cast<i64>(i + 1) * kSoundRate / movie.rate;
        // Sound goes in whole encoder frames and may run a little ahead. At 25 frames a second
        // picture 0 needs sound to 1764 and sends the frames at 0 and 1152; picture 1 needs it to
        // 3528 and sends those at 2304 and 3456.
        for (; e.sound && soundAt < std::min(until, soundEnd); soundAt += e.sound->frame_size)
            if (!EncodeSoundFrame(movie, soundAt, &e)) return fail("cannot encode sound");
    }
    // A null frame makes each encoder give up the packets it still holds, which must reach the
    // muxer before the trailer.
    if ((e.video && !e.Send(e.video, e.videoStream, nullptr)) || (e.sound && !e.Send(e.sound, e.soundStream, nullptr)))
        return fail("cannot finish the streams");
    if (av_write_trailer(e.format) < 0) return fail("cannot finish the file");
    return true;
}
