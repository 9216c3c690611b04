/*
 * Decodes a Windows bitmap from a stream into a new image: palettised pixels become one index byte
 * each, direct colour becomes red, green, blue and alpha bytes. The stream is only read forwards,
 * through header, masks and palette and then a skip to the pixel data, so each step depends on the
 * one before and on a running count of the bytes consumed. One record owns the stream, image and
 * row buffer, and its destructor releases them however the read ends; on success the image is
 * taken out of it first.
 */
#include <bit>
#include <cstring>

#include "base/endian.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/tool/bmp/bmp.h"

namespace {

constexpr u32 CoreHeaderSize = 12;
constexpr u32 InfoHeaderSize = 40;
// Headers from this size on hold the colour masks, from the next the alpha
// mask; shorter ones are followed by the colour masks when they are used.
constexpr u32 MaskHeaderSize = 52;
constexpr u32 AlphaMaskHeaderSize = 56;

enum : u32 {
    CompressionNone = 0,
    CompressionRle8 = 1,
    CompressionRle4 = 2,
    CompressionBitFields = 3,
};

// Red, green, blue and alpha masks of a direct-colour pixel; an alpha mask of
// 0 means opaque.
struct Masks {
    u32 channel[4];
};

// Without masks in the file: 16-bit pixels are 5-5-5, 32-bit pixels
// blue, green, red and an unused byte.
constexpr Masks Masks555 = {{0x7C00, 0x03E0, 0x001F, 0}};
constexpr Masks Masks888 = {{0xFF0000, 0x00FF00, 0x0000FF, 0}};

struct Header {
    // Counted from the start of the file, like Reading's consumed.
    u32 dataOffset;
    u32 headerSize;
    i32 width;
    i32 height;  // negative: rows top-down
    i32 bitCount;
    u32 compression;
    u32 coloursUsed;
    Masks masks;
};

// What a read holds; released whatever the outcome.
struct Reading {
    Stream* stream = nullptr;
    Image* image = nullptr;
    u8* row = nullptr;
    // Bytes taken from the start of the file, which gives the distance left to the pixel data.
    i64 consumed = 0;

