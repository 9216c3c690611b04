/*
 * Checks how the text of a font description becomes a MetdFont, and how faults in it are reported.
 * Metd_Parse fills two parallel lists, the character codes and the shapes drawn for them, beside
 * the plain settings. When it refuses a text, the error carries a line number and a reason, and
 * both are compared exactly, so rewording a message means changing it here too.
 */
#include <gtest/gtest.h>

#include "tools/metmake/description.h"

namespace {

TEST(MetdDescription, SettingsAndCharactersInOrder) {
    MetdFont font;
    MetdError error;
    ASSERT_TRUE(Metd_Parse("# a font\nfont Sans.ttf\nsize 12  # pixels\nformat 1\npage 128 64\nrange 65 67\n"
                           "characters B\xC3\xA9# \n",
                           &font, &error))
        << error.line << ": " << error.reason;
    EXPECT_EQ(font.fontFile, "Sans.ttf");
    EXPECT_EQ(font.pixelSize, 12);
    EXPECT_EQ(font.format, 1);
    EXPECT_EQ(font.pageWidth, 128);
    // The bytes C3 A9 decode to 3 * 64 + 0x29 = 0xE9. The blank ending the characters line is not
    // taken as code 32.
    EXPECT_EQ(font.pageHeight, 64);
    // "B" again is kept once; "#" is a character in a characters line.
    EXPECT_EQ(font.codes, (std::vector<u32>{'A', 'B', 'C', 0xE9, '#'}));
    EXPECT_EQ(font.shapes, font.codes);
}

// The texts write the currency sign as '@': "shape @ $" draws it as '$'.
TEST(MetdDescription, ACharacterTakesTheShapeOfAnother) {
    MetdFont font;
    MetdError error;
    ASSERT_TRUE(Metd_Parse("font Sans.ttf\nsize 12\nrange 63 65\nshape @ $\nshape A \xC3\xA9\n", &font, &error))
        << error.line << ": " << error.reason;
    // The shape lines leave the codes alone and replace only the entry at the same position in
    // shapes.
    EXPECT_EQ(font.codes, (std::vector<u32>{'?', '@', 'A'}));
    EXPECT_EQ(font.shapes, (std::vector<u32>{'?', '$', 0xE9}));
}

TEST(MetdDescription, FaultsNameTheirLine) {
    struct Case {
        const char* text;
        u32 line;
        const char* reason;
    };
    // A fault within a line is reported before settings that are still missing, so "format 3"
    // alone names the format. The last three texts each lack one required setting, which is
    // reported at their last line, 2. The four-byte character is well-formed UTF-8 but lies above
    // 65535, hence its own reason.
    const Case cases[] = {
        {"font A.ttf\nsize 2\n", 2, "size takes 4 to 256 pixels"},
        {"format 3\n", 1, "format is 1 or 2"},
        {"range 10 20\n", 1, "range takes two codes from 32 to 65535, the first not above the second"},
        {"range 90 80\n", 1, "range takes two codes from 32 to 65535, the first not above the second"},
        {"characters \xC3(\n", 1, "malformed UTF-8"},
        {"characters \xF0\x9F\x98\x80\n", 1, "a character outside codes 32 to 65535"},
        {"page 4 4\n", 1, "page takes a width and a height of 8 to 4096"},
        {"colour red\n", 1, "unknown setting \"colour\""},
        {"range 64 64\nshape @\n", 2, "shape takes two characters"},
        {"range 64 64\nshape @ $$\n", 2, "shape takes two characters"},
        {"shape @ $\nrange 64 64\n", 1, "shape of a character not given before"},
        {"size 12\nrange 32 40\n", 2, "no font file"},
        {"font A.ttf\nrange 32 40\n", 2, "no size"},
        {"font A.ttf\nsize 12\n", 2, "no characters"},
    };
    for (const Case& c : cases) {
        MetdFont font;
        MetdError error;
        EXPECT_FALSE(Metd_Parse(c.text, &font, &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.reason, c.reason) << c.text;
    }
}

}  // namespace
