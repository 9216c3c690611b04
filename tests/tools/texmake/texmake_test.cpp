#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/texmake/texture.h"

namespace {

TEST(Texmake, DescriptionsAreReadOrRefusedWithTheirLine) {
    TexDescription d;
    TexError error;
    ASSERT_TRUE(
        Tex_Parse("# a strip\nsize 8 4\nframes 2\npattern checker  # squares\ncells 2\n"
                  "colour 255 0 0 255\n",
                  &d, &error));
    EXPECT_EQ(d.width, 8);
    EXPECT_EQ(d.height, 4);
    EXPECT_EQ(d.frames, 2);
    EXPECT_EQ(d.pattern, "checker");
    EXPECT_EQ(d.cells, 2);
    EXPECT_EQ(d.background[3], 0);
    struct Case {
        const char* text;
        u32 line;
    };
    for (const Case& c : {Case{"size 8 4\npattern plaid\n", 2}, Case{"size 0 4\n", 1}, Case{"size 8 4\n", 1},
                          Case{"pattern disc\ncolour 1 2 3\n", 2}, Case{"size 8 8\npattern disc\nshade 3\n", 3},
                          Case{"pattern disc\n", 1}, Case{"size 8 8\npattern stripes\ndirection up\n", 3},
                          Case{"size 8 8\npattern paint\nlogo 1 2 3\n", 3}, Case{"size 8 8\ncells 0\n", 2}}) {
        TexDescription refused;
        EXPECT_FALSE(Tex_Parse(c.text, &refused, &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
    }
}

TEST(Texmake, PatternsFillEveryFrameOfTheStrip) {
    TexDescription d;
    TexError error;
    ASSERT_TRUE(Tex_Parse("size 16 16\nframes 2\npattern disc\ncolour 255 255 255 255\n", &d, &error));
    const std::vector<u8> rgba = Tex_Draw(d);
    ASSERT_EQ(rgba.size(), 16u * 32u * 4u);
    const auto alpha = [&](int x, int y) { return rgba[(static_cast<std::size_t>(y) * 16 + x) * 4 + 3]; };
    // A disc: solid in the middle, clear at the corners; the second frame's
    // disc is larger than the first's.
    EXPECT_GT(alpha(8, 8), 200);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_GT(alpha(8, 16 + 13), alpha(8, 13));

    // A glow: bright in the middle, but a sixteenth of full or less half
    // way out.
    TexDescription lamp;
    ASSERT_TRUE(Tex_Parse("size 16 16\npattern glow\ncolour 255 255 255 255\n", &lamp, &error));
    const std::vector<u8> glow = Tex_Draw(lamp);
    EXPECT_GT(glow[(8 * 16 + 8) * 4 + 3], 150);
    EXPECT_LE(glow[(8 * 16 + 12) * 4 + 3], 255 / 16);
}

TEST(Texmake, NoiseTilesStripesAlternatePaintCarriesItsLogoAndAFrameItsRim) {
    const auto draw = [](const char* text) {
        TexDescription d;
        TexError error;
        EXPECT_TRUE(Tex_Parse(text, &d, &error)) << error.reason;
        return Tex_Draw(d);
    };
    const auto red = [](const std::vector<u8>& rgba, int width, int x, int y) {
        return static_cast<int>(rgba[(static_cast<std::size_t>(y) * width + x) * 4]);
    };
    // Noise: both colours show, and the right edge runs on into the left
    // one (the image repeats without a seam), as the bottom into the top.
    const std::vector<u8> noise = draw("size 64 64\npattern noise\ncells 4\ncolour 255 0 0 255\nbackground 0 0 0 255\n");
    int low = 255, high = 0, seam = 0, inside = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            low = std::min(low, red(noise, 64, x, y));
            high = std::max(high, red(noise, 64, x, y));
        }
        seam = std::max(seam, std::abs(red(noise, 64, 63, y) - red(noise, 64, 0, y)));
        seam = std::max(seam, std::abs(red(noise, 64, y, 63) - red(noise, 64, y, 0)));
        inside = std::max(inside, std::abs(red(noise, 64, 31, y) - red(noise, 64, 32, y)));
    }
    EXPECT_LT(low, 60);
    EXPECT_GT(high, 200);
    EXPECT_LE(seam, inside + 8);
    // Stripes down: two bands of the colour and two of the background
    // follow each other from the top.
    const std::vector<u8> stripes =
        draw("size 4 8\npattern stripes\ndirection down\ncells 4\ncolour 255 0 0 255\nbackground 0 0 0 255\n");
    for (int y = 0; y < 8; ++y) EXPECT_EQ(red(stripes, 4, 3, y), (y / 2) % 2 ? 0 : 255) << y;
    // Paint: the colour at the corner, the logo in the middle.
    const std::vector<u8> paint = draw("size 32 32\npattern paint\ncolour 200 0 0 255\nlogo 10 0 0 255\n");
    EXPECT_EQ(red(paint, 32, 0, 0), 200);
    EXPECT_EQ(red(paint, 32, 16, 16), 10);
    // Frame: a rim two pixels wide of the colour around the background.
    const std::vector<u8> frame = draw("size 8 8\npattern frame\ncells 2\ncolour 255 0 0 255\nbackground 9 0 0 128\n");
    for (int x = 0; x < 8; ++x) EXPECT_EQ(red(frame, 8, x, 4), x < 2 || x >= 6 ? 255 : 9) << x;
    EXPECT_EQ(red(frame, 8, 4, 1), 255);
    // Soft: the colour over the middle, fading over the outer 8 pixels to
    // the background at the rim, darker towards the middle all the way.
    const std::vector<u8> soft = draw("size 32 32\npattern soft\ncells 8\ncolour 255 0 0 255\n");
    EXPECT_EQ(red(soft, 32, 16, 16), 255);
    EXPECT_EQ(red(soft, 32, 8, 16), 255);
    EXPECT_LT(red(soft, 32, 0, 16), 8);
    for (int x = 1; x < 8; ++x) EXPECT_LT(red(soft, 32, x - 1, 16), red(soft, 32, x, 16)) << x;
}

}  // namespace

