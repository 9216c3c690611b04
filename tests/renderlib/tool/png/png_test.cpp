/*
 * Tests PNG reading and writing with files built two ways: libpng encodes well-formed ones from a
 * PngFile description, and hand-made chunks give the malformed and oversized ones. The bytes are
 * written to disk, read back with PNGImageRead, and compared as palette indices or as RGBA
 * colours, so the tests do not depend on how an image lays out its rows. Written images are read
 * back in the same way, with a look at the raw header bytes too. Failures are judged by a null
 * result and the error that TakeError hands over, so a test fetches leftover errors before it
 * relies on the next one.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "base/endian.h"
#include "renderlib/src/imagefiles.h"
#include "renderlib/src/imageformat.h"
#include "renderlib/tool/png/png.h"

namespace {

using Bytes = std::vector<u8>;

// A PNG file made with libpng: samples row by row, one value a channel
// (16-bit values for 16-bit files).
struct PngFile {
    u32 width = 0;
    u32 height = 0;
    // The defaults describe an 8-bit RGBA file, so such a case need only give its size and
    // samples.
    int bitDepth = 8;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    bool interlaced = false;
    // Must hold width * height * channels values; Encode indexes it without a check.
    std::vector<u16> samples{};
    std::vector<png_color> palette{};
    // May be shorter than the palette. Entries past its end are opaque: with {0, 128} and four
    // colours, index 3 reads back with alpha 255.
    Bytes alphas{};          // tRNS of a palette file
    // -1 stands for no tRNS, because 0 is itself a grey that can be made transparent.
    int transparentGrey = -1;  // tRNS of a grey file
    // Either empty, for no tRNS, or exactly red, green and blue at the file's own bit depth.
    std::vector<u16> transparentRgb{};  // tRNS of an RGB file
};

// Grey and palette files both take the default, one value a pixel.
int Channels(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// libpng calls this for every piece of output. The io pointer is the vector that Encode
// registered, and it must outlive the writing.
void AppendBytes(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Turns the description into the bytes of a complete file. If libpng reports an error, the running
// test is marked as failed and an empty vector comes back.
Bytes Encode(const PngFile& f) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int channels = Channels(f.colourType);
    const std::size_t sampleBytes = f.bitDepth == 16 ? 2 : 1;
    // Below 8 bits a row still has one byte a sample here, more than the packed file needs.
    std::vector<Bytes> rows(f.height, Bytes(f.width * channels * sampleBytes));
    for (u32 y = 0; y < f.height; ++y)
        for (u32 i = 0; i < f.width * channels; ++i) {
            const u16 sample = f.samples[y * f.width * channels + i];
            if (sampleBytes == 2) {
                // PNG stores 16-bit samples high byte first, so 0x1234 becomes 0x12, 0x34.
                rows[y][i * 2] = static_cast<u8>(sample >> 8);
                rows[y][i * 2 + 1] = static_cast<u8>(sample);
            } else {
                rows[y][i] = static_cast<u8>(sample);
            }
        }
    // These point into the rows, so no row may be resized from here on.
    std::vector<png_bytep> pointers;
    for (Bytes& row : rows) pointers.push_back(row.data());
    // libpng reports an error by jumping back to this line. The vectors are made before it, and
    // only plain structs come after it, because a jump that skips a destructor is undefined.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "fixture not written";
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_set_IHDR(png, info, f.width, f.height, f.bitDepth, f.colourType,
                 f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!f.palette.empty())
        png_set_PLTE(png, info, const_cast<png_colorp>(f.palette.data()), static_cast<int>(f.palette.size()));
    if (!f.alphas.empty())
        png_set_tRNS(png, info, const_cast<png_bytep>(f.alphas.data()), static_cast<int>(f.alphas.size()), nullptr);
    png_color_16 grey{};
    // Without a transparent grey the cast turns -1 into 65535, which goes unused because the next
    // line tests the signed value.
    grey.gray = static_cast<png_uint_16>(f.transparentGrey);
    if (f.transparentGrey >= 0) png_set_tRNS(png, info, nullptr, 0, &grey);
    png_color_16 rgb{};
    if (!f.transparentRgb.empty()) {
        rgb.red = f.transparentRgb[0];
        rgb.green = f.transparentRgb[1];
        rgb.blue = f.transparentRgb[2];
        png_set_tRNS(png, info, nullptr, 0, &rgb);
    }
    // Writes the chunks that come before the image data, so the palette and tRNS have to be set by
    // now.
    png_write_info(png, info);
    // Has libpng pack the one-byte samples: at 2 bits, 0, 1, 2, 3 become the single byte 0x1B.
    if (f.bitDepth < 8) png_set_packing(png);
    // Makes all the interlace passes itself, so the rows are handed over once, in plain order, for
    // both layouts.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// No two entries share a value in any channel, so a wrong index shows in each of them.
const std::vector<png_color> FourColours = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};

// Entry i is (10 * i, i, 7), so entry 15 is (150, 15, 7). Red would wrap from entry 26 on; the
// tests use 16.
std::vector<png_color> Ramp(int entries) {
    std::vector<png_color> colours;
    for (int i = 0; i < entries; ++i) colours.push_back({static_cast<u8>(i * 10), static_cast<u8>(i), 7});
    return colours;
}

// Every pixel's colour (through the palette for palettised images).
Bytes Colours(const Image* image) {
    Bytes colours;
    for (i32 y = 0; y < image->height; ++y)
        for (i32 x = 0; x < image->width; ++x) {
            const Bytes colour = ColourAt(image, x, y);
            colours.insert(colours.end(), colour.begin(), colour.end());
        }
    return colours;
}

// Reads the indices themselves rather than the colours they select, so two entries of equal colour
// still count as different.
Bytes Indices(const Image* image) {
    Bytes indices;
    for (i32 y = 0; y < image->height; ++y)
        for (i32 x = 0; x < image->width; ++x) indices.push_back(IndexAt(image, x, y));
    return indices;
}

// A 9 x 7 picture that every interlace pass touches.
std::vector<u16> Pattern(int channels, int levels) {
    std::vector<u16> samples;
    // The largest value before the remainder is 8 * 7 + 6 * 3 + 3 * 5 = 89, so 256 levels leave
    // the values as they are, while 16 levels fold them into what 4 bits can hold.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            for (int c = 0; c < channels; ++c) samples.push_back(static_cast<u16>((x * 7 + y * 3 + c * 5) % levels));
    return samples;
}

using Pngs = ImageFiles;

// Each case is encoded, read back, and checked for size, depth and whichever of indices and
// colours it lists.
TEST_F(Pngs, ReadsEveryColourType) {
    struct Case {
        const char* what;
        PngFile file;
        // Palettes of 1, 2 and 4 bits are read as depth 4 and 8-bit ones as depth 8. Grey becomes
        // depth 8 unless it has an alpha channel or a 16-bit key, and those and all RGB files
        // become 32.
        i32 depth;
        Bytes indices;  // palettised images only
        // Empty when the case leaves the colours unchecked.
        Bytes colours;
    };
    // Small greys are stretched to the full range, so level 1 of 2 bits gives 255 / 3 = 85. 16-bit
    // samples keep their high byte, 0x1234 giving 0x12. A 16-bit key is compared before that cut:
    // 0x1234 and 0x1200 both end as 0x12 but only the first is transparent, which one palette
    // entry could not express, hence depth 32.
    const Case cases[] = {
        {"8-bit palette with transparency",
         {.width = 3, .height = 1, .bitDepth = 8, .colourType = PNG_COLOR_TYPE_PALETTE, .samples = {0, 1, 3},
          .palette = FourColours, .alphas = {0, 128}},
         8, {0, 1, 3}, {10, 20, 30, 0, 40, 50, 60, 128, 100, 110, 120, 255}},
        {"2-bit palette",
         {.width = 3, .height = 2, .bitDepth = 2, .colourType = PNG_COLOR_TYPE_PALETTE, .samples = {3, 2, 1, 0, 1, 2},
          .palette = FourColours},
         4, {3, 2, 1, 0, 1, 2}, {}},
        {"1-bit palette",
         {.width = 3, .height = 1, .bitDepth = 1, .colourType = PNG_COLOR_TYPE_PALETTE, .samples = {1, 0, 1},
          .palette = {{1, 2, 3}, {4, 5, 6}}},
         4, {1, 0, 1}, {4, 5, 6, 255, 1, 2, 3, 255, 4, 5, 6, 255}},
        {"4-bit palette",
         {.width = 2, .height = 1, .bitDepth = 4, .colourType = PNG_COLOR_TYPE_PALETTE, .samples = {15, 9},
          .palette = Ramp(16)},
         4, {15, 9}, {150, 15, 7, 255, 90, 9, 7, 255}},
        {"8-bit grey",
         {.width = 3, .height = 1, .bitDepth = 8, .colourType = PNG_COLOR_TYPE_GRAY, .samples = {0, 128, 255}},
         8, {0, 128, 255}, {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255}},
        {"2-bit grey",
         {.width = 4, .height = 1, .bitDepth = 2, .colourType = PNG_COLOR_TYPE_GRAY, .samples = {0, 1, 2, 3}},
         8, {0, 85, 170, 255}, {}},
        {"1-bit grey, white transparent",
         {.width = 2, .height = 1, .bitDepth = 1, .colourType = PNG_COLOR_TYPE_GRAY, .samples = {0, 1},
          .transparentGrey = 1},
         8, {0, 255}, {0, 0, 0, 255, 255, 255, 255, 0}},
        {"8-bit grey, one level transparent",
         {.width = 2, .height = 1, .bitDepth = 8, .colourType = PNG_COLOR_TYPE_GRAY, .samples = {7, 8},
          .transparentGrey = 7},
         8, {7, 8}, {7, 7, 7, 0, 8, 8, 8, 255}},
        {"16-bit grey",
         {.width = 3, .height = 1, .bitDepth = 16, .colourType = PNG_COLOR_TYPE_GRAY, .samples = {0x1234, 0xFFFF, 0x00FF}},
         8, {0x12, 0xFF, 0x00}, {}},
        {"16-bit grey with a colour key: only that grey is transparent",
         {.width = 2, .height = 1, .bitDepth = 16, .colourType = PNG_COLOR_TYPE_GRAY, .samples = {0x1234, 0x1200},
          .transparentGrey = 0x1234},
         32, {}, {0x12, 0x12, 0x12, 0, 0x12, 0x12, 0x12, 255}},
        {"grey with alpha",
         {.width = 2, .height = 1, .bitDepth = 8, .colourType = PNG_COLOR_TYPE_GRAY_ALPHA, .samples = {9, 200, 50, 0}},
         32, {}, {9, 9, 9, 200, 50, 50, 50, 0}},
        {"16-bit grey with alpha",
         {.width = 1, .height = 1, .bitDepth = 16, .colourType = PNG_COLOR_TYPE_GRAY_ALPHA, .samples = {0xAB00, 0x10FF}},
         32, {}, {0xAB, 0xAB, 0xAB, 0x10}},
        {"RGB",
         {.width = 2, .height = 1, .bitDepth = 8, .colourType = PNG_COLOR_TYPE_RGB, .samples = {1, 2, 3, 4, 5, 6}},
         32, {}, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"16-bit RGB",
         {.width = 1, .height = 1, .bitDepth = 16, .colourType = PNG_COLOR_TYPE_RGB, .samples = {0x0102, 0x0304, 0x0506}},
         32, {}, {1, 3, 5, 255}},
        {"RGB with a colour key",
         {.width = 3, .height = 1, .bitDepth = 8, .colourType = PNG_COLOR_TYPE_RGB,
          .samples = {1, 2, 3, 4, 5, 6, 1, 2, 4}, .transparentRgb = {1, 2, 3}},
         32, {}, {1, 2, 3, 0, 4, 5, 6, 255, 1, 2, 4, 255}},
        {"16-bit RGB with a colour key: only that colour is transparent",
         {.width = 2, .height = 1, .bitDepth = 16, .colourType = PNG_COLOR_TYPE_RGB,
          .samples = {0x0102, 0x0304, 0x0506, 0x0102, 0x0304, 0x0507}, .transparentRgb = {0x0102, 0x0304, 0x0506}},
         32, {}, {1, 3, 5, 0, 1, 3, 5, 255}},
        {"RGBA",
         {.width = 1, .height = 2, .bitDepth = 8, .colourType = PNG_COLOR_TYPE_RGB_ALPHA,
          .samples = {1, 2, 3, 4, 5, 6, 7, 8}},
         32, {}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"16-bit RGBA",
         {.width = 1, .height = 1, .bitDepth = 16, .colourType = PNG_COLOR_TYPE_RGB_ALPHA,
          .samples = {0xFF00, 0x8000, 0x0100, 0x7FFF}},
         32, {}, {255, 128, 1, 127}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("in.png", Encode(c.file));
        Image* image = PNGImageRead("in.png");
        // Ends the whole test on failure, since the lines below dereference the image.
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, static_cast<i32>(c.file.width));
        EXPECT_EQ(image->height, static_cast<i32>(c.file.height));
        EXPECT_EQ(image->depth, c.depth);
        if (!c.indices.empty()) {
            EXPECT_EQ(Indices(image), c.indices);
        }
        if (!c.colours.empty()) {
            EXPECT_EQ(Colours(image), c.colours);
        }
        ImageDestroy(image);
    }
}

// The file brings four colours, but an 8-bit image has 256 entries. Those the file does not set
// must hold the opaque grey of their own index.
TEST_F(Pngs, PalettesStartAsAGreyRamp) {
    WriteFile("pal.png", Encode({.width = 1, .height = 1, .bitDepth = 8, .colourType = PNG_COLOR_TYPE_PALETTE,
                                 .samples = {0}, .palette = FourColours}));
    Image* image = PNGImageRead("pal.png");
    ASSERT_NE(image, nullptr);
    // An entry takes four bytes, so entry 3, the last one from the file, starts at byte 12.
    EXPECT_EQ(Bytes(image->palette + 3 * 4, image->palette + 4 * 4), (Bytes{100, 110, 120, 255}));
    EXPECT_EQ(Bytes(image->palette + 200 * 4, image->palette + 201 * 4), (Bytes{200, 200, 200, 255}));
    ImageDestroy(image);
}

// The samples are given in plain row order, so the reader has to put the pixels of the passes back
// in their places.
TEST_F(Pngs, ReadsInterlacedFiles) {
    struct Case {
        const char* what;
        PngFile file;
    };
    const Case cases[] = {
        {"RGBA", {.width = 9, .height = 7, .interlaced = true, .samples = Pattern(4, 256)}},
        {"4-bit palette",
         {.width = 9, .height = 7, .bitDepth = 4, .colourType = PNG_COLOR_TYPE_PALETTE, .interlaced = true,
          .samples = Pattern(1, 16), .palette = Ramp(16)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("interlaced.png", Encode(c.file));
        Image* image = PNGImageRead("interlaced.png");
        ASSERT_NE(image, nullptr);
        // For either kind of file this gives the numbers the samples were made from, so one
        // comparison serves both.
        const Bytes pixels = c.file.colourType == PNG_COLOR_TYPE_PALETTE ? Indices(image) : Colours(image);
        // Every sample is below 256, so narrowing it to a byte loses nothing.
        EXPECT_EQ(pixels, Bytes(c.file.samples.begin(), c.file.samples.end()));
        ImageDestroy(image);
    }
}

// Builds one chunk: the data's length, high byte first, then the four letters of the type, the
// data and a checksum. The checksum is correct for any data, so a refusal has to come from the
// contents.
Bytes Chunk(const char* type, const Bytes& data) {
    Bytes chunk(8);
    chunk[0] = static_cast<u8>(data.size() >> 24);
    chunk[1] = static_cast<u8>(data.size() >> 16);
    chunk[2] = static_cast<u8>(data.size() >> 8);
    chunk[3] = static_cast<u8>(data.size());
    std::copy(type, type + 4, chunk.begin() + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the four length bytes, so it starts at
    // offset 4.
    uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    for (int shift : {24, 16, 8, 0}) chunk.push_back(static_cast<u8>(crc >> shift));
    return chunk;
}

// Builds the 13-byte header chunk without checking any value, so that impossible sizes, depths and
// types can be written as well.
Bytes Header(u32 width, u32 height, u8 bitDepth, u8 colourType, u8 interlace = 0) {
    Bytes data;
    for (u32 value : {width, height})
        for (int shift : {24, 16, 8, 0}) data.push_back(static_cast<u8>(value >> shift));
    // The two zeros are the compression and filter methods, the only values PNG defines for them.
    for (u8 byte : {bitDepth, colourType, u8{0}, u8{0}, interlace}) data.push_back(byte);
    return Chunk("IHDR", data);
}

// Makes a zlib stream, as image data needs. compressBound gives room for the worst case; compress
// then stores the real length in size, and the vector is cut to it.
Bytes Compressed(const Bytes& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    out.resize(size);
    return out;
}

// Puts the chunks after the PNG signature in the order given, with no check that any of them is
// present.
Bytes File(std::initializer_list<Bytes> chunks) {
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const Bytes& chunk : chunks) file.insert(file.end(), chunk.begin(), chunk.end());
    return file;
}

// Each case departs from a good 2 x 2 file, mostly in a single respect, so a reader that skips one
// check fails under that case's name.
TEST_F(Pngs, MalformedFilesGiveNothing) {
    // 2 x 2 grey: each row a filter byte and two samples.
    const Bytes rows = {0, 1, 2, 0, 3, 4};
    const Bytes end = Chunk("IEND", {});
    const Bytes good = File({Header(2, 2, 8, 0), Chunk("IDAT", Compressed(rows)), end});
    Bytes badCrc = good;
    // Past the 8 signature bytes, the 8 of length and type and the 4 of the width lies the first
    // byte of the height. The stored checksum no longer matches it.
    badCrc[8 + 8 + 4] ^= 1;  // inside the header's data
    Bytes badData = Compressed(rows);
    // Damaged before Chunk computes its checksum, so the chunk itself looks intact and only the
    // decompression can notice.
    badData[badData.size() / 2] ^= 0x55;
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"not a PNG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}},
        {"signature only", File({})},
        {"header checksum wrong", badCrc},
        {"bit depth 3", File({Header(2, 2, 3, 0), Chunk("IDAT", Compressed(rows)), end})},
        {"colour type 1", File({Header(2, 2, 8, 1), Chunk("IDAT", Compressed(rows)), end})},
        {"palette depth 16", File({Header(2, 2, 16, 3), Chunk("IDAT", Compressed(rows)), end})},
        {"width 0", File({Header(0, 2, 8, 0), Chunk("IDAT", Compressed(rows)), end})},
        {"interlace method 2", File({Header(2, 2, 8, 0, 2), Chunk("IDAT", Compressed(rows)), end})},
        {"sizes beyond memory", File({Header(100000, 100000, 8, 6), Chunk("IDAT", Compressed(rows)), end})},
        {"sizes beyond the format", File({Header(0x7FFFFFFF, 0x7FFFFFFF, 8, 6), Chunk("IDAT", Compressed(rows)), end})},
        {"palette file without a palette", File({Header(2, 2, 8, 3), Chunk("IDAT", Compressed(rows)), end})},
        {"corrupted compressed data", File({Header(2, 2, 8, 0), Chunk("IDAT", badData), end})},
        {"not enough rows", File({Header(2, 2, 8, 0), Chunk("IDAT", Compressed({0, 1, 2})), end})},
        {"bad filter type", File({Header(2, 2, 8, 0), Chunk("IDAT", Compressed({9, 1, 2, 9, 3, 4})), end})},
        {"no image data", File({Header(2, 2, 8, 0), end})},
    };
    // Every refusal leaves an error to fetch.
    TakeError();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("bad.png", c.bytes);
        EXPECT_EQ(PNGImageRead("bad.png"), nullptr);
        // A null result is not enough; the reader must also have recorded why.
        EXPECT_NE(TakeError().errorCode, ErrNoError);
    }

    // Every truncation of a good file.
    WriteFile("good.png", good);
    // Shows that the undamaged file is readable, so the refusals come from the damage and not from
    // the way these files are built.
    Image* image = PNGImageRead("good.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Indices(image), (Bytes{1, 2, 3, 4}));
    ImageDestroy(image);
    // The last cut lacks just one byte of the end chunk's checksum, so a reader that stops once it
    // has its pixels would fail here.
    for (std::size_t length = 0; length < good.size(); ++length) {
        SCOPED_TRACE(length);
        WriteFile("cut.png", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)));
        EXPECT_EQ(PNGImageRead("cut.png"), nullptr);
        EXPECT_NE(TakeError().errorCode, ErrNoError);
    }

    EXPECT_EQ(PNGImageRead("missing.png"), nullptr);
    // Which error a missing file gives is left open. It is fetched here so that it cannot be taken
    // for the next one.
    TakeError();
    EXPECT_EQ(PNGImageRead(nullptr), nullptr);
    EXPECT_EQ(TakeError(), (ErrorRecord{0, ErrNullArgument}));
}

// Files made to exhaust the reader are refused before anything is decoded:
// a header that promises more pixel bytes than the image file limit, and
// image data that inflates to far more than the header promises (a 128 x 64
// picture, 32 KB of rows, whose data inflates to 16 MB).
TEST_F(Pngs, BombsAreRefusedFromTheirHeader) {
    const Bytes end = Chunk("IEND", {});
    struct Case {
        const char* what;
        Bytes file;
        i32 error;
    };
    // The first case is refused for its sizes, 8000 * 8000 * 4 = 256,000,000 bytes, so a single
    // row of data is enough for it. The other two have acceptable sizes and must fail as read
    // errors.
    const Case cases[] = {
        {"8000 x 8000 RGBA", File({Header(8000, 8000, 8, 6), Chunk("IDAT", Compressed(Bytes(8000 * 4 + 1))), end}),
         ErrImageSizes},
        {"data beyond the rows", File({Header(128, 64, 8, 6), Chunk("IDAT", Compressed(Bytes(16u << 20))), end}),
         ErrRead},
        {"interlaced data beyond the passes",
         File({Header(128, 64, 8, 6, 1), Chunk("IDAT", Compressed(Bytes(16u << 20))), end}), ErrRead},
    };
    TakeError();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("bomb.png", c.file);
        EXPECT_EQ(PNGImageRead("bomb.png"), nullptr);
        EXPECT_EQ(TakeError().errorCode, c.error);
    }
    // Exactly the rows the header promises, for both layouts, are read.
    for (u8 interlace : {0, 1}) {
        // An interlaced picture is stored as seven smaller ones, each row with its own filter
        // byte. The first pass has 64 / 8 = 8 rows of 128 / 8 = 16 pixels, 8 * 65 = 520 bytes. All
        // seven come to 32,888 bytes against 32,832 for the plain layout; the 56 extra are the
        // filter bytes of 120 rows instead of 64.
        const u64 rows = interlace ? 64 / 8 * (1 + 16 * 4) + 64 / 8 * (1 + 16 * 4) + 64 / 8 * (1 + 32 * 4) +
                                         64 / 4 * (1 + 32 * 4) + 64 / 4 * (1 + 64 * 4) + 64 / 2 * (1 + 64 * 4) +
                                         64 / 2 * (1 + 128 * 4)
                                   : 64 * (1 + 128 * 4);
        // Zeros are valid data: filter type 0 at the head of each row, then pixels with all
        // channels 0.
        WriteFile("exact.png", File({Header(128, 64, 8, 6, interlace), Chunk("IDAT", Compressed(Bytes(rows))), end}));
        Image* image = PNGImageRead("exact.png");
        ASSERT_NE(image, nullptr) << int{interlace};
        EXPECT_EQ(image->width, 128);
        ImageDestroy(image);
    }
}

TEST_F(Pngs, WritingRoundTrips) {
    for (i32 depth : {4, 8}) {
        SCOPED_TRACE(depth);
        Image* image = MadeImage(3, 2, depth);
        const i32 entries = depth == 4 ? 16 : 256;
        // Red equals the index, so no two entries are alike. Alpha wraps past 255: entry 100 gets
        // 300 - 256 = 44.
        for (i32 i = 0; i < entries; ++i)
            SetEntry(image, i, {static_cast<u8>(i), static_cast<u8>(255 - i), static_cast<u8>(i / 2), static_cast<u8>(i * 3)});
        // Depth 4 uses indices 0 to 7. Depth 8 uses multiples of 16 up to 112, which 4 bits could
        // not hold.
        for (i32 y = 0; y < 2; ++y)
            for (i32 x = 0; x < 3; ++x) image->pixels[y * image->stride + x] = static_cast<u8>((x + 5 * y) * (entries / 16));
        ASSERT_EQ(PNGImageWrite(image, "pal.png"), image);
        const Bytes file = ReadFile("pal.png");
        ASSERT_GT(file.size(), 26u);
        // The bit depth follows 8 bytes of signature, 8 of length and type and 8 of sizes, at
        // offset 24; the colour type is next to it.
        EXPECT_EQ(file[24], depth);  // bit depth
        EXPECT_EQ(file[25], PNG_COLOR_TYPE_PALETTE);

        Image* back = PNGImageRead("pal.png");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->depth, depth);
        EXPECT_EQ(Indices(back), Indices(image));
        // Compares all four bytes of each entry, so the alphas must survive the file too.
        EXPECT_EQ(Bytes(back->palette, back->palette + entries * 4), Bytes(image->palette, image->palette + entries * 4));
        ImageDestroy(back);
        ImageDestroy(image);
    }

    Image* rgba = MadeImage(5, 3, 32);
    // No channel wraps: the largest values are 4 * 50 = 200 and 2 * 80 = 160, and alpha runs from
    // 255 down to 251.
    for (i32 y = 0; y < 3; ++y)
        for (i32 x = 0; x < 5; ++x)
            SetPixel(rgba, x, y, {static_cast<u8>(x * 50), static_cast<u8>(y * 80), static_cast<u8>(x + y), static_cast<u8>(255 - x)});
    ASSERT_EQ(PNGImageWrite(rgba, "rgba.png"), rgba);
    EXPECT_EQ(ReadFile("rgba.png")[25], PNG_COLOR_TYPE_RGB_ALPHA);
    Image* back = PNGImageRead("rgba.png");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Colours(back), Colours(rgba));
    ImageDestroy(back);
    ImageDestroy(rgba);
}

TEST_F(Pngs, WriteFailures) {
    Image* image = MadeImage(2, 2, 32);
    Image* deep = MadeImage(2, 2, 16);
    Image* bare = ImageCreate(2, 2, 8);
    Image* empty = MadeImage(0, 0, 32);
    EXPECT_EQ(PNGImageWrite(image, "no such folder\\x.png"), nullptr);
    EXPECT_EQ(TakeError(), (ErrorRecord{0, ErrFileOpen}));
    // Without a name or an image nothing is written and the image argument
    // comes back.
    EXPECT_EQ(PNGImageWrite(image, nullptr), image);
    EXPECT_EQ(TakeError(), (ErrorRecord{0, ErrNullArgument}));
    EXPECT_EQ(PNGImageWrite(nullptr, "x.png"), nullptr);
    EXPECT_EQ(TakeError(), (ErrorRecord{0, ErrNullArgument}));
    EXPECT_EQ(PNGImageWrite(bare, "x.png"), nullptr);
    // Only the refusal is asked for here, not a particular error; the fetch clears it for the next
    // check.
    TakeError();
    EXPECT_EQ(PNGImageWrite(deep, "x.png"), nullptr);
    EXPECT_EQ(TakeError(), (ErrorRecord{0, ErrImageDepth}));
    // None of the refused writes above may leave a file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists("x.png"));
    // libpng refuses an empty image; the error comes back as a failure.
    EXPECT_EQ(PNGImageWrite(empty, "empty.png"), nullptr);
    EXPECT_EQ(TakeError(), (ErrorRecord{0, ErrWrite}));
    for (Image* i : {image, deep, bare, empty}) ImageDestroy(i);
}

// Goes through ImageRead, which has to find the file along the path and pick the reader registered
// for its extension.
TEST_F(Pngs, ReadThroughTheImageFormats) {
    WriteFile("Pics/Tex.PNG", Encode({.width = 1, .height = 1, .samples = {1, 2, 3, 4}}));
    ASSERT_EQ(ImageRegisterFormat("png", PNGImageRead, PNGImageWrite), 1);
    // The first folder does not exist, so the search must carry on to the second. The file was
    // stored as Pics/Tex.PNG, so folder, name and extension must match regardless of case.
    ImageSetPath("nowhere\\;pics\\");
    Image* image = ImageRead("tex.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Colours(image), (Bytes{1, 2, 3, 4}));
    ImageDestroy(image);
}

}  // namespace
