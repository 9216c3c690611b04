/*
 * Builds bitmap files byte by byte, reads them through the BMP reader and compares sizes, depth
 * and pixels, then writes images and checks the bytes that come out. A BmpFile describes a file,
 * Encode turns it into bytes, and the fixture's Read stores those bytes and loads them back. Since
 * Encode stores what it is told without checking it, the same path makes both good and malformed
 * files. The write tests share one small sample image, and one of them swaps the engine's
 * allocator for a while.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/endian.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/imagefiles.h"
#include "renderlib/src/imageformat.h"
#include "renderlib/tool/bmp/bmp.h"

namespace {

using Bytes = std::vector<u8>;

// A bitmap file as stored: headers, palette entries and pixel data as given.
struct BmpFile {
    // The size decides the layout in Encode: 12 stores 16-bit sizes, 40 or more stores 32-bit
    // sizes, and a size between them leaves the fields after it zero.
    u32 headerSize = 40;
    i32 width = 0;
    // Negative for rows stored from the top down; otherwise the bottom row comes first.
    i32 height = 0;
    u16 bitCount = 24;
    u32 compression = 0;
    // Zero leaves the count to the reader, which then takes the full palette for the bit count,
    // such as two entries at 1 bit.
    u32 coloursUsed = 0;
    std::vector<u32> masks{};  // inside a header of 52 bytes or more, else after it
    Bytes palette{};  // stored entries
    Bytes data{};     // stored pixel data
    i64 offset = -1;  // of the pixel data; -1: right after the palette
};

// Lays out the file header, info header, masks, palette, filler and pixel data in that order. The
// output starts at 14 + headerSize zero bytes, so a field that is not written stays zero.
Bytes Encode(const BmpFile& f) {
    Bytes out(14 + f.headerSize, 0);
    out[0] = 'B';
    out[1] = 'M';
    // Counts masks that follow the header; those inside a larger header are already part of its
    // size.
    const std::size_t masks = f.headerSize < 52 ? 4 * f.masks.size() : 0;
    // Worked out before anything is appended, while out.size() is still the size of the two
    // headers. With a 40-byte header and three masks the pixels start at 54 + 12 = 66. A given
    // offset is stored as it stands, even when it points into the header or past the end.
    const u32 offset =
        f.offset >= 0 ? static_cast<u32>(f.offset) : static_cast<u32>(out.size() + masks + f.palette.size());
    LE_WriteU32(&out[2], static_cast<u32>(out.size() + masks + f.palette.size() + f.data.size()));
    LE_WriteU32(&out[10], offset);
    LE_WriteU32(&out[14], f.headerSize);
    // The core header has 16-bit sizes, so its later fields sit at other places than in the
    // 40-byte header.
    if (f.headerSize == 12) {
        LE_WriteI16(&out[18], static_cast<i16>(f.width));
        LE_WriteI16(&out[20], static_cast<i16>(f.height));
        LE_WriteU16(&out[22], 1);
        LE_WriteU16(&out[24], f.bitCount);
    } else if (f.headerSize >= 40) {
        LE_WriteI32(&out[18], f.width);
        LE_WriteI32(&out[22], f.height);
        LE_WriteU16(&out[26], 1);
        LE_WriteU16(&out[28], f.bitCount);
        LE_WriteU32(&out[30], f.compression);
        LE_WriteU32(&out[46], f.coloursUsed);
    }
    for (std::size_t i = 0; i < f.masks.size(); ++i) {
        if (f.headerSize < 52) out.resize(out.size() + 4);
        // Masks inside a header start at 14 + 40 = 54, and the header must be long enough to hold
        // them: four masks end at byte 70, within the 122 bytes of a 108-byte header and its file
        // header. Otherwise four bytes are added at the end for each mask.
        LE_WriteU32(f.headerSize < 52 ? &out[out.size() - 4] : &out[54 + 4 * i], f.masks[i]);
    }
    out.insert(out.end(), f.palette.begin(), f.palette.end());
    while (out.size() < offset && f.offset >= 0) out.push_back(0xEE);
    // Filler up to a given offset comes first: with offset 100 and two palette entries, 54 + 8 =
    // 62 bytes are followed by 38 of filler. An offset that is already passed adds none.
    out.insert(out.end(), f.data.begin(), f.data.end());
    return out;
}

// Stored palette entries: entry i is blue i, green 2i, red 3i (and a fourth
// byte when the entries are four bytes long).
Bytes Palette(i32 entries, i32 entrySize) {
    // Values wrap at 256, so entry 100 has red 300 - 256 = 44; Entry casts in the same way and
    // stays comparable.
    Bytes palette;
    for (i32 i = 0; i < entries; ++i) {
        palette.push_back(static_cast<u8>(i));
        palette.push_back(static_cast<u8>(2 * i));
        palette.push_back(static_cast<u8>(3 * i));
        if (entrySize == 4) palette.push_back(0x55);
    }
    return palette;
}

// The palette colour of stored entry i.
Bytes Entry(i32 i) { return Bytes{static_cast<u8>(3 * i), static_cast<u8>(2 * i), static_cast<u8>(i), 255}; }

class Bitmaps : public ImageFiles {
protected:
    // The caller owns the image and destroys it; a refused file gives null. The file is
    // overwritten by the next call.
    Image* Read(const BmpFile& file) {
        WriteFile("in.bmp", Encode(file));
        return BMPImageRead("in.bmp");
    }
};

// Every pixel's index (palettised images) or colour, row by row from the top.
Bytes Pixels(const Image* image) {
    // A 32-bit image gives four bytes a pixel and other depths give one, so the length of the
    // result depends on the depth.
    Bytes pixels;
    for (i32 y = 0; y < image->height; ++y)
        for (i32 x = 0; x < image->width; ++x) {
            if (image->depth == 32) {
                const Bytes colour = ColourAt(image, x, y);
                pixels.insert(pixels.end(), colour.begin(), colour.end());
            } else {
                pixels.push_back(IndexAt(image, x, y));
            }
        }
    return pixels;
}

TEST_F(Bitmaps, ReadsEveryBitCount) {
    struct Case {
        const char* what;
        BmpFile file;
        // The depth of the image made, not of the file: 1 and 4 bits give 4, 8 bits give 8, and
        // higher counts give 32.
        i32 depth;
        Bytes pixels;
    };
    // Expected pixels run from the top, while stored rows run from the bottom unless the height is
    // negative. In the first case 0xAA 0x80 is the bottom row, 1 0 1 0 and so on, and comes second
    // in the result. Narrow channels are shifted up, not stretched: five set bits give 248, six
    // give 252. Wide ones lose their low bits: in the 10-bit case the word is 0x200003FF, so red
    // is 0x200 >> 2 = 128 and blue 0x3FF >> 2 = 255. Without an alpha mask a pixel is opaque,
    // whatever its fourth byte holds.
    const Case cases[] = {
        {"1 bit, two entries when none are counted",
         {.width = 10, .height = 2, .bitCount = 1, .palette = Palette(2, 4),
          .data = {0xAA, 0x80, 0, 0, 0xFF, 0xC0, 0, 0}},
         4,
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}},
        {"4 bit, three entries counted",
         {.width = 3, .height = 1, .bitCount = 4, .coloursUsed = 3, .palette = Palette(3, 4), .data = {0x21, 0x00, 0, 0}},
         4,
         {2, 1, 0}},
        {"8 bit, too many entries counted",
         {.width = 2, .height = 1, .bitCount = 8, .coloursUsed = 300, .palette = Palette(256, 4), .data = {255, 1, 0, 0}},
         8,
         {255, 1}},
        {"8 bit, core header",
         {.headerSize = 12, .width = 2, .height = 2, .bitCount = 8, .palette = Palette(256, 3),
          .data = {3, 4, 0, 0, 1, 2, 0, 0}},
         8,
         {1, 2, 3, 4}},
        {"8 bit, gap before the pixels",
         {.width = 1, .height = 1, .bitCount = 8, .coloursUsed = 2, .palette = Palette(2, 4), .data = {1, 0, 0, 0},
          .offset = 100},
         8,
         {1}},
        {"16 bit without masks is 5-5-5",
         {.width = 2, .height = 1, .bitCount = 16, .data = {0x00, 0x7C, 0xE0, 0x03}},
         32,
         {248, 0, 0, 255, 0, 248, 0, 255}},
        {"15 bit 5-5-5",
         {.width = 2, .height = 1, .bitCount = 15, .data = {0x00, 0x7C, 0x1F, 0x00}},
         32,
         {248, 0, 0, 255, 0, 0, 248, 255}},
        {"24 bit, one pixel wide",
         {.width = 1, .height = 2, .bitCount = 24, .data = {1, 2, 3, 0, 4, 5, 6, 0}},
         32,
         {6, 5, 4, 255, 3, 2, 1, 255}},
        {"24 bit, top-down",
         {.width = 1, .height = -2, .bitCount = 24, .data = {1, 2, 3, 0, 4, 5, 6, 0}},
         32,
         {3, 2, 1, 255, 6, 5, 4, 255}},
        {"32 bit",
         {.width = 2, .height = 1, .bitCount = 32, .data = {1, 2, 3, 9, 4, 5, 6, 9}},
         32,
         {3, 2, 1, 255, 6, 5, 4, 255}},
        {"32 bit with the usual channel masks",
         {.width = 1, .height = 1, .bitCount = 32, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF},
          .data = {7, 8, 9, 0}},
         32,
         {9, 8, 7, 255}},
        {"32 bit with red in the low byte",
         {.width = 1, .height = 1, .bitCount = 32, .compression = 3, .masks = {0xFF, 0xFF00, 0xFF0000},
          .data = {7, 8, 9, 0}},
         32,
         {7, 8, 9, 255}},
        {"32 bit, 10 bits a channel",
         {.width = 1, .height = 1, .bitCount = 32, .compression = 3, .masks = {0x3FF00000, 0xFFC00, 0x3FF},
          .data = {0xFF, 0x03, 0x00, 0x20}},
         32,
         {128, 0, 255, 255}},
        {"16 bit with 5-6-5 masks",
         {.width = 2, .height = 1, .bitCount = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
          .data = {0x00, 0xF8, 0xE0, 0x07}},
         32,
         {248, 0, 0, 255, 0, 252, 0, 255}},
        {"16 bit 4-4-4-4 with alpha, masks inside a large header",
         {.headerSize = 124, .width = 1, .height = 1, .bitCount = 16, .compression = 3,
          .masks = {0x0F00, 0x00F0, 0x000F, 0xF000}, .data = {0x5A, 0x83, 0, 0}},
         32,
         {48, 80, 160, 128}},
        {"32 bit with an alpha mask",
         {.headerSize = 108, .width = 1, .height = 1, .bitCount = 32, .compression = 3,
          .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, .data = {1, 2, 3, 4}},
         32,
         {3, 2, 1, 4}},
        {"24 bit, larger info header",
         {.headerSize = 124, .width = 1, .height = 1, .bitCount = 24, .data = {1, 2, 3, 0}},
         32,
         {3, 2, 1, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image* image = Read(c.file);
        // A null image has to stop the test here, because the checks below read through it.
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, c.file.width);
        // A top-down file has a negative height, but the image has a positive one.
        EXPECT_EQ(image->height, std::abs(c.file.height));
        EXPECT_EQ(image->depth, c.depth);
        EXPECT_EQ(Pixels(image), c.pixels);
        ImageDestroy(image);
    }
}

TEST_F(Bitmaps, PalettesBecomeOpaqueRgbEntries) {
    // The left pixel is the high half of the byte, so 0x20 selects entry 2, which is red 6, green
    // 4, blue 2. The fourth stored byte is dropped and alpha becomes 255.
    Image* image = Read({.width = 1, .height = 1, .bitCount = 4, .coloursUsed = 3, .palette = Palette(3, 4),
                         .data = {0x20, 0, 0, 0}});
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ColourAt(image, 0, 0), Entry(2));
    // Three entries are stored, so entry 3 is the first one the file does not fill, and it must be
    // zero.
    EXPECT_EQ(Bytes(image->palette + 3 * 4, image->palette + 4 * 4), (Bytes{0, 0, 0, 0}));
    ImageDestroy(image);

    // Entries after a core header are three bytes long. The top bit of 0x80 is the left pixel and
    // selects entry 1.
    image = Read({.headerSize = 12, .width = 1, .height = 1, .bitCount = 1, .palette = Palette(2, 3), .data = {0x80, 0, 0, 0}});
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ColourAt(image, 0, 0), Entry(1));
    ImageDestroy(image);
}

TEST_F(Bitmaps, ReadsRunLengthRows) {
    struct Case {
        const char* what;
        i32 width, height;
        Bytes data;
        Bytes pixels;
    };
    // A pair is a count and a value; a zero count starts a literal of three or more bytes, an end
    // of row (0, 0) or the end of the bitmap (0, 1). In the first case 3 7 1 9 fills the bottom
    // row with 7 7 7 9. The literal of three is followed by a pad byte that must be skipped, while
    // the literal of four has none. Pixels not reached before the end of the bitmap stay 0, as in
    // the top row 4 4 0 0.
    const Case cases[] = {
        {"runs, literals with a pad byte, end of bitmap",
         4, 3,
         {3, 7, 1, 9, 0, 0,  // bottom row
          0, 3, 10, 11, 12, 0xEE, 1, 5, 0, 0,
          2, 4, 0, 1},
         {4, 4, 0, 0, 10, 11, 12, 5, 7, 7, 7, 9}},
        {"even literal run", 4, 1, {0, 4, 1, 2, 3, 4, 0, 1}, {1, 2, 3, 4}},
        {"end of bitmap in the first row", 2, 3, {2, 6, 0, 1}, {0, 0, 0, 0, 6, 6}},
        {"data after the last row is not read", 1, 1, {1, 3, 0, 0, 9, 9, 9}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image* image = Read({.width = c.width, .height = c.height, .bitCount = 8, .compression = 1,
                             .palette = Palette(256, 4), .data = c.data});
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->depth, 8);
        EXPECT_EQ(Pixels(image), c.pixels);
        ImageDestroy(image);
    }
}

TEST_F(Bitmaps, MalformedFilesGiveNothing) {
    struct Case {
        const char* what;
        Bytes bytes;
        // A case with 0 must still give null, but its error record is not compared.
        i32 code;  // the error left by the reader, 0 for none of its own
    };
    // A row is 4 * 3 = 12 bytes and needs no padding, so four rows are 48 bytes and the whole file
    // is 54 + 48 = 102.
    const BmpFile rgb{.width = 4, .height = 4, .bitCount = 24, .data = Bytes(48, 1)};
    // Has no pixel data of its own; the run-length cases below supply it.
    const BmpFile rle{.width = 4, .height = 2, .bitCount = 8, .compression = 1, .palette = Palette(256, 4)};
    // Takes the file by value, so a change made for one case does not reach the next.
    auto with = [](BmpFile file, auto change) {
        change(file);
        return Encode(file);
    };
    const Bytes whole = Encode(rgb);
    // Bad header fields leave an error code, while files that end early or hold broken run-length
    // data just give null. INT32_MIN is a case of its own because it has no positive counterpart
    // in 32 bits. The run-length rows are four pixels wide: 5 overruns one at once, and 3 + 3
    // overruns it on the second run. In the case of masks cut short the file ends at byte 54,
    // where the first mask should be.
    const Case cases[] = {
        {"empty", {}, 0},
        {"not a bitmap", [&] { Bytes b = whole; b[1] = 'X'; return b; }(), 0},
        {"cut in the file header", Bytes(whole.begin(), whole.begin() + 10), 0},
        {"cut in the info header", Bytes(whole.begin(), whole.begin() + 30), 0},
        {"cut in the pixels", Bytes(whole.begin(), whole.end() - 20), 0},
        {"cut in the palette", with(BmpFile{.width = 1, .height = 1, .bitCount = 8, .palette = Palette(100, 4)}, [](BmpFile&) {}), 0},
        {"info header of 20 bytes", with(rgb, [](BmpFile& f) { f.headerSize = 20; }), ErrImageDepth},
        {"palette after a larger header", with(BmpFile{.headerSize = 124, .width = 1, .height = 1, .bitCount = 8, .palette = Palette(256, 4), .data = {0, 0, 0, 0}}, [](BmpFile&) {}), ErrImageDepth},
        {"bit count 2", with(rgb, [](BmpFile& f) { f.bitCount = 2; }), ErrImageDepth},
        {"bit count 0", with(rgb, [](BmpFile& f) { f.bitCount = 0; }), ErrImageDepth},
        {"4-bit run lengths", with(rgb, [](BmpFile& f) { f.bitCount = 4; f.compression = 2; }), ErrImageDepth},
        {"8-bit run lengths on a 4-bit file", with(rgb, [](BmpFile& f) { f.bitCount = 4; f.compression = 1; }), ErrImageDepth},
        {"channel masks on an 8-bit file", with(rgb, [](BmpFile& f) { f.bitCount = 8; f.compression = 3; f.masks = {1, 2, 4}; }), ErrImageDepth},
        {"channel masks cut short", with(rgb, [](BmpFile& f) { f.bitCount = 16; f.compression = 3; f.data.clear(); f.offset = 54; }), 0},
        {"width 0", with(rgb, [](BmpFile& f) { f.width = 0; }), ErrImageSizes},
        {"negative width", with(rgb, [](BmpFile& f) { f.width = -4; }), ErrImageSizes},
        {"height 0", with(rgb, [](BmpFile& f) { f.height = 0; }), ErrImageSizes},
        {"smallest height", with(rgb, [](BmpFile& f) { f.height = INT32_MIN; }), ErrImageSizes},
        {"negative core width", with(rgb, [](BmpFile& f) { f.headerSize = 12; f.width = -1; }), ErrImageSizes},
        {"pixels inside the header", with(rgb, [](BmpFile& f) { f.offset = 20; }), ErrImageSizes},
        {"pixels past the end", with(rgb, [](BmpFile& f) { f.offset = 1000; f.data.clear(); }), 0},
        {"sizes beyond memory", with(rgb, [](BmpFile& f) { f.width = 0x7FFFFFFF; f.height = 0x7FFFFFFF; }), ErrImageSizes},
        // 8000 x 8000 at 24 bits is 192 MB of pixels: beyond the image file
        // limit, refused before anything is allocated.
        {"sizes beyond the image file limit", with(rgb, [](BmpFile& f) { f.width = 8000; f.height = 8000; }), ErrImageSizes},
        {"run past the row", with(rle, [](BmpFile& f) { f.data = {5, 1, 0, 0, 0, 1}; }), 0},
        {"run across two rows", with(rle, [](BmpFile& f) { f.data = {3, 1, 3, 1, 0, 1}; }), 0},
        {"literal past the row", with(rle, [](BmpFile& f) { f.data = {2, 1, 0, 3, 1, 2, 3, 0, 0, 0}; }), 0},
        {"delta", with(rle, [](BmpFile& f) { f.data = {0, 2, 1, 1, 0, 1}; }), 0},
        {"rows cut short", with(rle, [](BmpFile& f) { f.data = {4, 1, 0, 0, 2}; }), 0},
        {"literal cut short", with(rle, [](BmpFile& f) { f.data = {0, 4, 1, 2}; }), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("bad.bmp", c.bytes);
        // Called for its effect alone, so that the record compared below belongs to this file and
        // not to an earlier one.
        TakeError();
        EXPECT_EQ(BMPImageRead("bad.bmp"), nullptr);
        const ErrorRecord error = TakeError();
        if (c.code) {
            // Negative codes are expected under plugin 0, the others under the BMP module's own
            // ID.
            EXPECT_EQ(error, (ErrorRecord{c.code < 0 ? 0 : BMPModuleId, c.code}));
        }
    }
    EXPECT_EQ(BMPImageRead("missing.bmp"), nullptr);
    EXPECT_EQ(BMPImageRead(nullptr), nullptr);
}

// Each channel varies differently with the position, so swapped channels, rows or columns show up:
// pixel (2, 1) is red 12, green 102, blue 201. Alpha is 7, which makes a lost or replaced alpha
// visible too. The caller destroys the image.
Image* Sample32() {
    Image* image = MadeImage(3, 2, 32);
    for (i32 y = 0; y < 2; ++y)
        for (i32 x = 0; x < 3; ++x)
            SetPixel(image, x, y, {static_cast<u8>(10 * y + x), static_cast<u8>(100 + x), static_cast<u8>(200 + y), 7});
    return image;
}

TEST(BitmapLayout, HeaderSizesByKind) {
    struct Case {
        i32 kind;
        // The last two are row sizes for widths 1 and 5. At three bytes a pixel these are 3 and 15
        // bytes, rounded up to a multiple of four: 4 and 16.
        u32 file, info, total, row1, row5;
    };
    // An unknown kind gives zero for the sizes, row sizes included.
    const Case cases[] = {
        {BMPHeaderKindInfo, 14, 40, 54, 4, 16},
        {BMPHeaderKindCore, 14, 12, 26, 4, 16},
        {0, 0, 0, 0, 0, 0},
        {3, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(BMPFileHeaderSize(c.kind), c.file);
        EXPECT_EQ(BMPInfoHeaderSize(c.kind), c.info);
        EXPECT_EQ(BMPHeaderSize(c.kind), c.total);
        EXPECT_EQ(BMPRowSize(c.kind, 1), c.row1);
        EXPECT_EQ(BMPRowSize(c.kind, 5), c.row5);
    }
}

TEST_F(Bitmaps, WritesTwentyFourBitRowsBottomUp) {
    Image* image = Sample32();
    ASSERT_EQ(BMPImageWrite(image, "out.bmp"), image);
    const Bytes file = ReadFile("out.bmp");
    // Three pixels take 9 bytes and are padded to 12, so the file has 54 + 24 = 78 bytes.
    ASSERT_EQ(file.size(), 54u + 2 * 12);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(LE_ReadU32(&file[2]), 78u);
    EXPECT_EQ(LE_ReadU32(&file[6]), 0u);
    EXPECT_EQ(LE_ReadU32(&file[10]), 54u);
    EXPECT_EQ(LE_ReadU32(&file[14]), 40u);
    EXPECT_EQ(LE_ReadI32(&file[18]), 3);
    EXPECT_EQ(LE_ReadI32(&file[22]), 2);
    EXPECT_EQ(LE_ReadU16(&file[26]), 1);
    EXPECT_EQ(LE_ReadU16(&file[28]), 24);
    // Everything after the bit count is left at zero, the compression and the palette count among
    // them.
    EXPECT_EQ(Bytes(file.begin() + 30, file.begin() + 54), Bytes(24, 0));
    // The lower row, y = 1, comes first, with bytes in the order blue, green, red: pixel (0, 1)
    // becomes 201, 100, 10. Three zero bytes close a row.
    EXPECT_EQ(Bytes(file.begin() + 54, file.end()),
              (Bytes{200 + 1, 100, 10, 200 + 1, 101, 11, 200 + 1, 102, 12, 0, 0, 0,  //
                     200, 100, 0, 200, 101, 1, 200, 102, 2, 0, 0, 0}));

    // Read back, the colours are the same and opaque.
    Image* back = BMPImageRead("out.bmp");
    ASSERT_NE(back, nullptr);
    for (i32 y = 0; y < 2; ++y)
        for (i32 x = 0; x < 3; ++x) {
            Bytes expected = ColourAt(image, x, y);
            // The file holds no alpha, so the 7 of the sample cannot come back.
            expected[3] = 255;
            EXPECT_EQ(ColourAt(back, x, y), expected);
        }
    ImageDestroy(back);
    ImageDestroy(image);
}

TEST_F(Bitmaps, WritesPalettisedImagesThroughTheirPalette) {
    for (i32 depth : {4, 8}) {
        SCOPED_TRACE(depth);
        Image* image = MadeImage(1, 1, depth);
        SetEntry(image, 5, {1, 2, 3, 4});
        // One byte holds the index at depth 4 as well as at depth 8.
        image->pixels[0] = 5;
        ASSERT_EQ(BMPImageWrite(image, "pal.bmp"), image);
        const Bytes file = ReadFile("pal.bmp");
        // No palette is written: the 54 bytes of headers are followed by one padded 24-bit row.
        ASSERT_EQ(file.size(), 58u);
        // Entry 5 is red 1, green 2, blue 3; its alpha of 4 is dropped, and the last byte is
        // padding.
        EXPECT_EQ(Bytes(file.begin() + 54, file.end()), (Bytes{3, 2, 1, 0}));
        ImageDestroy(image);
    }
}

// The engine takes a plain function pointer for its allocator, which cannot carry state, so the
// size to refuse and the function to pass on to are kept here.
u32 failSize = 0;
void* (*realAlloc)(std::size_t) = nullptr;
void* FailOneSize(std::size_t size) { return size == failSize ? nullptr : realAlloc(size); }

TEST_F(Bitmaps, WritesWithoutARowBuffer) {
    Image* image = Sample32();
    ASSERT_EQ(BMPImageWrite(image, "buffered.bmp"), image);
    // Must be set before FailOneSize is installed, which calls through it for other sizes.
    realAlloc = engineInstance->memoryFuncs.alloc;
    // Three pixels of three bytes: the colour bytes of one row of the sample, without padding.
    failSize = 9;
    engineInstance->memoryFuncs.alloc = FailOneSize;
    // An expectation, not an assertion, so that a failure still reaches the line that puts the
    // allocator back.
    EXPECT_EQ(BMPImageWrite(image, "direct.bmp"), image);
    // Restored before the files are compared, since another request for 9 bytes would also fail.
    engineInstance->memoryFuncs.alloc = realAlloc;
    EXPECT_EQ(ReadFile("direct.bmp"), ReadFile("buffered.bmp"));
    ImageDestroy(image);
}

TEST_F(Bitmaps, WriteFailures) {
    Image* image = Sample32();
    Image* deep = MadeImage(2, 2, 16);
    // Has no pixels, because ImageAllocatePixels is not called on it.
    Image* bare = ImageCreate(2, 2, 32);
    EXPECT_EQ(BMPImageWrite(image, "no such folder\\out.bmp"), nullptr);
    EXPECT_EQ(TakeError(), (ErrorRecord{0, ErrFileOpen}));
    EXPECT_EQ(BMPImageWrite(image, nullptr), nullptr);
    EXPECT_EQ(TakeError(), (ErrorRecord{0, ErrNullArgument}));
    EXPECT_EQ(BMPImageWrite(nullptr, "x.bmp"), nullptr);
    EXPECT_EQ(BMPImageWrite(bare, "x.bmp"), nullptr);
    // Takes the error left by the two calls above, so that the next check sees the one for the
    // 16-bit image.
    TakeError();
    EXPECT_EQ(BMPImageWrite(deep, "x.bmp"), nullptr);
    EXPECT_EQ(TakeError(), (ErrorRecord{0, ErrImageDepth}));
    // The refused images must not leave a file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists("x.bmp"));
    for (Image* i : {image, deep, bare}) ImageDestroy(i);
}

TEST_F(Bitmaps, ReadThroughTheImageFormats) {
    Image* image = Sample32();
    ASSERT_EQ(BMPImageWrite(image, "pic.bmp"), image);
    ASSERT_EQ(ImageRegisterFormat("bmp", BMPImageRead, BMPImageWrite), 1);
    // The format was registered as "bmp" and the file written as "pic.bmp", so both the match on
    // the extension and the search for the file have to ignore case.
    Image* back = ImageRead("PIC.BMP");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 3);
    ImageDestroy(back);
    ImageDestroy(image);
}

}  // namespace
