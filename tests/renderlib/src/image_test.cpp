/*
 * Checks images in memory: the layout of pixels and palette, resizing, masks, copies between
 * depths, gamma correction and plugin data. Most tests run inside a started engine, make small
 * images with the helpers, call one operation and compare single pixels or palette entries byte by
 * byte. Failing calls are checked twice, by their return value and by the error code that
 * TakeError then delivers. The last test has no fixture and makes its calls while the engine is
 * not started.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "imagefiles.h"
#include "renderlib/src/image.h"
#include "renderlib/src/imageformat.h"
#include "renderlib/src/raster.h"

namespace {

using Images = StartedEngine;
using Bytes = std::vector<u8>;

// Sends images back through ImageDestroy even when a failed ASSERT leaves the test early. The
// pointers are locals of the test body, so they go before TearDown stops the engine.
struct ImageDeleter {
    void operator()(Image* image) const {
        if (image) ImageDestroy(image);
    }
};
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

TEST_F(Images, PixelsAreOneBlockWithThePaletteBehindThem) {
    struct Case {
        i32 width, height, depth, stride, paletteEntries;
    };
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 8 bits take 4. A 4-bit image also
    // spends a whole byte on each pixel, so 5 pixels need 8 bytes, not 4; only its palette is
    // shorter, with 16 entries instead of 256.
    for (const Case& c : {Case{3, 2, 8, 4, 256}, Case{5, 1, 4, 8, 16}, Case{3, 1, 32, 12, 0}, Case{1, 1, 4, 4, 16}}) {
        SCOPED_TRACE(c.depth);
        ImagePtr image(ImageCreate(c.width, c.height, c.depth));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->flags, 0);
        EXPECT_EQ(image->pixels, nullptr);
        ASSERT_EQ(ImageAllocatePixels(image.get()), image.get());
        EXPECT_EQ(image->stride, c.stride);
        EXPECT_EQ(image->flags, ImageFlagOwnsPixels);
        if (c.paletteEntries) {
            // The palette is not a separate allocation: it starts right after the last row, at
            // stride times height.
            EXPECT_EQ(image->palette, image->pixels + c.stride * c.height);
            image->palette[c.paletteEntries * 4 - 1] = 7;  // the last entry is inside the block
        } else {
            EXPECT_EQ(image->palette, nullptr);
        }
        ImageFreePixels(image.get());
        EXPECT_EQ(image->pixels, nullptr);
        EXPECT_EQ(image->flags, 0);
    }
}

TEST_F(Images, ImpossibleSizesAndDepthsAreRefused) {
    struct Case {
        i32 width, height, depth;
        i32 code;
    };
    // The last case has both a bad width and a bad depth and reports the depth, so depth is
    // checked first. 20000 x 20000 x 4 is 1.6 billion bytes, which still fits an i32 but is
    // refused as well.
    for (const Case& c : {Case{-1, 4, 32, ErrImageSizes}, Case{4, -4, 8, ErrImageSizes},
                          Case{0x7FFFFFFF, 0x7FFFFFFF, 32, ErrOutOfMemory}, Case{20000, 20000, 32, ErrOutOfMemory},
                          Case{4, 4, 0, ErrImageDepth}, Case{4, 4, 33, ErrImageDepth}, Case{-1, 4, 40, ErrImageDepth}}) {
        ImagePtr image(ImageCreate(c.width, c.height, c.depth));
        ASSERT_TRUE(image);
        EXPECT_EQ(ImageAllocatePixels(image.get()), nullptr);
        EXPECT_EQ(TakeError(), CoreError(c.code));
        EXPECT_EQ(image->pixels, nullptr);
    }
}

TEST_F(Images, ResizeKeepsTheOverlapAndThePalette) {
    ImagePtr image(MadeImage(3, 3, 8));
    for (i32 y = 0; y < 3; ++y)
        for (i32 x = 0; x < 3; ++x) image->pixels[y * image->stride + x] = static_cast<u8>(10 * y + x);
    // Gives each pixel its own value, such as 12 for x 2 in row 1, so a shifted row would show.
    SetEntry(image.get(), 255, {1, 2, 3, 4});
    ASSERT_EQ(ImageResize(image.get(), 5, 2), image.get());
    EXPECT_EQ(image->width, 5);
    EXPECT_EQ(image->height, 2);
    // Width 5 pads to 8 where width 3 had 4, so rows have to be copied one by one; a single block
    // copy would put row 1 in the wrong place.
    EXPECT_EQ(image->stride, 8);
    for (i32 y = 0; y < 2; ++y)
        for (i32 x = 0; x < 3; ++x) EXPECT_EQ(IndexAt(image.get(), x, y), 10 * y + x);
    // The palette has to move with the pixels: it began at byte 4 * 3 = 12 and now begins at 8 * 2
    // = 16.
    EXPECT_EQ(Bytes(image->palette + 255 * 4, image->palette + 256 * 4), (Bytes{1, 2, 3, 4}));

    // Without pixels of its own only the size changes.
    ImagePtr bare(ImageCreate(2, 2, 32));
    ASSERT_EQ(ImageResize(bare.get(), 9, 9), bare.get());
    EXPECT_EQ(bare->width, 9);
    EXPECT_EQ(bare->pixels, nullptr);
}

// The old alpha plays no part: {10, 200, 30} gives 200, and black gives 0 although its alpha was
// 255. A palettised image has its palette entries changed instead of its pixels; entry 3 starts at
// byte 12.
TEST_F(Images, MaskAlphaIsTheBrightestChannel) {
    ImagePtr rgba(MadeImage(2, 1, 32));
    SetPixel(rgba.get(), 0, 0, {10, 200, 30, 255});
    SetPixel(rgba.get(), 1, 0, {0, 0, 0, 255});
    ImageMakeMask(rgba.get());
    EXPECT_EQ(ColourAt(rgba.get(), 0, 0), (Bytes{10, 200, 30, 200}));
    EXPECT_EQ(ColourAt(rgba.get(), 1, 0), (Bytes{0, 0, 0, 0}));

    ImagePtr indexed(MadeImage(1, 1, 4));
    SetEntry(indexed.get(), 3, {90, 40, 60, 1});
    ImageMakeMask(indexed.get());
    EXPECT_EQ(Bytes(indexed->palette + 12, indexed->palette + 16), (Bytes{90, 40, 60, 90}));
}

TEST_F(Images, ApplyingAMaskTurnsAPalettisedImageInto32Bits) {
    ImagePtr image(MadeImage(2, 1, 8));
    SetEntry(image.get(), 0, {1, 2, 3, 255});
    SetEntry(image.get(), 9, {4, 5, 6, 255});
    // The indices run against the palette order, so the colours come out right only if each pixel
    // is looked up.
    image->pixels[0] = 9;
    image->pixels[1] = 0;

    ImagePtr rgbaMask(MadeImage(2, 1, 32));
    SetPixel(rgbaMask.get(), 0, 0, {0, 0, 0, 77});
    SetPixel(rgbaMask.get(), 1, 0, {0, 0, 0, 88});
    // Colour comes from the image's palette and alpha from the mask's alpha: index 9 with mask
    // alpha 77 becomes {4, 5, 6, 77}. The image is converted in place, so its palette is gone and
    // its stride is 2 * 4 = 8.
    ASSERT_EQ(ImageApplyMask(image.get(), rgbaMask.get()), image.get());
    EXPECT_EQ(image->depth, 32);
    EXPECT_EQ(image->stride, 8);
    EXPECT_EQ(image->palette, nullptr);
    EXPECT_EQ(ColourAt(image.get(), 0, 0), (Bytes{4, 5, 6, 77}));
    EXPECT_EQ(ColourAt(image.get(), 1, 0), (Bytes{1, 2, 3, 88}));

    // The image already has 32 bits by now. With a palettised mask the alpha is taken from the
    // entry its pixel points to, here entry 2 with 33, and replaces the 88 set before.
    ImagePtr indexedMask(MadeImage(2, 1, 4));
    SetEntry(indexedMask.get(), 2, {0, 0, 0, 33});
    indexedMask->pixels[0] = 2;
    indexedMask->pixels[1] = 2;
    ASSERT_EQ(ImageApplyMask(image.get(), indexedMask.get()), image.get());
    EXPECT_EQ(ColourAt(image.get(), 1, 0), (Bytes{1, 2, 3, 33}));
}

TEST_F(Images, MaskFailures) {
    ImagePtr image(MadeImage(2, 2, 32));
    ImagePtr small(MadeImage(2, 1, 32));
    ImagePtr deep(MadeImage(2, 2, 16));
    ImagePtr bare(ImageCreate(2, 2, 32));
    struct Case {
        Image* image;
        Image* mask;
        i32 code;
    };
    // Depth 16 is refused on either side, and a mask that has no pixels counts as a null argument.
    for (const Case& c : {Case{image.get(), small.get(), ErrImageSizes}, Case{deep.get(), image.get(), ErrImageDepth},
                          Case{image.get(), deep.get(), ErrImageDepth}, Case{image.get(), bare.get(), ErrNullArgument}}) {
        EXPECT_EQ(ImageApplyMask(c.image, c.mask), nullptr);
        EXPECT_EQ(TakeError(), CoreError(c.code));
    }
}

TEST_F(Images, CopyBetweenDepths) {
    ImagePtr four(MadeImage(2, 1, 4));
    // Red equals the index, so a looked-up colour tells which entry it came from.
    for (i32 i = 0; i < 16; ++i) SetEntry(four.get(), i, {static_cast<u8>(i), 0, 0, 255});
    four->pixels[0] = 15;
    four->pixels[1] = 3;
    four->flags |= ImageFlagGammaCorrected;

    ImagePtr eight(MadeImage(2, 1, 8));
    // Going from 4 to 8 bits keeps the indices and brings the palette along; the gamma flag goes
    // with the data.
    ASSERT_EQ(ImageCopy(eight.get(), four.get()), 1);
    EXPECT_EQ(IndexAt(eight.get(), 0, 0), 15);
    EXPECT_EQ(ColourAt(eight.get(), 0, 0), (Bytes{15, 0, 0, 255}));
    EXPECT_TRUE(eight->flags & ImageFlagGammaCorrected);

    // Both palettised depths expand to colours, while a copy from 32 to 32 bits must match byte
    // for byte.
    for (Image* source : {four.get(), eight.get()}) {
        ImagePtr rgba(MadeImage(2, 1, 32));
        ASSERT_EQ(ImageCopy(rgba.get(), source), 1);
        EXPECT_EQ(ColourAt(rgba.get(), 0, 0), (Bytes{15, 0, 0, 255}));
        EXPECT_EQ(ColourAt(rgba.get(), 1, 0), (Bytes{3, 0, 0, 255}));
        ImagePtr same(MadeImage(2, 1, 32));
        ASSERT_EQ(ImageCopy(same.get(), rgba.get()), 1);
        EXPECT_EQ(Bytes(same->pixels, same->pixels + 8), Bytes(rgba->pixels, rgba->pixels + 8));
        EXPECT_TRUE(same->flags & ImageFlagGammaCorrected);
    }

    ImagePtr rgba(MadeImage(2, 1, 32));
    ImagePtr wide(MadeImage(3, 1, 8));
    // Copies to a smaller depth are refused, 8 to 4 as well as 32 to 8. Equal depths with
    // different widths fail on the sizes instead.
    EXPECT_EQ(ImageCopy(four.get(), eight.get()), 0);
    EXPECT_EQ(TakeError(), CoreError(ErrImageDepth));
    EXPECT_EQ(ImageCopy(eight.get(), rgba.get()), 0);
    EXPECT_EQ(TakeError(), CoreError(ErrImageDepth));
    EXPECT_EQ(ImageCopy(wide.get(), eight.get()), 0);
    EXPECT_EQ(TakeError(), CoreError(ErrImageSizes));
}

// Holds for a started engine in which ImageSetGamma has not been called.
TEST_F(Images, GammaOneIsTheIdentity) {
    const ImageGlobals* globals = ImageModuleGlobals();
    for (i32 i = 0; i < 256; ++i) {
        EXPECT_EQ(globals->gammaTable[i], i);
        EXPECT_EQ(globals->invGammaTable[i], i);
    }
}

TEST_F(Images, GammaTablesAndCorrection) {
    ASSERT_EQ(ImageSetGamma(2.0f), 1);
    const ImageGlobals* globals = ImageModuleGlobals();
    EXPECT_EQ(globals->gammaValue, 2.0f);
    // 255 * sqrt(64 / 255) + 0.5 = 128.2; 255 * (64 / 255)^2 + 0.5 = 16.56.
    EXPECT_EQ(globals->gammaTable[64], 128);
    EXPECT_EQ(globals->invGammaTable[64], 16);
    EXPECT_EQ(globals->gammaTable[0], 0);
    EXPECT_EQ(globals->gammaTable[255], 255);

    ImagePtr rgba(MadeImage(1, 1, 32));
    // Alpha has the same value as red on purpose: red must turn into 128 while alpha stays 64. The
    // ends, 0 and 255, map to themselves.
    SetPixel(rgba.get(), 0, 0, {64, 0, 255, 64});
    ASSERT_EQ(ImageGammaCorrect(rgba.get()), rgba.get());
    EXPECT_EQ(ColourAt(rgba.get(), 0, 0), (Bytes{128, 0, 255, 64}));
    EXPECT_TRUE(rgba->flags & ImageFlagGammaCorrected);

    ImagePtr indexed(MadeImage(1, 1, 8));
    SetEntry(indexed.get(), 200, {64, 64, 64, 64});
    ASSERT_EQ(ImageGammaCorrect(indexed.get()), indexed.get());
    // Entry 200 starts at byte 200 * 4 = 800.
    EXPECT_EQ(Bytes(indexed->palette + 800, indexed->palette + 804), (Bytes{128, 128, 128, 64}));

    // Depth 16 has its own error; an image without pixels is reported as a null argument.
    ImagePtr deep(MadeImage(1, 1, 16));
    EXPECT_EQ(ImageGammaCorrect(deep.get()), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrNotGammaImage));
    ImagePtr bare(ImageCreate(1, 1, 8));
    EXPECT_EQ(ImageGammaCorrect(bare.get()), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrNullArgument));

    // Degenerate values give saturated tables, not undefined ones.
    for (f32 gamma : {0.0f, -1.0f, std::nanf("")}) {
        ASSERT_EQ(ImageSetGamma(gamma), 1);
        for (i32 i = 0; i < 256; ++i) EXPECT_LE(globals->gammaTable[i], 255);
    }
}

void* CountConstruct(void* object, i32 offset, i32) {
    *reinterpret_cast<i32*>(static_cast<u8*>(object) + offset) = 42;
    return object;
}

// Outlives a single test, so the test sets it to 0 before it counts.
i32 destroyed = 0;
void* CountDestroy(void* object, i32, i32) {
    ++destroyed;
    return object;
}

class ImagePlugins : public StartedEngine {
protected:
    void RegisterPlugins() override { offset_ = ImageRegisterPlugin(4, 0x7777, CountConstruct, CountDestroy, nullptr); }
    i32 offset_ = -1;
};

TEST_F(ImagePlugins, ConstructorsAndDestructorsRun) {
    ASSERT_GE(offset_, static_cast<i32>(sizeof(Image)));
    destroyed = 0;
    Image* image = ImageCreate(1, 1, 32);
    ASSERT_NE(image, nullptr);
    // The constructor wrote 42 at the plugin's offset, so finding it there shows that it ran on
    // this image with the registered offset.
    EXPECT_EQ(*reinterpret_cast<i32*>(reinterpret_cast<u8*>(image) + offset_), 42);
    ImageDestroy(image);
    EXPECT_EQ(destroyed, 1);
}

}  // namespace

namespace {

// Before the engine starts the modules are closed: calls fail cleanly.
TEST(ImagesOutsideTheEngine, CallsFailWithoutModules) {
    // The failure value follows the return type: null where a pointer is returned, 0 where a
    // number is.
    EXPECT_EQ(ImageCreate(1, 1, 32), nullptr);
    EXPECT_EQ(ImageSetGamma(2.0f), 0);
    EXPECT_EQ(ImageSetPath("a\\"), nullptr);
    EXPECT_EQ(ImageGetPath(), nullptr);
    EXPECT_EQ(ImageRead("x.png"), nullptr);
    EXPECT_EQ(ImageFindFileType("x"), nullptr);
    EXPECT_EQ(ImageRegisterFormat("png", nullptr, nullptr), 0);
    EXPECT_EQ(RasterCreate(1, 1, 32, 0), nullptr);
    EXPECT_EQ(RasterGetCurrentContext(), nullptr);
    EXPECT_EQ(RasterPushContext(nullptr), nullptr);
    EXPECT_EQ(RasterPopContext(), nullptr);
    EXPECT_EQ(RasterClear(0), 0);
    // Picks up an error the calls may have left, so that it does not reach a later test.
    TakeError();
}

}  // namespace