    ~Reading() {
        if (row) engineInstance->memoryFuncs.free(row);
        if (image) ImageDestroy(image);
        if (stream) StreamClose(stream, nullptr);
    }
    bool Read(void* buffer, std::size_t bytes) {
        if (StreamRead(stream, buffer, bytes) != bytes) return false;
        consumed += static_cast<i64>(bytes);
        return true;
    }
    // A count of 0 leaves the stream alone. Callers must not pass a negative one, as the stream
    // cannot go back.
    bool Skip(i64 bytes) {
        if (bytes > 0 && !StreamSkip(stream, static_cast<std::size_t>(bytes))) return false;
        consumed += bytes;
        return true;
    }
};

void Fail(i32 code) { ErrorReport(BMPModuleId, code); }

// For a 40-byte header with bit fields: three masks follow it in the file, and no alpha mask, so
// the pixels come out opaque.
bool ReadMasks(Reading* reading, Header* header) {
    u8 bytes[12];
    if (!reading->Read(bytes, sizeof(bytes))) return false;
    for (int i = 0; i < 3; ++i) header->masks.channel[i] = LE_ReadU32(bytes + 4 * i);
    header->masks.channel[3] = 0;
    return true;
}

bool ReadHeader(Reading* reading, Header* header) {
    u8 bytes[AlphaMaskHeaderSize];
    // The signature is tested first; the next 14 bytes complete the 14-byte file header and the
    // info header's size field, 18 bytes in all.
    if (!reading->Read(bytes, 4) || bytes[0] != 'B' || bytes[1] != 'M') return false;
    if (!reading->Read(bytes + 4, 14)) return false;
    header->dataOffset = LE_ReadU32(bytes + 10);
    header->headerSize = LE_ReadU32(bytes + 14);
    if (header->headerSize == CoreHeaderSize) {
        // The size field is already read, so 8 of the 12 bytes remain; sizes here are 16-bit.
        if (!reading->Read(bytes, 8)) return false;
        header->width = LE_ReadI16(bytes);
        header->height = LE_ReadI16(bytes + 2);
        header->bitCount = LE_ReadU16(bytes + 6);
        header->compression = CompressionNone;
        header->coloursUsed = 0;
        return true;
    }
    // Smaller headers lack the fields read below.
    if (header->headerSize < InfoHeaderSize) {
        Fail(ErrImageDepth);
        return false;
    }
    // Only the first 56 bytes are of use, which also bounds the read into bytes[]. A 108-byte
    // header keeps 56 and skips 52.
    const u32 kept = header->headerSize < AlphaMaskHeaderSize ? header->headerSize : AlphaMaskHeaderSize;
    if (!reading->Read(bytes, kept - 4)) return false;
    // The size field is not in bytes[] now, so each index is 4 below the header offset: the colour
    // count at header offset 32 is at bytes + 28.
    header->width = LE_ReadI32(bytes);
    header->height = LE_ReadI32(bytes + 4);
    header->bitCount = LE_ReadU16(bytes + 10);
    header->compression = LE_ReadU32(bytes + 12);
    header->coloursUsed = LE_ReadU32(bytes + 28);
    // These defaults stand unless the file uses bit fields, which replace them below.
    header->masks = header->bitCount == 32 ? Masks888 : Masks555;
    if (!reading->Skip(static_cast<i64>(header->headerSize) - kept)) return false;
    if (header->compression != CompressionBitFields) return true;
    // A 52-byte header holds the three colour masks but gets alpha 0; from 56 bytes on the fourth
    // mask is taken too.
    if (header->headerSize < MaskHeaderSize) return ReadMasks(reading, header);
    // Mask i sits at header offset 40 + 4i (bytes[] starts at offset 4).
    for (u32 i = 0; i < 4; ++i)
        header->masks.channel[i] = 44 + 4 * i <= kept ? LE_ReadU32(bytes + 36 + 4 * i) : 0;
    return true;
}

bool KnownBitCount(i32 bitCount) {
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 15:
    case 16:
    case 24:
    case 32:
        return true;
    default:
        return false;
    }
}

// Bits a stored pixel takes: 15-bit pixels are stored as 16-bit words.
i64 StoredBits(i32 bitCount) { return bitCount == 15 ? 16 : bitCount; }

// 1-bit pixels widen to a 4-bit image; direct colour of any size becomes 32-bit.
i32 ImageDepth(i32 bitCount) {
    if (bitCount <= 4) return 4;
    return bitCount == 8 ? 8 : 32;
}

void SetColour(u8* out, u8 r, u8 g, u8 b) {
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = 255;
}

// A channel of v scaled to 8 bits: its top bits, or its bits moved up.
u8 Channel(u32 v, u32 mask) {
    // Must come first: for a mask of 0 the shift would be 32, which is undefined for a u32.
    if (mask == 0) return 0;
    // Mask 0x7C00 gives shift 10 and 5 bits, so a full channel of 31 becomes 31 << 3 = 248. An
    // 8-bit mask passes its value unchanged.
    const int shift = std::countr_zero(mask);
    const int bits = std::bit_width(mask >> shift);
    const u32 value = (v & mask) >> shift;
    return static_cast<u8>(bits >= 8 ? value >> (bits - 8) : value << (8 - bits));
}

void SetMasked(u8* out, u32 v, const Masks& masks) {
    SetColour(out, Channel(v, masks.channel[0]), Channel(v, masks.channel[1]), Channel(v, masks.channel[2]));
    // Without an alpha mask the 255 from SetColour stays.
    if (masks.channel[3]) out[3] = Channel(v, masks.channel[3]);
}

