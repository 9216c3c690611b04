/*
 * Walks a PNG's chunks and judges whether the picture and its image data stay within bounds. The
 * header chunk must come first: its sizes are tested against the image file limit and then fix how
 * many bytes the inflater may produce. Image data chunks all feed that one inflater, which counts
 * its output and keeps none of it. A file that cannot be opened or followed ends the walk as
 * Within.
 */
#include "renderlib/tool/png/pngbound.h"

#include <zlib.h>

#include <cstring>

#include "renderlib/src/image.h"
#include "renderlib/src/plcore/stream.h"

namespace {

constexpr u32 kPiece = 16384;

struct Header {
    u32 width = 0, height = 0;
    u32 bitsPerPixel = 0;
    bool interlaced = false;
};

// PNG integers are stored most significant byte first.
u32 ReadU32(const u8* b) { return u32{b[0]} << 24 | u32{b[1]} << 16 | u32{b[2]} << 8 | b[3]; }

// Rounds up to whole bytes, as small samples are packed: 10 pixels of 1 bit take (10 + 7) / 8 = 2
// bytes.
u64 RowBytes(u64 width, u32 bitsPerPixel) { return (width * bitsPerPixel + 7) / 8; }

// The filtered rows the header promises: a filter byte and the samples of
// each row, of each of the seven interlace passes when interlaced.
u64 PromisedBytes(const Header& h) {
    if (!h.interlaced) return h.height * (1 + RowBytes(h.width, h.bitsPerPixel));
    static const u32 x0[7] = {0, 4, 0, 2, 0, 1, 0}, dx[7] = {8, 8, 4, 4, 2, 2, 1};
    static const u32 y0[7] = {0, 0, 4, 0, 2, 0, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    u64 total = 0;
    for (int pass = 0; pass < 7; ++pass) {
        // Counts the columns from the pass's start in its steps, rounded up. At width 5, pass 1
        // starts at 4 and has (5 - 4 + 7) / 8 = 1 column; at width 4 it has none, and an empty
        // pass has no filter bytes either.
        const u64 columns = h.width > x0[pass] ? (h.width - x0[pass] + dx[pass] - 1) / dx[pass] : 0;
        const u64 rows = h.height > y0[pass] ? (h.height - y0[pass] + dy[pass] - 1) / dy[pass] : 0;
        if (columns && rows) total += rows * (1 + RowBytes(columns, h.bitsPerPixel));
    }
    return total;
}

bool ReadHeader(Stream* stream, Header* header) {
    u8 bytes[13];
    if (StreamRead(stream, bytes, sizeof bytes) != sizeof bytes) return false;
    // Samples a pixel, by colour type; 0 stands at the types PNG does not define. Type 6 with
    // 8-bit samples gives 8 * 4 = 32 bits.
    static const u32 kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    header->width = ReadU32(bytes);
    header->height = ReadU32(bytes + 4);
    header->bitsPerPixel = bytes[9] < 7 ? bytes[8] * kChannels[bytes[9]] : 0;
    header->interlaced = bytes[12] == 1;
    return StreamSkip(stream, 4) != nullptr;  // the checksum
}

class Inflater {
public:
    explicit Inflater(u64 promised) : promised_(promised) { ready_ = inflateInit(&z_) == Z_OK; }
    ~Inflater() {
        if (ready_) inflateEnd(&z_);
    }
    // Inflates one piece: false once the output passes the promise, the
    // stream has ended or it cannot go on.
    bool Feed(u8* data, u32 size) {
        z_.next_in = data;
        z_.avail_in = size;
        while (ready_ && z_.avail_in) {
            // Each round overwrites the last one's output, since only its amount matters.
            z_.next_out = scratch_;
            z_.avail_out = sizeof scratch_;
            const int result = inflate(&z_, Z_NO_FLUSH);
            produced_ += sizeof scratch_ - z_.avail_out;
            if (produced_ > promised_) overflowed_ = true;
            if (overflowed_ || result != Z_OK) return false;
        }
        return ready_;
    }
    bool Overflowed() const { return overflowed_; }

    u8 input[kPiece];

private:
    z_stream z_{};
    bool ready_ = false;
    bool overflowed_ = false;
    u64 promised_;
    u64 produced_ = 0;
    u8 scratch_[kPiece];
};

PNGBound Check(Stream* stream) {
    u8 bytes[8];
    if (StreamRead(stream, bytes, 8) != 8) return PNGBound::Within;  // the signature
    Header header;
    bool haveHeader = false;
    Inflater* inflater = nullptr;
    PNGBound bound = PNGBound::Within;
    while (StreamRead(stream, bytes, 8) == 8) {
        u32 length = ReadU32(bytes);
        if (!haveHeader) {
            if (std::memcmp(bytes + 4, "IHDR", 4) != 0 || length != 13 || !ReadHeader(stream, &header)) break;
            haveHeader = true;
            if (!ImageFileSizeAllowed(header.width, header.height, header.bitsPerPixel)) {
                bound = PNGBound::TooLarge;
                break;
            }
            inflater = new Inflater(PromisedBytes(header));
            if (!inflater) break;
            continue;
        }
        if (std::memcmp(bytes + 4, "IDAT", 4) != 0) {
            // The extra 4 bytes are the chunk's checksum; the sum is 64-bit so that a huge length
            // cannot wrap round.
            if (std::memcmp(bytes + 4, "IEND", 4) == 0 || !StreamSkip(stream, u64{length} + 4)) break;
            continue;
        }
        bool goOn = true;
        while (length && goOn) {
            const u32 size = length < kPiece ? length : kPiece;
            goOn = StreamRead(stream, inflater->input, size) == size && inflater->Feed(inflater->input, size);
            length -= size;
        }
        // Feed also returns false at the normal end of the data, so the overflow has to be asked
        // for separately.
        if (inflater->Overflowed()) bound = PNGBound::TooMuchData;
        if (!goOn || !StreamSkip(stream, 4)) break;
    }
    delete inflater;
    return bound;
}

}  // namespace

PNGBound PNGCheckBounds(const char* fileName) {
    Stream* stream = StreamOpen(StreamTypeFileName, StreamAccessRead, fileName);
    if (!stream) return PNGBound::Within;
    const PNGBound bound = Check(stream);
    StreamClose(stream, nullptr);
    return bound;
}
