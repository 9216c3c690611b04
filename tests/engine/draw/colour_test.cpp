/*
 * Checks how colours are packed into 32 bits, alpha in the top byte, and how float components
 * become bytes: clamped to 0..1, multiplied by 255 and truncated.
 */
#include "engine/draw/colour.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Colour, PacksBytesAlphaFirst) {
    EXPECT_EQ(Colour_MakeARGB(0x12, 0x34, 0x56, 0x78), 0x12345678u);
    EXPECT_EQ(Colour_MakeRGB(0x34, 0x56, 0x78), 0xFF345678u);
    const Colour c = 0x89ABCDEFu;
    EXPECT_EQ(Colour_GetA(c), 0x89);
    EXPECT_EQ(Colour_GetR(c), 0xAB);
    EXPECT_EQ(Colour_GetG(c), 0xCD);
    EXPECT_EQ(Colour_GetB(c), 0xEF);
}

TEST(Colour, FloatsAreClampedAndTruncated) {
    struct Case {
        f32 a, r, g, b;
        Colour expected;
    };
    // 0.5 gives 127.5, so 7F; 0.999 gives 254.7, so FE; 0.002 gives 0.51, so 00. NaN counts as 0.
    const Case cases[] = {
        {1.5f, 0.5f, -1.0f, 1.0f, 0xFF7F00FFu},
        {0.0f, 0.0f, 0.0f, 0.0f, 0x00000000u},
        {1.0f, 1.0f, 1.0f, 1.0f, 0xFFFFFFFFu},
        {0.999f, 0.002f, 0.25f, 100.0f, 0xFE003FFFu},
        {NAN, INFINITY, -INFINITY, 0.5f, 0x00FF007Fu},
    };
    for (const Case& c : cases) EXPECT_EQ(Colour_FromFloats(c.a, c.r, c.g, c.b), c.expected) << c.a << " " << c.r;
    EXPECT_EQ(Colour_FromRGB(0.5f, 1.0f, 2.0f), 0xFF7FFFFFu);
    const f32 rgba[4] = {1.0f, 0.0f, 0.5f, 0.25f};
    // The array holds alpha last, yet it lands in the top byte: 0.25 gives 3F.
    EXPECT_EQ(Colour_FromRGBA(rgba), 0x3FFF007Fu);
}

TEST(Colour, ScaleMultipliesEveryComponentAlphaIncluded) {
    EXPECT_EQ(Colour_Scale(0xFF804020u, 0.5f), 0x7F402010u);
    // 80 and 40 times 4 pass 255 and stop at FF.
    EXPECT_EQ(Colour_Scale(0x80402010u, 4.0f), 0xFFFF8040u);
    EXPECT_EQ(Colour_Scale(0xFFFFFFFFu, 0.0f), 0u);
    EXPECT_EQ(Colour_Scale(0xFFFFFFFFu, -1.0f), 0u);
    // Scaling by 1 must not lose a step to truncation for any byte value.
    for (u32 v = 0; v < 256; ++v) {
        const Colour c = Colour_MakeARGB(v, v, v, v);
        EXPECT_EQ(Colour_Scale(c, 1.0f), c) << v;
    }
}
