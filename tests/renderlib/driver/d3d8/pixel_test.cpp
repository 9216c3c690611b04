/*
 * Checks the driver's pixel packing against a table of colours. Each row is encoded, decoded
 * again, and encoded once more through the function that D3D8PixelEncoderFor returns, so both ways
 * of encoding have to agree. The fixture starts the driver before each test. Separate tests cover
 * palette entries and formats that have no encoder.
 */
#include <gtest/gtest.h>

#include "driverfixture.h"
#include "renderlib/driver/d3d8/d3d8errors.h"
#include "renderlib/driver/d3d8/d3d8pixel.h"
#include "renderlib/src/plcore/error.h"

namespace {

// One row: the colour goes in, pixel is the packed word expected, and decoded is what comes back
// after the loss. In 565, red 0x12 keeps its top five bits (2) and returns as 0x10.
struct PixelCase {
    const char* what;
    i32 format;
    RGBA colour;
    u32 pixel;
    RGBA decoded;
};

bool Same(const RGBA& a, const RGBA& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// Exact round trips, and what each format loses.
const PixelCase pixelCases[] = {
    {"1555 white", RasterFormat1555, {255, 255, 255, 255}, 0xFFFF, {248, 248, 248, 255}},
    {"1555 alpha below half is clear", RasterFormat1555, {8, 16, 24, 0x7F}, 0x0443, {8, 16, 24, 0}},
    {"565 white", RasterFormat565, {255, 255, 255, 255}, 0xFFFF, {248, 252, 248, 255}},
    {"565 keeps the top 5/6/5 bits", RasterFormat565, {0x12, 0x34, 0x56, 0}, 0x11AA, {0x10, 0x34, 0x50, 255}},
    {"4444 opaque nibble decodes to 255", RasterFormat4444, {0x12, 0x34, 0x56, 0xF0}, 0xF135, {0x10, 0x30, 0x50, 255}},
    {"4444 alpha nibble 14", RasterFormat4444, {0x12, 0x34, 0x56, 0xE0}, 0xE135, {0x10, 0x30, 0x50, 224}},
    {"luminance", RasterFormatLum8, {100, 200, 50, 255}, 153, {153, 153, 153, 255}},
    {"luminance scaled by alpha", RasterFormatLum8, {100, 200, 50, 128}, 76, {76, 76, 76, 255}},
    {"8888 exact", RasterFormat8888, {1, 2, 3, 4}, 0x04010203, {1, 2, 3, 4}},
    {"888 opaque", RasterFormat888, {1, 2, 3, 4}, 0xFF010203, {1, 2, 3, 255}},
    {"555 white", RasterFormat555, {255, 255, 255, 0}, 0x7FFF, {248, 248, 248, 255}},
    {"no format is 8888", 0, {9, 8, 7, 6}, 0x06090807, {9, 8, 7, 6}},
};

class PixelTest : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        Start();
    }
};

TEST_F(PixelTest, EncodesAndDecodesEachFormat) {
    for (const PixelCase& c : pixelCases) {
        SCOPED_TRACE(c.what);
        u32 pixel = 0;
        ASSERT_EQ(D3D8RgbaToPixel(&pixel, &c.colour, c.format), 1);
        EXPECT_EQ(pixel, c.pixel);
        RGBA colour{};
        // Decodes the word just encoded, not the table's, so this is a true round trip.
        ASSERT_EQ(D3D8PixelToRgba(&colour, pixel, c.format), 1);
        EXPECT_TRUE(Same(colour, c.decoded));
        ASSERT_NE(D3D8PixelEncoderFor(c.format), nullptr);
        EXPECT_EQ(D3D8PixelEncoderFor(c.format)(&c.colour), c.pixel);
    }
}

// A palette entry has red in the low byte, unlike an 8888 pixel, which has blue there: 0x44332211
// gives red 0x11 and alpha 0x44.
TEST_F(PixelTest, PalettisedPixelIsTheEntry) {
    RGBA colour{};
    ASSERT_EQ(D3D8PixelToRgba(&colour, 0x44332211u, RasterFormatPal8 | RasterFormat8888), 1);
    EXPECT_TRUE(Same(colour, RGBA{0x11, 0x22, 0x33, 0x44}));
}

TEST_F(PixelTest, UnknownFormatsAreRefused) {
    // None of these may yield an encoder, and both conversions return 0 and leave
    // ErrInvalidRasterFormat as the last error.
    for (const i32 format : {0x0700, 0x0900, 0x0B00}) {
        SCOPED_TRACE(format);
        const RGBA white{255, 255, 255, 255};
        u32 pixel = 0;
        RGBA colour{};
        EXPECT_EQ(D3D8PixelEncoderFor(format), nullptr);
        EXPECT_EQ(D3D8RgbaToPixel(&pixel, &white, format), 0);
        EXPECT_EQ(D3D8PixelToRgba(&colour, 0, format), 0);
        ErrorRecord error;
        ErrorGet(&error);
        EXPECT_EQ(error.errorCode, ErrInvalidRasterFormat);
    }
}

}  // namespace
