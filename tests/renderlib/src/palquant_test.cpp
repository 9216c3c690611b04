/*
 * Feeds small images of known colours to a palette quantiser and checks the palette and indices it
 * returns against values worked out by hand. Each fixture test adds images, which grow the tree of
 * leaves, then makes a palette, and only then maps images, because the indices refer to the
 * palette made last. The quantiser, the palette buffer and the images to destroy are shared
 * through the fixture. Where several entries exist, tests find them through a mapped index or
 * compare them as a set, so their order stays free. The last test checks how a colour is packed
 * into the word used to look up a leaf.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "renderlib/src/imagefiles.h"
#include "renderlib/src/palquant.h"

namespace {

using Bytes = std::vector<u8>;

class Quantiser : public StartedEngine {
protected:
    void SetUp() override {
        StartedEngine::SetUp();
        ASSERT_EQ(PalQuantCreate(&quantiser_), 1);
    }
    void TearDown() override {
        PalQuantDestroy(&quantiser_);
        for (Image* image : images_) ImageDestroy(image);
        StartedEngine::TearDown();
    }

    // A one-row 32-bit image of the colours, added with weight 1.
    Image* Add(const std::vector<Bytes>& colours) {
        Image* image = MadeImage(static_cast<i32>(colours.size()), 1, 32);
        for (std::size_t i = 0; i < colours.size(); ++i) SetPixel(image, static_cast<i32>(i), 0, colours[i]);
        // EXPECT, not ASSERT: an ASSERT returns without a value, which this function cannot do.
        // After a failed add the image still reaches images_ and is destroyed.
        EXPECT_EQ(PalQuantAddImage(&quantiser_, image, 1.0f), 1);
        images_.push_back(image);
        return image;
    }
    // The mapped indices of a one-row image.
    Bytes Map(const Image* image) {
        Bytes indices(static_cast<std::size_t>(image->width));
        PalQuantMapImage(indices.data(), image->width, 8, 0, &quantiser_, image);
        return indices;
    }
    PalQuant quantiser_{};
    std::vector<Image*> images_;
    u8 palette_[256 * 4] = {};
};

Bytes Entry(const u8* palette, i32 index) { return Bytes(palette + index * 4, palette + index * 4 + 4); }

TEST_F(Quantiser, FewColoursGetExactEntries) {
    std::vector<Bytes> colours;
    // Steps of 8 change the top five bits, so 20 reds times 10 greens give 200 leaves. For i = 47
    // red is 7 * 8 = 56, green 2 * 8 = 16.
    for (i32 i = 0; i < 200; ++i) colours.push_back({static_cast<u8>(i % 20 * 8), static_cast<u8>(i / 20 * 8), 64, 255});
    Image* image = Add(colours);
    EXPECT_EQ(PalQuantCountLeaves(&quantiser_.root, PalQuantLevels), 200);
    // palette_ starts as zeros, so without this fill the check of entries 200 to 255 would pass
    // even if nothing cleared them.
    std::fill(std::begin(palette_), std::end(palette_), 0xAB);
    ASSERT_EQ(PalQuantMakePalette(palette_, 256, &quantiser_), 200);
    const Bytes indices = Map(image);
    EXPECT_EQ(std::set<u8>(indices.begin(), indices.end()).size(), 200u);
    for (i32 i = 0; i < 200; ++i) EXPECT_EQ(Entry(palette_, indices[static_cast<std::size_t>(i)]), colours[static_cast<std::size_t>(i)]);
    for (i32 i = 200; i < 256; ++i) EXPECT_EQ(Entry(palette_, i), (Bytes{0, 0, 0, 0}));
}

TEST_F(Quantiser, OneColourGivesThatColour) {
    Image* image = Add({{37, 200, 13, 255}, {37, 200, 13, 255}, {37, 200, 13, 255}});
    ASSERT_EQ(PalQuantMakePalette(palette_, 16, &quantiser_), 1);
    EXPECT_EQ(Entry(palette_, 0), (Bytes{37, 200, 13, 255}));
    EXPECT_EQ(Map(image), (Bytes{0, 0, 0}));
}

TEST_F(Quantiser, ColoursAreTellApartByTheirTopFiveBitsOnly) {
    // Below the top five bits: one leaf with the mean (11.5 -> 11).
    Image* close = Add({{8, 8, 8, 255}, {15, 15, 15, 255}});
    // Alpha alone separates.
    Image* alphas = Add({{100, 100, 100, 0}, {100, 100, 100, 255}});
    // close shares one leaf, as 8 >> 3 and 15 >> 3 are both 1. The alphas, 0 and 31 after the
    // shift, make two more.
    EXPECT_EQ(PalQuantCountLeaves(&quantiser_.root, PalQuantLevels), 3);
    ASSERT_EQ(PalQuantMakePalette(palette_, 256, &quantiser_), 3);
    const Bytes same = Map(close);
    EXPECT_EQ(same[0], same[1]);
    EXPECT_EQ(Entry(palette_, same[0]), (Bytes{11, 11, 11, 255}));
    const Bytes apart = Map(alphas);
    EXPECT_NE(apart[0], apart[1]);
    EXPECT_EQ(Entry(palette_, apart[0]), (Bytes{100, 100, 100, 0}));
}

TEST_F(Quantiser, BoxesSplitAlongTheClusters) {
    // Four clusters of two cells each: asked for four colours, each cluster
    // becomes one entry with its mean.
    const std::vector<Bytes> colours = {{0, 0, 0, 255},   {8, 0, 0, 255},   {255, 0, 0, 255}, {247, 0, 0, 255},
                                        {0, 255, 0, 255}, {0, 247, 8, 255}, {0, 0, 255, 255}, {0, 8, 255, 255}};
    Image* image = Add(colours);
    // The eight colours lie in eight cells, so a limit of four forces merging. Pixels 2k and 2k +
    // 1 form cluster k.
    ASSERT_EQ(PalQuantMakePalette(palette_, 4, &quantiser_), 4);
    const Bytes indices = Map(image);
    std::set<Bytes> entries;
    for (i32 cluster = 0; cluster < 4; ++cluster) {
        EXPECT_EQ(indices[cluster * 2], indices[cluster * 2 + 1]);
        entries.insert(Entry(palette_, indices[cluster * 2]));
    }
    // Means per channel: 0 and 8 give 4, 255 and 247 give 251. A set ignores the order of the
    // entries.
    EXPECT_EQ(entries, (std::set<Bytes>{{4, 0, 0, 255}, {251, 0, 0, 255}, {0, 251, 4, 255}, {0, 4, 255, 255}}));
}

// Mean and largest distance per channel between an image and its mapping.
void Errors(const Image* image, const Bytes& indices, const u8* palette, double* mean, i32* largest) {
    // Indices are read at y * width + x, one byte each, so the image must have been mapped with a
    // stride equal to its width. It needs at least one pixel for the mean.
    double total = 0;
    *largest = 0;
    for (i32 y = 0; y < image->height; ++y)
        for (i32 x = 0; x < image->width; ++x) {
            const Bytes colour = ColourAt(image, x, y);
            const u8* entry = palette + indices[static_cast<std::size_t>(y * image->width + x)] * 4;
            for (i32 c = 0; c < 4; ++c) {
                const i32 error = std::abs(colour[static_cast<std::size_t>(c)] - entry[c]);
                total += error;
                *largest = std::max(*largest, error);
            }
        }
    *mean = total / (image->width * image->height * 4);
}

TEST_F(Quantiser, GradientsStayWithinBounds) {
    // 1024 lattice cells of red and green. Even boxes of 2 x 2 (256 colours)
    // or 8 x 8 cells (16 colours) would miss by 2 and 8 on average over the
    // four channels, and by at most 6 and 30.
    Image* image = MadeImage(64, 64, 32);
    // Neighbours share cells: x = 2 and 3 give 8 and 12, both 1 after >> 3. So 64 x 64 pixels fill
    // 32 x 32 cells.
    for (i32 y = 0; y < 64; ++y)
        for (i32 x = 0; x < 64; ++x) SetPixel(image, x, y, {static_cast<u8>(x * 4), static_cast<u8>(y * 4), 128, 255});
    images_.push_back(image);
    ASSERT_EQ(PalQuantAddImage(&quantiser_, image, 1.0f), 1);
    struct Case {
        i32 colours;
        double meanBound;
        i32 largestBound;
    };
    // The bounds lie just above those of even boxes. A 2 x 2 box holds 0, 4, 8, 12 per axis around
    // a mean of 6: errors 6, 2, 2, 6 average 4, halved to 2 because blue and alpha do not vary.
    // Both palettes come from one tree, so the second must replace the first one's leaf numbers.
    for (const Case& c : {Case{256, 2.5, 8}, Case{16, 9.0, 32}}) {
        SCOPED_TRACE(c.colours);
        ASSERT_EQ(PalQuantMakePalette(palette_, c.colours, &quantiser_), c.colours);
        Bytes indices(64 * 64);
        PalQuantMapImage(indices.data(), 64, 8, 0, &quantiser_, image);
        EXPECT_LT(*std::max_element(indices.begin(), indices.end()), c.colours);
        double mean = 0;
        i32 largest = 0;
        Errors(image, indices, palette_, &mean, &largest);
        EXPECT_LE(mean, c.meanBound);
        EXPECT_LE(largest, c.largestBound);
    }
}

TEST_F(Quantiser, PalettisedSourcesAndFourBitDestinations) {
    Image* source = MadeImage(3, 1, 8);
    // The 256 reds would fill 32 cells, but pixels use only entries 0 and 255. The two leaves
    // counted below show that unused entries are not added.
    for (i32 i = 0; i < 256; ++i) SetEntry(source, i, {static_cast<u8>(i), 0, 0, 255});
    source->pixels[0] = 0;
    source->pixels[1] = 255;
    source->pixels[2] = 0;
    images_.push_back(source);
    ASSERT_EQ(PalQuantAddImage(&quantiser_, source, 1.0f), 1);
    // Each pixel counts once: two leaves.
    EXPECT_EQ(PalQuantCountLeaves(&quantiser_.root, PalQuantLevels), 2);
    ASSERT_EQ(PalQuantMakePalette(palette_, 16, &quantiser_), 2);
    // Which colour comes first is not fixed, so both indices are looked up.
    const u8 black = PalQuantLeafIndex(&quantiser_.root, PalQuantIndexWord(Bytes{0, 0, 0, 255}.data()), PalQuantLevels);
    const u8 red = PalQuantLeafIndex(&quantiser_.root, PalQuantIndexWord(Bytes{255, 0, 0, 255}.data()), PalQuantLevels);
    EXPECT_NE(black, red);

    u8 packed[2] = {0xFF, 0xFF};
    // With 1 as the fourth argument two indices share a byte, the first in the high nibble: black
    // = 0 and red = 1 would give 0x01. The third pixel uses only half of packed[1].
    PalQuantMapImage(packed, 2, 4, 1, &quantiser_, source);
    EXPECT_EQ(packed[0], black << 4 | red);
    EXPECT_EQ(packed[1] >> 4, black);
    u8 unpacked[3] = {};
    // With 0 each index takes a whole byte even at depth 4.
    PalQuantMapImage(unpacked, 3, 4, 0, &quantiser_, source);
    EXPECT_EQ(Bytes(unpacked, unpacked + 3), (Bytes{black, red, black}));

    // Colours never added lead to no leaf.
    EXPECT_EQ(PalQuantLeafIndex(&quantiser_.root, PalQuantIndexWord(Bytes{9, 99, 199, 0}.data()), PalQuantLevels), 0);
}

TEST_F(Quantiser, ImagesChangeDepthThroughAPalette) {
    // Six colours: a 32-bit image becomes an 8-bit and a 4-bit image and
    // comes back unchanged.
    Image* rgba = MadeImage(3, 2, 32);
    // Steps of 40 keep the six colours in separate cells, so each leaf's mean is the colour itself
    // and nothing is lost.
    for (i32 i = 0; i < 6; ++i) SetPixel(rgba, i % 3, i / 3, {static_cast<u8>(40 * i), 9, static_cast<u8>(255 - 40 * i), 255});
    images_.push_back(rgba);
    ASSERT_EQ(PalQuantAddImage(&quantiser_, rgba, 1.0f), 1);
    for (i32 depth : {8, 4}) {
        SCOPED_TRACE(depth);
        Image* indexed = MadeImage(3, 2, depth);
        images_.push_back(indexed);
        // The palette goes straight into the image, so the limit must match its depth.
        ASSERT_EQ(PalQuantMakePalette(indexed->palette, depth == 8 ? 256 : 16, &quantiser_), 6);
        PalQuantMapImage(indexed->pixels, indexed->stride, depth, 0, &quantiser_, rgba);
        Image* back = MadeImage(3, 2, 32);
        images_.push_back(back);
        ASSERT_EQ(ImageCopy(back, indexed), 1);
        EXPECT_EQ(Bytes(back->pixels, back->pixels + 2 * back->stride), Bytes(rgba->pixels, rgba->pixels + 2 * rgba->stride));
    }
    // And a 4-bit image widens to 8 bits keeping its colours.
    Image* eight = MadeImage(3, 2, 8);
    images_.push_back(eight);
    // images_ holds rgba, then an indexed image and its copy back per depth, so [3] is the 4-bit
    // one.
    ASSERT_EQ(ImageCopy(eight, images_[3]), 1);
    Image* back = MadeImage(3, 2, 32);
    images_.push_back(back);
    ASSERT_EQ(ImageCopy(back, eight), 1);
    EXPECT_EQ(Bytes(back->pixels, back->pixels + 2 * back->stride), Bytes(rgba->pixels, rgba->pixels + 2 * rgba->stride));
}

TEST_F(Quantiser, OtherDepthsAddNothing) {
    Image* deep = MadeImage(2, 2, 16);
    images_.push_back(deep);
    // A 16-bit image is skipped, yet the call reports success; the tree stays empty.
    EXPECT_EQ(PalQuantAddImage(&quantiser_, deep, 1.0f), 1);
    EXPECT_EQ(PalQuantCountLeaves(&quantiser_.root, PalQuantLevels), 0);
    EXPECT_EQ(PalQuantMakePalette(palette_, 16, &quantiser_), 0);
}

TEST(QuantiserIndexWord, NibblesHoldOneBitOfEachChannelTopBitFirst) {
    // Red's top bit alone: bit 3 of nibble 0; alpha's lowest kept bit alone:
    // bit 0 of nibble 4.
    EXPECT_EQ(PalQuantIndexWord(Bytes{0x80, 0, 0, 0}.data()), 0x8u);
    EXPECT_EQ(PalQuantIndexWord(Bytes{0, 0, 0, 0x08}.data()), 0x10000u);
    // 0x40 is green's second bit from the top, so it goes to nibble 1, where green is bit 2: 0x4
    // << 4 = 0x40.
    EXPECT_EQ(PalQuantIndexWord(Bytes{0, 0x40, 0, 0}.data()), 0x40u);
    EXPECT_EQ(PalQuantIndexWord(Bytes{0xFF, 0xFF, 0xFF, 0xFF}.data()), 0xFFFFFu);
    EXPECT_EQ(PalQuantIndexWord(Bytes{0x07, 0x07, 0x07, 0x07}.data()), 0u);
}

}  // namespace
