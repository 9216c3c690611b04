/*
 * Checks a 2D brush's defaults, the flags and packed colour worked out from its four corners, and
 * its reference count.
 */
#include "toolkitfixture.h"

namespace {

using Brush2dTest = Toolkit2dTest;

TEST_F(Brush2dTest, ANewBrushIsWhiteAndHalfAUnitWide) {
    Brush2d* brush = MakeBrush();
    EXPECT_EQ(brush->packedColour, 0xFFFFFFFFu);
    EXPECT_EQ(brush->flags, 0u);
    EXPECT_EQ(brush->texture, nullptr);
    EXPECT_FLOAT_EQ(brush->halfWidth, 0.5f);
    EXPECT_EQ(brush->refCount, 1);
}

// In these cases packedColour matches the last corner, in the order alpha, red, green, blue: with
// corner 3 blue at alpha 128 it is 0x800000FF although corner 0 is red.
TEST_F(Brush2dTest, FlagsTellGradientsAndTextureCoordinates) {
    const RGBA red = {255, 0, 0, 255}, blue = {0, 0, 255, 128};
    struct Case {
        const char* name;
        RGBA c0, c1, c2, c3;
        bool gradient;
        u32 packed;
    };
    const Case cases[] = {
        {"four equal colours", red, red, red, red, false, 0xFFFF0000u},
        {"one corner differs", red, red, blue, red, true, 0xFFFF0000u},
        {"corners 0 and 3 differ", red, red, blue, blue, true, 0x800000FFu},
    };
    Brush2d* brush = MakeBrush();
    for (const Case& c : cases) {
        ASSERT_EQ(Brush2dSetRGBA(brush, &c.c0, &c.c1, &c.c2, &c.c3), brush);
        EXPECT_EQ((brush->flags & Brush2dFlagGradient) != 0, c.gradient) << c.name;
        EXPECT_EQ(brush->packedColour, c.packed) << c.name;
        // Without a gradient every vertex takes the packed colour.
        if (!c.gradient) {
            EXPECT_EQ(Brush2dColourB(brush, 0.7f), c.packed) << c.name;
        }
    }
    const Brush2dUV zero = {0, 0}, one = {1, 0};
    Brush2dSetUV(brush, &zero, &one, &one, &zero);
    EXPECT_NE(brush->flags & Brush2dFlagUV, 0u);
    // u runs from 0 to 1 along the edge, hence a delta of 1; four equal coordinates clear the flag
    // again below.
    EXPECT_FLOAT_EQ(brush->uvBDelta.u, 1.0f);
    Brush2dSetUV(brush, &zero, &zero, &zero, &zero);
    EXPECT_EQ(brush->flags & Brush2dFlagUV, 0u);
}

// The first call only lowers the count from 2 to 1 and returns 0. The second frees the brush and
// returns 1; null returns 0.
TEST_F(Brush2dTest, TheLastReferenceFreesTheBrush) {
    Brush2d* brush = Brush2dCreate();
    ++brush->refCount;
    EXPECT_EQ(Brush2dDestroy(brush), 0);
    EXPECT_EQ(Brush2dDestroy(brush), 1);
    EXPECT_EQ(Brush2dDestroy(nullptr), 0);
}

}  // namespace
