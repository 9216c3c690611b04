/*
 * Checks image resampling, where each result pixel is the average of the source area it covers,
 * weighted by overlap. Grey builds a source from a list of levels and Levels reads a result back,
 * so that whole images compare as byte lists. Further tests cover separate channels, palettised
 * sources and the images that are refused. ImageResample returns a new image that the caller must
 * destroy, while ImageResampleInto fills an existing one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "imagefiles.h"
#include "renderlib/src/resample.h"

namespace {

using Resampling = StartedEngine;
using Bytes = std::vector<u8>;

// A grey image of the levels, row by row.
Image* Grey(i32 width, i32 height, const Bytes& levels) {
    Image* image = MadeImage(width, height, 32);
    for (i32 y = 0; y < height; ++y)
        for (i32 x = 0; x < width; ++x) {
            const u8 level = levels[static_cast<std::size_t>(y * width + x)];
            SetPixel(image, x, y, {level, level, level, 255});
        }
    return image;
}

// Reads one channel per pixel and checks on the way that grey stayed grey and that averaging
// opaque pixels did not lower the alpha from 255.
Bytes Levels(const Image* image) {
    Bytes levels;
    for (i32 y = 0; y < image->height; ++y)
        for (i32 x = 0; x < image->width; ++x) {
            const Bytes colour = ColourAt(image, x, y);
            EXPECT_EQ(colour[0], colour[1]);
            EXPECT_EQ(colour[3], 255);
            levels.push_back(colour[0]);
        }
    return levels;
}

TEST_F(Resampling, FootprintsAverageTheCoveredArea) {
    struct Case {
        const char* what;
        i32 fromWidth, fromHeight;
        Bytes from;
        i32 toWidth, toHeight;
        Bytes expected;
    };
    // Results are rounded to the nearest level. In three to two, the first pixel is (40 + 101/2) /
    // 1.5 = 60.3, giving 60, and the second (101/2 + 222) / 1.5 = 181.7, giving 182. Halving 0 and
    // 255 falls just below 127.5 because of the slightly smaller second weight, hence 127.
    const Case cases[] = {
        {"same size", 3, 2, {1, 2, 3, 4, 5, 6}, 3, 2, {1, 2, 3, 4, 5, 6}},
        // The second column and row of each block weigh 65535/65536.
        {"halving", 4, 4, {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255}, 2, 2, {127, 127, 127, 127}},
        {"halving rows", 2, 4, {0, 0, 0, 0, 100, 100, 200, 200}, 2, 2, {0, 0, 150, 150}},
        {"enlarging", 2, 2, {10, 20, 30, 40}, 4, 4, {10, 10, 20, 20, 10, 10, 20, 20, 30, 30, 40, 40, 30, 30, 40, 40}},
        // Three to two: weights 1 and 32767/65536, then 1/2 and 65535/65536.
        {"three to two", 3, 1, {40, 101, 222}, 2, 1, {60, 182}},
        {"three to two rows", 1, 3, {40, 101, 222}, 1, 2, {60, 182}},
        {"to one pixel", 3, 1, {30, 60, 90}, 1, 1, {60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image* source = Grey(c.fromWidth, c.fromHeight, c.from);
        Image* result = ImageResample(source, c.toWidth, c.toHeight);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->width, c.toWidth);
        EXPECT_EQ(result->height, c.toHeight);
        EXPECT_EQ(Levels(result), c.expected);
        ImageDestroy(result);
        ImageDestroy(source);
    }
}

TEST_F(Resampling, ChannelsAreAveragedSeparately) {
    Image* source = MadeImage(2, 1, 32);
    // Alpha does not weight the colours: this fully transparent pixel counts as much as its
    // neighbour, so green averages to 127.
    SetPixel(source, 0, 0, {255, 0, 10, 0});
    SetPixel(source, 1, 0, {255, 255, 10, 255});
    source->flags |= ImageFlagGammaCorrected;
    Image* result = ImageResample(source, 1, 1);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(ColourAt(result, 0, 0), (Bytes{255, 127, 10, 127}));
    // The gamma mark passes from the source to the new image.
    EXPECT_TRUE(result->flags & ImageFlagGammaCorrected);
    ImageDestroy(result);
    ImageDestroy(source);
}

TEST_F(Resampling, APalettisedSourceIsExpandedFirst) {
    Image* source = MadeImage(2, 1, 8);
    SetEntry(source, 1, {1, 2, 3, 4});
    SetEntry(source, 200, {5, 6, 7, 8});
    // The indices 200 and 1 are far apart, so averaging them instead of their colours would show.
    // At double width each source pixel fills two columns, which leaves the palette colours exact.
    source->pixels[0] = 200;
    source->pixels[1] = 1;
    Image* result = ImageResample(source, 4, 1);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->depth, 32);
    EXPECT_EQ(ColourAt(result, 1, 0), (Bytes{5, 6, 7, 8}));
    EXPECT_EQ(ColourAt(result, 2, 0), (Bytes{1, 2, 3, 4}));
    ImageDestroy(result);
    ImageDestroy(source);
}

TEST_F(Resampling, UnusableImagesAreRefused) {
    Image* rgba = Grey(2, 2, {1, 2, 3, 4});
    Image* empty = MadeImage(0, 0, 32);
    // A depth of 16 is refused on either side, as source and as destination.
    Image* deep = MadeImage(2, 2, 16);
    // Gets no pixels here, and as a destination it is reported as a null argument.
    Image* bare = ImageCreate(2, 2, 32);
    struct Case {
        Image* destination;
        Image* source;
        i32 code;
    };
    for (const Case& c : {Case{deep, rgba, ErrImageDepth}, Case{rgba, deep, ErrImageDepth},
                          Case{bare, rgba, ErrNullArgument}, Case{rgba, empty, ErrImageSizes}}) {
        EXPECT_EQ(ImageResampleInto(c.destination, c.source), nullptr);
        EXPECT_EQ(TakeError(), CoreError(c.code));
    }
    // An empty destination has nothing to fill.
    EXPECT_EQ(ImageResampleInto(empty, rgba), empty);
    // A zero width still yields an image, which has to be destroyed like any other.
    Image* none = ImageResample(rgba, 0, 3);
    ASSERT_NE(none, nullptr);
    ImageDestroy(none);
    // An empty source has nothing to average, so this fails even though the requested size is
    // valid.
    EXPECT_EQ(ImageResample(empty, 2, 2), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrImageSizes));
    for (Image* image : {rgba, empty, deep, bare}) ImageDestroy(image);
}

}  // namespace
