#include <gtest/gtest.h>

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
    for (const Case& c : {Case{"size 8 4\npattern stripes\n", 2}, Case{"size 0 4\n", 1}, Case{"size 8 4\n", 1},
                          Case{"pattern disc\ncolour 1 2 3\n", 2}, Case{"size 8 8\npattern disc\nshade 3\n", 3},
                          Case{"pattern disc\n", 1}}) {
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
}

}  // namespace
