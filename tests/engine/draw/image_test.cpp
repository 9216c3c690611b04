/*
 * Checks the 2D image module: loading through a cache, packing of colours, and where rectangles
 * land on the screen. The drawing tests create a plain coloured image, draw it between BeginFrame
 * and EndFrame, and probe single pixels just inside and just outside the expected edges, against
 * white and the clear colour. Image_Init and Image_SetScreenScaling change state shared by all
 * later draws, so the tests set them before drawing.
 */
#include <gtest/gtest.h>

#include "engine/core/blockpool.h"
#include "engine/draw/camera.h"
#include "engine/draw/drawfixture.h"
#include "engine/draw/image.h"

namespace {

using ImageTest = DrawTest;

constexpr u32 kBackground = 0x006090;  // the main camera's clear colour

// Pixels come as rows of 640 from the top. The index is not checked, so x must stay below 640 and
// y below 480.
u32 At(const std::vector<u32>& pixels, u32 x, u32 y) { return pixels[y * 640 + x]; }

TEST_F(ImageTest, ABmpNameInCapitalsLoadsOnceThroughTheCache) {
    ImageQuad* first = Image_Load("Images\\PANEL.BMP", 1);
    ASSERT_NE(first, nullptr);
    // A second load of the same name returns the same record and adds a user to it, which is why
    // two calls to Image_Destroy follow.
    EXPECT_EQ(Image_Load("Images\\PANEL.BMP", 1), first);
    EXPECT_EQ(first->flags, IMAGE_LOADED | IMAGE_BMP);
    EXPECT_EQ(Image_GetWidth(first), 64u);
    EXPECT_EQ(Image_GetHeight(first), 32u);
    EXPECT_EQ(first->frameCount, 1);
    Image_Destroy(first);
    // The first destroy gives up one of the two uses, so the record stays in the pool until the
    // second.
    EXPECT_EQ(BlockPool_Count(Image_GetPool()), 1u);
    Image_Destroy(first);
    EXPECT_EQ(BlockPool_Count(Image_GetPool()), 0u);
}

TEST_F(ImageTest, AFileThatCannotBeReadTakesNoRecord) {
    EXPECT_EQ(Image_Load("Images\\Missing.png", 1), nullptr);
    EXPECT_EQ(BlockPool_Count(Image_GetPool()), 0u);
    // A null image is accepted: its width is 0 and drawing it returns 0.
    EXPECT_EQ(Image_GetWidth(nullptr), 0u);
    EXPECT_EQ(Image_Draw(nullptr, 0, nullptr, 0), 0u);
}

TEST_F(ImageTest, ColourSettersPackTheirComponents) {
    const Colour colour = 0xFF102030;
    ImageQuad* image = Image_Create(&colour, 8, 8);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->flags, IMAGE_PLAIN);
    Image_SetAlpha(image, 0.5f);
    // 0.5 * 255 = 127.5 is cut to 7F. Image_SetAlpha changes the alpha of both colours, while
    // Image_SetColour2Alpha below reaches only the centre's.
    EXPECT_EQ(image->colour, 0x7F102030u);
    EXPECT_EQ(image->centreColour, 0x7F102030u);
    Image_SetColour2Alpha(image, 1.0f);
    EXPECT_EQ(image->centreColour, 0xFF102030u);
    // Components outside 0..1 are clamped, not wrapped.
    Image_SetColour(image, 1.2f, -0.5f, 0.5f, 1.0f);
    // 1.2 is held at FF, -0.5 at 00, and 0.5 becomes 7F.
    EXPECT_EQ(image->colour, 0xFFFF007Fu);
    Image_SetColour2(image, 0.0f, 1.0f, 0.0f, 0.25f);
    EXPECT_EQ(image->centreColour, 0x3F00FF00u);
    // Setting the centre colour leaves the main one as it was.
    EXPECT_EQ(image->colour, 0xFFFF007Fu);
    Image_Destroy(image);
}

TEST_F(ImageTest, AnchoredNegativePositionsCountFromTheRightAndBottom) {
    const Colour white = 0xFFFFFFFF;
    ImageQuad* image = Image_Create(&white, 10, 10);
    BeginFrame();
    // The position becomes 640 - 100 = 540 and 480 - 30 = 450, so the square covers 540..550 by
    // 450..460. The probes are its middle, 5 pixels left of it and 5 above it.
    Image_DrawScaled(image, -100.0f, -30.0f, 1);
    const std::vector<u32> pixels = EndFrame();
    EXPECT_EQ(At(pixels, 545, 455), 0xFFFFFFu);
    EXPECT_EQ(At(pixels, 535, 455), kBackground);
    EXPECT_EQ(At(pixels, 545, 445), kBackground);
    Image_Destroy(image);
}

