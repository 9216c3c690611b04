#include "engine/draw/imageblur.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A picture of 32-bit pixels, rows one after the other.
struct Picture {
    i32 width, height;
    std::vector<u32> pixels;
    Picture(i32 w, i32 h, u32 fill = 0) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    u32& at(i32 x, i32 y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    PixelRows Rows() { return PixelRows{reinterpret_cast<u8*>(pixels.data()), width, height, 4 * width}; }
};

TEST(ImageBlur, ShrinkTakesTheMeanOfTheFourPixelsAtEachBlocksCentre) {
    // 16 x 8 into 2 x 1: the blocks' centres lie between pixels 3 and 4 and
    // 11 and 12 across, 3 and 4 down; nothing else counts.
    Picture source(16, 8, 0xFFFFFFFFu);
    const u32 corners[4] = {0x04080C10u, 0x00000000u, 0x0C080400u, 0x08080808u};
    for (int i = 0; i < 4; ++i) {
        source.at(3 + i % 2, 3 + i / 2) = corners[i];
        source.at(11 + i % 2, 3 + i / 2) = corners[3 - i] ^ 0x01010101u;
    }
    Picture target(2, 1);
    ImageBlur_Shrink(source.Rows(), target.Rows());
    EXPECT_EQ(target.at(0, 0), 0x06060606u);  // each channel (a + b + c + d + 2) / 4
    EXPECT_EQ(target.at(1, 0), 0x07070707u);
}

TEST(ImageBlur, ARoundSpreadsAPixelAsATentThatWrapsAtTheEdges) {
    // One pixel of 160 in every channel at the corner: a round makes the
    // 3 x 3 tent 1 2 1 by 1 2 1 over 16 around it, the parts past the top
    // and left edges at the bottom and right ones.
    Picture picture(6, 5), work(6, 5);
    picture.at(0, 0) = 0xA0A0A0A0u;
    ImageBlur_Round(picture.Rows(), work.Rows());
    struct Case {
        i32 x, y;
        u32 channel;
    };
    const Case cases[] = {{0, 0, 40}, {1, 0, 20}, {0, 1, 20}, {1, 1, 10}, {5, 0, 20},
                          {0, 4, 20}, {5, 4, 10}, {1, 4, 10}, {2, 0, 0},  {3, 3, 0}};
    for (const Case& c : cases) EXPECT_EQ(picture.at(c.x, c.y), c.channel * 0x01010101u) << c.x << ", " << c.y;
}

TEST(ImageBlur, GlowAddsTheSquaredColouredPictureHeldAt255) {
    struct Case {
        u32 picture, colour, target, expected;
    };
    const Case cases[] = {
        {0xC8C8C8C8u, 0xFF737373u, 0x00646464u, 0x9D848484u},  // 200 x 115 / 255 = 90; 90^2 / 255 = 32
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0x000A0A0Au, 0xFFFFFFFFu},  // held at 255
        {0x00000000u, 0xFFFFFFFFu, 0x12345678u, 0x12345678u},  // black adds nothing
        {0x10FF8000u, 0x00FF8040u, 0x01010101u, 0x01FF1101u},  // each channel its own colour
    };
    for (const Case& c : cases) {
        Picture picture(3, 2, c.picture), target(7, 5, c.target);
        ImageBlur_Glow(picture.Rows(), c.colour, target.Rows());
        for (u32 p : target.pixels) ASSERT_EQ(p, c.expected) << std::hex << c.picture;
    }
}

TEST(ImageBlur, GlowScalesUpCentreOnCentreWrappingAtTheEdges) {
    // A black and a white pixel over four: the outer target pixels lie a
    // quarter pixel past the picture's edges, where the other edge comes in.
    Picture picture(2, 1), target(4, 1);
    picture.at(1, 0) = 0xFFFFFFFFu;
    ImageBlur_Glow(picture.Rows(), 0xFFFFFFFFu, target.Rows());
    const u32 expected[4] = {64, 64, 191, 191};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(target.at(x, 0), expected[x] * 0x01010101u) << x;
}

}  // namespace