void ConvertRow(const u8* in, u8* out, i32 width, i32 bitCount, const Masks& masks) {
    for (i32 x = 0; x < width; ++x) {
        switch (bitCount) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 reads bit 5 of in[1].
            out[x] = static_cast<u8>((in[x / 8] >> (7 - x % 8)) & 1);
            break;
        case 4:
            // Even pixels are in the high half of the byte, odd ones in the low half.
            out[x] = static_cast<u8>(x % 2 ? in[x / 2] & 0xF : in[x / 2] >> 4);
            break;
        case 8:
            out[x] = in[x];
            break;
        case 15:
        case 16:
            SetMasked(out + x * 4, LE_ReadU16(in + x * 2), masks);
            break;
        case 24:
            SetColour(out + x * 4, in[x * 3 + 2], in[x * 3 + 1], in[x * 3]);
            break;
        case 32:
            SetMasked(out + x * 4, LE_ReadU32(in + x * 4), masks);
            break;
        }
    }
}

bool ReadPalette(Reading* reading, const Header& header) {
    // Called for 8 bits or fewer, so there are at most 256 entries and they fit in bytes[].
    const i32 maxEntries = 1 << header.bitCount;
    i32 entries = maxEntries;
    if (header.headerSize != CoreHeaderSize && header.coloursUsed > 0 &&
        header.coloursUsed <= static_cast<u32>(maxEntries))
        entries = static_cast<i32>(header.coloursUsed);
    i32 entrySize = 0;
    // Core headers have 3-byte entries and 40-byte headers 4-byte ones; a palette after a header
    // of another size is refused.
    if (header.headerSize == CoreHeaderSize) entrySize = 3;
    if (header.headerSize == InfoHeaderSize) entrySize = 4;
    if (entrySize == 0) {
        Fail(ErrImageDepth);
        return false;
    }
    u8 bytes[256 * 4];
    if (!reading->Read(bytes, static_cast<std::size_t>(entries * entrySize))) return false;
    u8* palette = reading->image->palette;
    // Entries the file does not give stay zero: a 1-bit bitmap fills 2 of the 16.
    std::memset(palette, 0, reading->image->depth == 4 ? 16 * 4 : 256 * 4);
    for (i32 i = 0; i < entries; ++i) {
        const u8* entry = bytes + i * entrySize;
        // Entries are stored blue, green, red; a fourth byte is ignored and alpha set to 255.
        SetColour(palette + i * 4, entry[2], entry[1], entry[0]);
    }
    return true;
}

// index counts rows in file order: in a bottom-up bitmap of height 10, index 0 is image row 9.
u8* ImageRow(const Image* image, i32 index, bool topDown) {
    const i32 y = topDown ? index : image->height - 1 - index;
    return image->pixels + static_cast<std::size_t>(y) * image->stride;
}

bool ReadRows(Reading* reading, const Header& header, bool topDown) {
    Image* image = reading->image;
    // The width is rounded up to 8 pixels of whole bytes, which is never less than the padded row
    // read into it.
    const i64 bufferBytes = (i64{image->width} + 7) / 8 * 8 * ((StoredBits(header.bitCount) + 7) / 8);
    reading->row = static_cast<u8*>(engineInstance->memoryFuncs.alloc(static_cast<std::size_t>(bufferBytes)));
    if (!reading->row) {
        Fail(ErrOutOfMemory);
        return false;
    }
    // Stored rows are padded to a multiple of 4: five 24-bit pixels are 15 bytes, read as 16.
    const auto rowBytes = static_cast<std::size_t>(((StoredBits(header.bitCount) * image->width + 7) / 8 + 3) & ~i64{3});
    for (i32 i = 0; i < image->height; ++i) {
        if (!reading->Read(reading->row, rowBytes)) return false;
        ConvertRow(reading->row, ImageRow(image, i, topDown), image->width, header.bitCount, header.masks);
    }
    return true;
}