TEST_F(ImageTest, ScreenScalingMapsThe640By480FrameOntoTheScreen) {
    // A 1280 x 960 layout drawn on this 640 x 480 target shows where the
    // rectangle's corners land: (10, 10, 100, 50) covers 20..220 by 20..120.
    Image_Init(1280, 960);
    const Colour white = 0xFFFFFFFF;
    ImageQuad* image = Image_Create(&white, 1, 1);
    const f32 rect[4] = {10.0f, 10.0f, 100.0f, 50.0f};
    BeginFrame();
    Image_Draw(image, 0, rect, 0);
    const std::vector<u32> pixels = EndFrame();
    EXPECT_EQ(At(pixels, 20, 20), 0xFFFFFFu);
    // The last pixel inside: the far corner is (10 + 100) * 2 = 220 by (10 + 50) * 2 = 120, and
    // the edge itself is not covered.
    EXPECT_EQ(At(pixels, 219, 119), 0xFFFFFFu);
    EXPECT_EQ(At(pixels, 19, 60), kBackground);
    EXPECT_EQ(At(pixels, 221, 60), kBackground);
    EXPECT_EQ(At(pixels, 100, 121), kBackground);
    Image_Destroy(image);
}

// With screen scaling off the same 1280 x 960 layout is in the target's own
// pixels: (10, 10, 100, 50) covers 10..110 by 10..60, and an anchored
// position counts from the screen's own right and bottom edges. Switched
// back on, the rectangle is stretched again.
TEST_F(ImageTest, ScreenScalingOffDrawsInTheScreensOwnPixels) {
    Image_Init(1280, 960);
    const Colour white = 0xFFFFFFFF;
    ImageQuad* image = Image_Create(&white, 1, 1);
    const f32 rect[4] = {10.0f, 10.0f, 100.0f, 50.0f};
    const struct {
        u32 scaling;
        u32 x0, y0, x1, y1;  // the pixels covered: x0 <= x < x1, y0 <= y < y1
    } cases[] = {{0, 10, 10, 110, 60}, {1, 20, 20, 220, 120}};
    // Both passes draw the same image and rectangle, so only the scaling switch can account for
    // the different area.
    for (const auto& c : cases) {
        Image_SetScreenScaling(c.scaling);
        BeginFrame();
        Image_Draw(image, 0, rect, 0);
        const std::vector<u32> pixels = EndFrame();
        // The outside probes sit at the middle of each side, where a rectangle that is too large
        // would show. For the unscaled case that is (60, 35).
        const u32 midX = (c.x0 + c.x1) / 2, midY = (c.y0 + c.y1) / 2;
        EXPECT_EQ(At(pixels, c.x0, c.y0), 0xFFFFFFu) << c.scaling;
        EXPECT_EQ(At(pixels, c.x1 - 1, c.y1 - 1), 0xFFFFFFu) << c.scaling;
        EXPECT_EQ(At(pixels, c.x0 - 1, midY), kBackground) << c.scaling;
        EXPECT_EQ(At(pixels, c.x1 + 1, midY), kBackground) << c.scaling;
        EXPECT_EQ(At(pixels, midX, c.y1 + 1), kBackground) << c.scaling;
    }
    Image_Destroy(image);

    ImageQuad* square = Image_Create(&white, 10, 10);
    // The last case above left scaling switched on.
    Image_SetScreenScaling(0);
    BeginFrame();
    Image_DrawScaled(square, -1180.0f, -930.0f, 1);  // 100 and 30 from the 1280 x 960 screen's edges
    const std::vector<u32> pixels = EndFrame();
    // The square covers 100..110 by 30..40; this is its middle, and the next two probes lie 5
    // pixels left of it and 5 above it.
    EXPECT_EQ(At(pixels, 105, 35), 0xFFFFFFu);
    EXPECT_EQ(At(pixels, 95, 35), kBackground);
    EXPECT_EQ(At(pixels, 105, 25), kBackground);
    Image_Destroy(square);
}

TEST_F(ImageTest, NothingIsDrawnOutsideACameraUpdate) {
    const Colour white = 0xFFFFFFFF;
    ImageQuad* image = Image_Create(&white, 10, 10);
    Image_DrawScaled(image, 0.0f, 0.0f, 0);
    BeginFrame();
    const std::vector<u32> pixels = EndFrame();
    // (5, 5) is the middle of a 10 x 10 square placed at the origin.
    EXPECT_EQ(At(pixels, 5, 5), kBackground);
    Image_Destroy(image);
}

}  // namespace
