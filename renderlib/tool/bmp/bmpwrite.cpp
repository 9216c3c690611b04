/*
 * Writes an image as an uncompressed 24-bit bitmap: a 54-byte header, then the rows from the
 * bottom up, each padded to a multiple of 4 bytes. Palettised pixels are looked up on the way, and
 * alpha is dropped. The size functions serve both the header fields and the row padding, so the
 * two agree. The arguments are checked before the stream is opened, so a refused image creates no
 * file.
 */
#include <cstring>

#include "base/endian.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/tool/bmp/bmp.h"

namespace {

constexpr bool KnownKind(i32 kind) { return kind == BMPHeaderKindInfo || kind == BMPHeaderKindCore; }

constexpr i32 Kind = BMPHeaderKindInfo;  // the writer's headers
constexpr u32 HeaderBytes = 54;            // room for them: BMPHeaderSize(Kind)

u32 RowSize(i32 width) { return BMPRowSize(Kind, width); }

void MakeHeader(u8* header, const Image* image) {
    std::memset(header, 0, HeaderBytes);
    header[0] = 'B';
    header[1] = 'M';
    // The size of the whole file: a 5 by 2 image gives 54 + 16 * 2 = 86.
    LE_WriteU32(header + 2, BMPHeaderSize(Kind) + RowSize(image->width) * static_cast<u32>(image->height));
    LE_WriteU32(header + 10, BMPHeaderSize(Kind));
    LE_WriteU32(header + BMPFileHeaderSize(Kind), BMPInfoHeaderSize(Kind));
    LE_WriteI32(header + 18, image->width);
    // A positive height marks the rows as bottom-up, the order WriteRows uses.
    LE_WriteI32(header + 22, image->height);
    LE_WriteU16(header + 26, 1);
    LE_WriteU16(header + 28, 24);
}

// Points at the pixel's red, green, blue bytes, in the row itself or in the palette. For 4-bit
// images the high half of the index byte is masked off, keeping the index within 16 entries.
const u8* Colour(const Image* image, const u8* row, i32 x) {
    if (image->depth == 32) return row + x * 4;
    return image->palette + (row[x] & (image->depth == 4 ? 0xF : 0xFF)) * 4;
}

// Rows bottom-up as blue, green, red; through a row buffer when there is
// memory for one, else three bytes at a time.
bool WriteRows(Stream* stream, const Image* image) {
    const std::size_t pixelBytes = static_cast<std::size_t>(image->width) * 3;
    const u8 zeros[3] = {};
    // 0 to 3 bytes, so zeros[] is long enough: width 5 has 15 pixel bytes and 1 of padding.
    const std::size_t padding = RowSize(image->width) - pixelBytes;
    // An image of no width still asks for one byte, so that null means only a lack of memory.
    auto* buffer = static_cast<u8*>(engineInstance->memoryFuncs.alloc(pixelBytes > 0 ? pixelBytes : 1));
    bool written = true;
    for (i32 y = image->height - 1; y >= 0 && written; --y) {
        const u8* row = image->pixels + static_cast<std::size_t>(y) * image->stride;
        for (i32 x = 0; x < image->width && written; ++x) {
            const u8* colour = Colour(image, row, x);
            const u8 bgr[3] = {colour[2], colour[1], colour[0]};
            if (buffer)
                std::memcpy(buffer + x * 3, bgr, 3);
            else
                written = StreamWrite(stream, bgr, 3) != nullptr;
        }
        if (written && buffer) written = StreamWrite(stream, buffer, pixelBytes) != nullptr;
        if (written && padding > 0) written = StreamWrite(stream, zeros, padding) != nullptr;
    }
    if (buffer) engineInstance->memoryFuncs.free(buffer);
    return written;
}

}  // namespace

u32 BMPFileHeaderSize(i32 kind) { return KnownKind(kind) ? 14 : 0; }

u32 BMPInfoHeaderSize(i32 kind) {
    if (kind == BMPHeaderKindInfo) return 40;
    return kind == BMPHeaderKindCore ? 12 : 0;
}

u32 BMPHeaderSize(i32 kind) { return BMPFileHeaderSize(kind) + BMPInfoHeaderSize(kind); }

u32 BMPRowSize(i32 kind, i32 width) {
    // Rounds the bits up to whole 32-bit words: width 5 is 120 bits, (120 + 31) / 32 = 4 words, 16
    // bytes.
    return KnownKind(kind) && width > 0 ? (24 * static_cast<u32>(width) + 31) / 32 * 4 : 0;
}

Image* BMPImageWrite(Image* image, const char* fileName) {
    if (!image || !fileName) {
        ErrorReport(BMPModuleId, ErrNullArgument);
        return nullptr;
    }
    const bool palettised = image->depth == 4 || image->depth == 8;
    if (!palettised && image->depth != 32) {
        ErrorReport(BMPModuleId, ErrImageDepth);
        return nullptr;
    }
    if (!image->pixels || (palettised && !image->palette) || image->width < 0 || image->height < 0) {
        ErrorReport(BMPModuleId, ErrNullArgument);
        return nullptr;
    }
    Stream* stream = StreamOpen(StreamTypeFileName, StreamAccessWrite, fileName);
    if (!stream) return nullptr;
    u8 header[HeaderBytes];
    MakeHeader(header, image);
    const bool written = StreamWrite(stream, header, HeaderBytes) && WriteRows(stream, image);
    StreamClose(stream, nullptr);
    // The result is the caller's own image, not a copy.
    return written ? image : nullptr;
}