// Runs and literals must stay inside the row; rows and pixels the data does
// not reach are index 0.
bool ReadRle8Rows(Reading* reading, bool topDown) {
    Image* image = reading->image;
    // Cleared beforehand because the data may end a row or the whole bitmap early.
    for (i32 y = 0; y < image->height; ++y) std::memset(ImageRow(image, y, topDown), 0, static_cast<std::size_t>(image->width));
    const i64 width = image->width;
    for (i32 i = 0; i < image->height; ++i) {
        u8* row = ImageRow(image, i, topDown);
        i64 x = 0;
        // The data is byte pairs. A count above 0 repeats the value, so 5, 7 is five pixels of
        // index 7; after a count of 0 the value is a code: 0 ends the row, 1 the bitmap, 2 is a
        // jump, which fails the read, and 3 or more is that many literal pixels.
        for (;;) {
            u8 pair[2];
            if (!reading->Read(pair, 2)) return false;
            const i64 count = pair[0];
            const i64 value = pair[1];
            if (count > 0) {
                if (x + count > width) return false;
                std::memset(row + x, pair[1], static_cast<std::size_t>(count));
                x += count;
            } else if (value == 0) {
                break;
            } else if (value == 1) {
                return true;
            } else if (value == 2) {
                return false;
            } else {
                if (x + value > width) return false;
                if (!reading->Read(row + x, static_cast<std::size_t>(value))) return false;
                u8 pad;
                // Literals are padded to an even length, so three pixels are followed by one byte
                // to drop.
                if ((value & 1) && !reading->Read(&pad, 1)) return false;
                x += value;
            }
        }
    }
    return true;
}

bool ReadImage(Reading* reading) {
    Header header{};
    if (!ReadHeader(reading, &header)) return false;
    const bool core = header.headerSize == CoreHeaderSize;
    if (!core && header.compression == CompressionRle4) {
        Fail(ErrImageDepth);
        return false;
    }
    // 24- and 32-bit pixels are read as plain rows whatever the compression field says, 4-bit
    // run-length aside, which is refused above.
    const bool direct = header.bitCount == 24 || header.bitCount == 32;
    const bool rle8 = !direct && header.compression == CompressionRle8 && header.bitCount == 8;
    const bool masked = header.compression == CompressionBitFields && header.bitCount == 16;
    if (!KnownBitCount(header.bitCount) || (!direct && !rle8 && !masked && header.compression != CompressionNone)) {
        Fail(ErrImageDepth);
        return false;
    }
    // INT32_MIN is refused because it cannot be negated for the height below.
    if (header.width <= 0 || header.height == 0 || header.height == INT32_MIN) {
        Fail(ErrImageSizes);
        return false;
    }
    const bool topDown = header.height < 0;
    const i32 height = topDown ? -header.height : header.height;
    // Comes before the image is created, so that refused sizes allocate nothing.
    if (!ImageFileSizeAllowed(header.width, height, header.bitCount)) {
        Fail(ErrImageSizes);
        return false;
    }

    reading->image = ImageCreate(header.width, height, ImageDepth(header.bitCount));
    if (!reading->image || !ImageAllocatePixels(reading->image)) return false;
    if (header.bitCount <= 8 && !ReadPalette(reading, header)) return false;

    // The pixel data cannot start inside what is already read. An 8-bit file with a 40-byte header
    // and full palette has consumed 14 + 40 + 1024 = 1078 bytes here.
    if (header.dataOffset < reading->consumed) {
        Fail(ErrImageSizes);
        return false;
    }
    if (!reading->Skip(header.dataOffset - reading->consumed)) return false;

    return rle8 ? ReadRle8Rows(reading, topDown) : ReadRows(reading, header, topDown);
}

}  // namespace

Image* BMPImageRead(const char* fileName) {
    if (!fileName) {
        Fail(ErrNullArgument);
        return nullptr;
    }
    Reading reading;
    reading.stream = StreamOpen(StreamTypeFileName, StreamAccessRead, fileName);
    if (!reading.stream || !ReadImage(&reading)) return nullptr;
    Image* image = reading.image;
    // Taken from the record, or its destructor would destroy the image being returned.
    reading.image = nullptr;
    return image;
}