namespace {

// A round badge with a white "I" on a dark rim: the bar of the letter is
// white down the middle, the rim dark beside it, the corners clear; a font
// that is not in the folder refuses the label with its name.
TEST(Texmake, LabelsAreDrawnOverThePatternWithTheirRim) {
    TexDescription d;
    TexError error;
    ASSERT_TRUE(Tex_Parse("size 32 32\npattern round\ncolour 0 0 255 255\nlabel I\nlabelsize 24\n"
                          "labelcolour 255 255 255 255\noutline 0 0 0 255\n",
                          &d, &error))
        << error.reason;
    EXPECT_EQ(d.label, "I");
    std::vector<u8> rgba = Tex_Draw(d);
    std::string reason;
    ASSERT_TRUE(Tex_DrawLabel(d, ORX_TRUETYPE_DIR, &rgba, &reason)) << reason;
    const auto at = [&](int x, int y, int c) { return static_cast<int>(rgba[(static_cast<std::size_t>(y) * 32 + x) * 4 + c]); };
    EXPECT_GT(at(16, 16, 0), 200);  // the letter: white
    EXPECT_GT(at(16, 16, 2), 200);
    int rim = 0;
    for (int x = 8; x < 16; ++x) rim += at(x, 16, 0) < 40 && at(x, 16, 2) < 40;  // black beside it
    EXPECT_GT(rim, 0);
    EXPECT_EQ(at(0, 0, 3), 0);
    d.font = "NoSuchFont.ttf";
    EXPECT_FALSE(Tex_DrawLabel(d, ORX_TRUETYPE_DIR, &rgba, &reason));
    EXPECT_NE(reason.find("NoSuchFont.ttf"), std::string::npos) << reason;
}

}  // namespace

namespace {

// The file read back as a palette and its indices: entries, or 0 when the
// file is not palettised.
u32 ReadPalettised(const std::string& path, std::vector<u8>* rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return 0;
    const bool palettised = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    const u32 entries = image.colormap_entries;
    image.format = PNG_FORMAT_RGBA;
    rgba->resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) return 0;
    return palettised ? entries : 0;
}

TEST(Texmake, APaletteKeepsEveryColourOrRefusesMoreThan256) {
    const std::string path = (std::filesystem::path(::testing::TempDir()) / "texmake_palette.png").string();
    TexDescription d;
    TexError error;
    ASSERT_TRUE(Tex_Parse("size 32 32\npattern checker\ncolour 170 118 62 255\nbackground 138 92 46 255\npalette\n",
                          &d, &error));
    ASSERT_TRUE(d.palette);
    const std::vector<u8> checker = Tex_Draw(d);
    ASSERT_TRUE(Tex_Write(path, checker, d.width, d.height, d.palette));
    std::vector<u8> back;
    EXPECT_EQ(ReadPalettised(path, &back), 2u);
    EXPECT_EQ(back, checker);

    // 17 x 17 pixels, each its own colour: 289 of them.
    std::vector<u8> many(17 * 17 * 4, 255);
    for (std::size_t i = 0; i < 17 * 17; ++i) many[4 * i] = static_cast<u8>(i), many[4 * i + 1] = static_cast<u8>(i >> 8);
    EXPECT_FALSE(Tex_Write(path, many, 17, 17, true));
    // A BMP holds no palette here.
    const std::string bmp = (std::filesystem::path(::testing::TempDir()) / "texmake_palette.bmp").string();
    EXPECT_FALSE(Tex_Write(bmp, checker, d.width, d.height, true));
    std::filesystem::remove(path);
}

}  // namespace
