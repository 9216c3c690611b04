/*
 * Checks the way pixels travel between images and device textures, and which format and size the
 * driver picks for an image. Most tests build an image, make a raster, copy the image in with
 * RasterSetFromImage and compare what is read back. The tables hold one row per format, device or
 * size limit with the result expected. The device is simulated through a profile, which a test
 * must change before StartDriver so that the driver starts with those limits. Palettes, resampling
 * and refused conversions have tests of their own.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "rasterfixture.h"
#include "renderlib/driver/d3d8/d3d8errors.h"
#include "renderlib/driver/d3d8/d3d8raster.h"

namespace {

// The four channels differ and the colour channels have low bits set, so lost precision and
// swapped channels both show.
constexpr u32 ColourA = Rgba(0x12, 0x34, 0x56, 0xE0);
constexpr u32 White = Rgba(255, 255, 255, 255);

// One texture format with the device format it must map to and the two test colours as they come
// back. The alpha flag is the value expected in the raster's hasAlpha after the copy.
struct RoundTrip {
    const char* what;
    i32 format;
    D3DFORMAT d3dFormat;
    bool alpha;
    u32 a;      // ColourA after the round trip
    u32 white;  // White after the round trip
};

// Narrow channels are cut, and the lost bits come back as zero. In 5 bits 0x56 becomes 86 >> 3 =
// 10 and returns as 80 = 0x50, and 255 returns as 248; the 6-bit green of 565 keeps 0x34 and turns
// 255 into 252. Full alpha returns as 255 even from 4 bits, and formats without alpha read as
// opaque.
const RoundTrip roundTrips[] = {
    {"1555", RasterFormat1555, D3DFMT_A1R5G5B5, true, Rgba(0x10, 0x30, 0x50, 255), Rgba(248, 248, 248, 255)},
    {"565", RasterFormat565, D3DFMT_R5G6B5, false, Rgba(0x10, 0x34, 0x50, 255), Rgba(248, 252, 248, 255)},
    {"4444", RasterFormat4444, D3DFMT_A4R4G4B4, true, Rgba(0x10, 0x30, 0x50, 0xE0), Rgba(240, 240, 240, 255)},
    {"luminance", RasterFormatLum8, D3DFMT_L8, false, Rgba(39, 39, 39, 255), White},
    {"8888", RasterFormat8888, D3DFMT_A8R8G8B8, true, ColourA, White},
    {"888", RasterFormat888, D3DFMT_X8R8G8B8, false, Rgba(0x12, 0x34, 0x56, 255), White},
    {"555", RasterFormat555, D3DFMT_X1R5G5B5, false, Rgba(0x10, 0x30, 0x50, 255), Rgba(248, 248, 248, 255)},
};

TEST_F(RasterTest, ImagesGoThroughEveryTextureFormat) {
    StartDriver();
    // The two colours sit on opposite diagonals, so exchanged rows or columns change the result.
    Image* image = MakeImage(2, 2, 32, {ColourA, White, White, ColourA});
    for (const RoundTrip& c : roundTrips) {
        SCOPED_TRACE(c.what);
        Raster* raster = MakeRaster(2, 2, RasterTypeTexture | c.format);
        ASSERT_NE(raster, nullptr);
        EXPECT_EQ(ResourceFormat(raster), c.d3dFormat);
        ASSERT_NE(RasterSetFromImage(raster, image), nullptr);
        EXPECT_EQ(D3D8RasterGetExt(raster)->hasAlpha, c.alpha ? 1 : 0);
        EXPECT_EQ(ReadBack(raster), (std::vector<u32>{c.a, c.white, c.white, c.a}));
        // A null pixel pointer shows that the copies in both directions have left the raster
        // unlocked.
        EXPECT_EQ(raster->pixels, nullptr);
    }
}

TEST_F(RasterTest, ImageOfAnotherSizeIsResampled) {
    StartDriver();
    constexpr u32 Red = Rgba(255, 0, 0, 255);
    constexpr u32 Blue = Rgba(0, 0, 255, 255);
    Image* image = MakeImage(100, 50, 32);
    // Rows are found through the stride, which may be larger than the 400 bytes of pixels in a
    // row.
    for (i32 y = 0; y < 50; ++y)
        for (i32 x = 0; x < 100; ++x) std::memcpy(image->pixels + y * image->stride + 4 * x, x < 50 ? &Red : &Blue, 4);
    Raster* raster = MakeRaster(64, 64, RasterTypeTexture | RasterFormat888);
    ASSERT_NE(RasterSetFromImage(raster, image), nullptr);
    const std::vector<u32> pixels = ReadBack(raster);
    // Pixels are indexed as y * 64 + x. The edge at source column 50 of 100 falls at 32 of 64, so
    // column 31 covers source 48.4 to 50 and stays pure red, and column 32 covers 50 to 51.6 and
    // is pure blue.
    EXPECT_EQ(pixels[0], Red);
    EXPECT_EQ(pixels[63 * 64 + 63], Blue);
    EXPECT_EQ(pixels[40 * 64 + 31], Red);
    EXPECT_EQ(pixels[40 * 64 + 32], Blue);
}

// One image and one device, with the format the driver should choose. The booleans say whether the
// device takes palettised textures and whether 4444 is taken away from it.
struct FormatChoice {
    const char* what;
    D3DFORMAT desktop;
    bool p8;
    bool noA4R4G4B4;
    i32 depth;
    std::vector<u32> colours;  // 32-bit pixels, or the palette of an 8-bit image of indices 0 and 1
    i32 format;                // without the type
    i32 rasterDepth;
};

class FormatChoiceTest : public RasterTest, public ::testing::WithParamInterface<FormatChoice> {};

TEST_P(FormatChoiceTest, FormatSuitsTheImageAndTheDevice) {
    const FormatChoice& c = GetParam();
    D3DRefProfile& profile = D3DRef_Profile();
    profile.desktopFormat = c.desktop;
    profile.p8Textures = c.p8;
    // Removing the format from the profile's list gives a device without it and forces the choice
    // of a fallback.
    if (c.noA4R4G4B4) std::erase(profile.textureFormats, D3DFMT_A4R4G4B4);
    StartDriver();
    Image* image = MakeImage(2, 1, c.depth, c.colours);
    if (c.depth == 8) {
        // The two pixels use entries 0 and 1 only. The other 254 entries are made opaque white, so
        // that alpha can come only from the entries the case names.
        image->pixels[0] = 0;
        image->pixels[1] = 1;
        for (i32 i = 2; i < 256; ++i) std::memcpy(image->palette + 4 * i, &White, 4);
    }
    i32 width = 0;
    i32 height = 0;
    i32 depth = 0;
    i32 format = 0;
    ASSERT_NE(ImageFindRasterFormat(image, RasterTypeTexture, &width, &height, &depth, &format), nullptr);
    // The answer carries the raster type as well as the pixel format, while the table leaves the
    // type out.
    EXPECT_EQ(format, RasterTypeTexture | c.format);
    EXPECT_EQ(depth, c.rasterDepth);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
}

// Alpha 0 can be held in a single bit, whereas 128 needs more; on a 16-bit display that decides
// between 1555 and 4444.
constexpr u32 Clear = Rgba(1, 2, 3, 0);
constexpr u32 Translucent = Rgba(1, 2, 3, 128);

// On a 32-bit display any alpha leads to 8888, otherwise 888. On a 16-bit display opaque images
// take 565, fully clear pixels 1555, and partial alpha 4444, or 1555 if the device lacks it. An
// 8-bit image keeps its indices only where P8 exists; without it the palette's alpha decides
// between the two 32-bit formats. Cases are named by index, since googletest names cannot hold the
// spaces and commas in the descriptions.
INSTANTIATE_TEST_SUITE_P(
    Images, FormatChoiceTest,
    ::testing::Values(
        FormatChoice{"opaque", D3DFMT_X8R8G8B8, false, false, 32, {White}, RasterFormat888, 32},
        FormatChoice{"translucent", D3DFMT_X8R8G8B8, false, false, 32, {White, Translucent}, RasterFormat8888, 32},
        FormatChoice{"clear only", D3DFMT_X8R8G8B8, false, false, 32, {White, Clear}, RasterFormat8888, 32},
        FormatChoice{"opaque, 16-bit display", D3DFMT_R5G6B5, false, false, 32, {White}, RasterFormat565, 16},
        FormatChoice{"clear only, 16-bit display", D3DFMT_R5G6B5, false, false, 32, {White, Clear},
                     RasterFormat1555, 16},
        FormatChoice{"translucent, 16-bit display", D3DFMT_R5G6B5, false, false, 32, {Translucent},
                     RasterFormat4444, 16},
        FormatChoice{"translucent, no 4444", D3DFMT_R5G6B5, false, true, 32, {Translucent}, RasterFormat1555, 16},
        FormatChoice{"palette without P8", D3DFMT_X8R8G8B8, false, false, 8, {White, Rgba(0, 0, 0, 255)},
                     RasterFormat888, 32},
        FormatChoice{"translucent palette without P8", D3DFMT_X8R8G8B8, false, false, 8, {White, ColourA},
                     RasterFormat8888, 32},
        FormatChoice{"opaque palette", D3DFMT_X8R8G8B8, true, false, 8, {White, Rgba(0, 0, 0, 255)},
                     RasterFormatPal8 | RasterFormat888, 8},
        FormatChoice{"translucent entry used", D3DFMT_X8R8G8B8, true, false, 8, {White, ColourA},
                     RasterFormatPal8 | RasterFormat8888, 8}),
    [](const ::testing::TestParamInfo<FormatChoice>& info) { return std::to_string(info.index); });

// Limits of a device and the texture size that a 300 by 200 request must end up with.
struct SizeCase {
    const char* what;
    bool pow2;
    bool square;
    DWORD maxSize;
    i32 width;
    i32 height;
};

class SizeTest : public RasterTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeTest, TextureSizesFollowTheCaps) {
    const SizeCase& c = GetParam();
    D3DRef_Profile().pow2Textures = c.pow2;
    D3DRef_Profile().squareOnlyTextures = c.square;
    D3DRef_Profile().maxTextureSize = c.maxSize;
    StartDriver();
    Image* image = MakeImage(300, 200, 32, {White});
    i32 width = 0;
    i32 height = 0;
    i32 depth = 0;
    i32 format = 0;
    ASSERT_NE(ImageFindRasterFormat(image, RasterTypeTexture, &width, &height, &depth, &format), nullptr);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    // Creating the raster directly must give the same size as the query above, otherwise an image
    // sized by one would not fit the other.
    Raster* raster = MakeRaster(300, 200, RasterTypeTexture | RasterFormat888);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->width, c.width);
    EXPECT_EQ(raster->height, c.height);
}

// Sizes only ever shrink in these cases. Powers of two round down, 300 to 256 and 200 to 128;
// square takes the smaller side, 200; both together give 128. The largest size limits each side by
// itself, so 300 by 200 becomes 256 by 200 and the proportions change.
INSTANTIATE_TEST_SUITE_P(Caps, SizeTest,
                         ::testing::Values(SizeCase{"any size", false, false, 2048, 300, 200},
                                           SizeCase{"powers of two", true, false, 2048, 256, 128},
                                           SizeCase{"square", false, true, 2048, 200, 200},
                                           SizeCase{"powers of two and square", true, true, 2048, 128, 128},
                                           SizeCase{"largest texture", false, false, 256, 256, 200}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::to_string(info.index); });

TEST_F(RasterTest, PalettisedRasterKeepsIndicesAndEntries) {
    D3DRef_Profile().p8Textures = true;
    StartDriver();
    const u32 entries[] = {Rgba(10, 20, 30, 255), Rgba(40, 50, 60, 255), Rgba(70, 80, 90, 255)};
    Image* image = MakeImage(3, 2, 8, {entries[0], entries[1], entries[2]});
    const u8 indices[] = {2, 1, 0, 0, 1, 2};
    // Pixel i lies in row i / 3 and column i % 3, so i = 4 is the middle of the second row. The
    // stride is used because rows may be padded.
    for (i32 i = 0; i < 6; ++i) image->pixels[(i / 3) * image->stride + i % 3] = indices[i];
    Raster* raster = MakeRaster(3, 2, RasterTypeTexture | RasterFormatPal8 | RasterFormat888);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(ResourceFormat(raster), D3DFMT_P8);
    EXPECT_EQ(raster->depth, 8);
    ASSERT_NE(RasterSetFromImage(raster, image), nullptr);

    Image* back = MakeImage(3, 2, 8);
    ASSERT_NE(ImageSetFromRaster(back, raster), nullptr);
    for (i32 i = 0; i < 6; ++i) EXPECT_EQ(back->pixels[(i / 3) * back->stride + i % 3], indices[i]);
    // Only the three entries that were set are compared, 12 bytes in all.
    EXPECT_EQ(std::memcmp(back->palette, entries, sizeof(entries)), 0);

    PALETTEENTRY device[256];
    // The driver loads the colours into a numbered device palette. A PALETTEENTRY is four bytes,
    // red, green, blue and flags, with alpha in the flags, so it can be compared bytewise with the
    // image's entries.
    ASSERT_EQ(d3d8Driver.device->GetPaletteEntries(static_cast<UINT>(D3D8RasterGetExt(raster)->palette->number), device),
              D3D_OK);
    EXPECT_EQ(std::memcmp(device, entries, sizeof(entries)), 0);
    EXPECT_EQ(ReadBack(raster), (std::vector<u32>{entries[2], entries[1], entries[0], entries[0], entries[1], entries[2]}));
}

TEST_F(RasterTest, TrueColourImageIsQuantisedIntoAPalette) {
    D3DRef_Profile().p8Textures = true;
    StartDriver();
    // Three colours fit easily into 256 entries, so quantising must return them exactly; the one
    // alpha of 128 makes the raster count as having alpha.
    const std::vector<u32> colours = {Rgba(200, 0, 0, 255), Rgba(0, 200, 0, 128), Rgba(0, 0, 200, 255)};
    Image* image = MakeImage(3, 1, 32, colours);
    Raster* raster = MakeRaster(3, 1, RasterTypeTexture | RasterFormatPal8 | RasterFormat8888);
    ASSERT_NE(RasterSetFromImage(raster, image), nullptr);
    EXPECT_EQ(ReadBack(raster), colours);
    EXPECT_EQ(D3D8RasterGetExt(raster)->hasAlpha, 1);

    // An opaque result needs no alpha in the entries.
    Image* opaque = MakeImage(3, 1, 32, {Rgba(1, 2, 3, 255)});
    // The same raster is filled again, so alpha left over from the first image would be noticed
    // here.
    ASSERT_NE(RasterSetFromImage(raster, opaque), nullptr);
    // The raster stores its format flags shifted right by 8 and without the type, so they are
    // shifted back for the comparison.
    EXPECT_EQ(raster->format << 8, RasterFormatPal8 | RasterFormat888);
    EXPECT_EQ(D3D8RasterGetExt(raster)->hasAlpha, 0);
    EXPECT_EQ(ReadBack(raster), (std::vector<u32>(3, Rgba(1, 2, 3, 255))));
}

TEST_F(RasterTest, UnsupportedConversionsAreRefused) {
    StartDriver();
    Raster* raster = MakeRaster(2, 2, RasterTypeTexture | RasterFormat888);
    Image* eight = MakeImage(2, 2, 8);
    // A true-colour raster is not turned into an indexed image. The error is taken after each
    // attempt, so the 4-bit case has to raise its own.
    EXPECT_EQ(ImageSetFromRaster(eight, raster), nullptr);
    EXPECT_EQ(TakeErrorCode(), ErrDevice);
    Image* four = MakeImage(2, 2, 4);
    EXPECT_EQ(ImageSetFromRaster(four, raster), nullptr);
    EXPECT_EQ(TakeErrorCode(), ErrDevice);
    EXPECT_EQ(raster->pixels, nullptr);

    // Creating a z buffer works, but it takes no image, and the refusal must not leave it locked.
    Raster* zBuffer = MakeRaster(16, 16, RasterTypeZBuffer);
    ASSERT_NE(zBuffer, nullptr);
    EXPECT_EQ(RasterSetFromImage(zBuffer, MakeImage(16, 16, 32, {White})), nullptr);
    EXPECT_EQ(zBuffer->pixels, nullptr);
}

}  // namespace
