#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/blockpool.h"
#include "engine/draw/app_fake.h"
#include "engine/draw/drawfixture.h"
#include "engine/draw/font.h"
#include "engine/draw/fontbox.h"
#include "renderlib/tool/2d/font2d.h"

namespace {

using FontTest = DrawTest;
using Lines = std::vector<std::pair<std::string, f32>>;

// The lines of a box: with the stroke font at scale 1 every character is 10
// units wide and a line 10 high.
Lines Layout(BitmapFont* font, f32 width, f32 height, const char* text) {
    Lines lines;
    FontBox_Layout(
        font, width, height, text,
        [](const char* line, f32 index, void* user) { static_cast<Lines*>(user)->emplace_back(line, index); }, &lines);
    return lines;
}

TEST_F(FontTest, LineHeightAndTextWidthFollowTheFontKind) {
    BitmapFont* stroke = Font_Load(nullptr, nullptr);
    BitmapFont* met = Font_Load("PC_Font01", "PC");
    ASSERT_EQ(stroke->flags, FONT_STROKE);
    ASSERT_EQ(met->flags, FONT_MET);
    EXPECT_FLOAT_EQ(Font_GetLineHeight(stroke), 10.0f);
    EXPECT_FLOAT_EQ(Font_GetTextWidth(stroke, "%s %d", "abc", 12), 60.0f);
    Font_SetScale(stroke, 2.0f);
    EXPECT_FLOAT_EQ(Font_GetLineHeight(stroke), 20.0f);
    EXPECT_FLOAT_EQ(Font_GetTextWidth(stroke, "abc"), 60.0f);

    const f32 pixelHeight = Font2dGetPixelHeight(met->font2d);
    EXPECT_GT(pixelHeight, 10.0f);
    Font_SetScale(met, 1.5f);
    EXPECT_FLOAT_EQ(Font_GetLineHeight(met), pixelHeight * 1.5f);
    // The game's fonts have accented letters: their strings are two bytes a
    // character.
    const char wideLap2[] = {'L', 0, 'a', 0, 'p', 0, ' ', 0, '2', 0, 0, 0};
    const f32 width = Font2dGetStringWidth(met->font2d, wideLap2, pixelHeight);
    EXPECT_FLOAT_EQ(Font_GetTextWidth(met, "Lap %d", 2), width * 1.5f);
    // A negative gap between characters narrows the text.
    Font_SetCharGap(met, -0.1f);
    EXPECT_LT(Font_GetTextWidth(met, "Lap 2"), width * 1.5f);
    Font_Release(met);
    Font_Release(stroke);
}

TEST_F(FontTest, FormattedTextIsCutToItsLimit) {
    BitmapFont* stroke = Font_Load(nullptr, nullptr);
    const std::string longText(2000, 'x');
    EXPECT_FLOAT_EQ(Font_GetTextWidth(stroke, "%s", longText.c_str()), 10.0f * FONT_TEXT_CHARS);
    Font_Release(stroke);
}

TEST_F(FontTest, AFontThatCannotBeReadIsTheStrokeFont) {
    BitmapFont* font = Font_Load("NoSuchFont", "PC");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->flags, FONT_STROKE);
    EXPECT_EQ(BlockPool_Count(Font_GetPool()), 1u);
    Font_Release(font);
}

// A font with characters above code 127 reads its strings two bytes a
// character: the game's UTF-8 texts are handed to it so, a cut or malformed
// sequence dropped and a text past the limit cut.
TEST_F(FontTest, AFontOfWideCodesMeasuresAndDrawsUtf8Texts) {
    BitmapFont* met = Font_Load("PC_Font01", "PC");
    ASSERT_EQ(met->flags, FONT_MET);
    ASSERT_NE(met->font2d->flags & Font2dFlagTwoByteCodes, 0u);
    const f32 height = Font2dGetPixelHeight(met->font2d);
    const char wideE[] = {'\xE9', 0, 0, 0};  // e with an acute accent, two bytes
    const char wideLap[] = {'L', 0, 'a', 0, 'p', 0, 0, 0};
    const f32 e = Font2dGetStringWidth(met->font2d, wideE, height);
    const f32 lap = Font2dGetStringWidth(met->font2d, wideLap, height);
    EXPECT_GT(e, 0.0f);
    EXPECT_FLOAT_EQ(Font_GetTextWidth(met, "\xC3\xA9"), e);
    EXPECT_FLOAT_EQ(Font_GetTextWidth(met, "Lap"), lap);
    for (const char* text : {"Lap\xC3", "\xA9La\xC0\xAFp", "L\xE2\x82" "ap"})
        EXPECT_FLOAT_EQ(Font_GetTextWidth(met, "%s", text), lap) << text;
    std::string many;
    for (int i = 0; i < 2000; ++i) many += "\xC3\xA9";
    EXPECT_NEAR(FontBox_Width(met, many.c_str()), e * FONT_TEXT_CHARS, e);
    BeginFrame();
    Font_Printf(met, 10.0f, 10.0f, "%s", many.c_str());
    EndFrame();
    Font_Release(met);
}

// A font file found by fuzzing, of one glyph above code 127 and little else:
// a text is measured without reading past its end.
TEST_F(FontTest, AFuzzedFontOfWideCodesReadsNoFurtherThanTheText) {
    const std::filesystem::path folder = "Data/Fonts/TwoByteFixture";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(ORX_SOURCE_DIR "/tests/fixtures/fuzz/font_two_byte_codes.met", folder / "Wide.met",
                               std::filesystem::copy_options::overwrite_existing);
    BitmapFont* font = Font_Load("Wide", "TwoByteFixture");
    std::filesystem::remove_all(folder);
    ASSERT_NE(font, nullptr);
    EXPECT_GE(Font_GetTextWidth(font, "abc\xC3\xA9"), 0.0f);
    Font_Release(font);
}

TEST_F(FontTest, TheScaleCarriesTheScreenWidthFactor) {
    struct Case {
        u32 initWidth, appWidth;
        f32 scale;
    };
    for (const Case& c : {Case{640, 640, 1.0f}, Case{1024, 1024, 1.6f}, Case{1024, 800, 2.0f}, Case{1024, 640, 1.0f}}) {
        g_fakeScreenWidth = c.initWidth;
        Font_Init(c.initWidth, 480);
        g_fakeScreenWidth = c.appWidth;
        BitmapFont* font = Font_Load(nullptr, nullptr);
        EXPECT_FLOAT_EQ(font->scale, c.scale) << c.initWidth << " " << c.appWidth;
        Font_Release(font);
    }
}

// With viewport effects the engine draws into a texture of the size it was
// started with, shown scaled on the screen: a text keeps the size it has on
// the 640 x 480 frame without them, whatever the two sizes.
TEST_F(FontTest, TextKeepsItsSizeWithViewportEffects) {
    BitmapFont* plain = Font_Load("PC_Font02", "PC");
    const f32 lineHeight = Font_GetLineHeight(plain), width = Font_GetTextWidth(plain, "Player 1");
    Font_Release(plain);
    ASSERT_GT(lineHeight, 10.0f);
    struct Case {
        u32 screenWidth, screenHeight, target;
    };
    for (const Case& c : {Case{640, 480, 512}, Case{320, 240, 256}, Case{640, 480, 1024}}) {
        RestartWithViewportEffects(c.screenWidth, c.screenHeight, c.target);
        BitmapFont* font = Font_Load("PC_Font02", "PC");
        EXPECT_NEAR(Font_GetLineHeight(font), lineHeight, 0.01f) << c.screenWidth << " " << c.target;
        EXPECT_NEAR(Font_GetTextWidth(font, "Player 1"), width, 0.01f) << c.screenWidth << " " << c.target;
        Font_Release(font);
    }
}

TEST_F(FontTest, AnchoredTextCountsFromTheRightAndBottom) {
    BitmapFont* stroke = Font_Load(nullptr, nullptr);
    BeginFrame();
    Font_Printf(stroke, -50.0f, -20.0f, "9");
    const std::vector<u32> pixels = EndFrame();
    // The 9's top bar runs along row 460 from x = 590.
    u32 lit = 0, outside = 0;
    for (u32 y = 440; y < 480; ++y)
        for (u32 x = 560; x < 640; ++x) {
            const bool white = pixels[y * Width + x] == 0xFFFFFF;
            const bool inGlyph = x >= 589 && x <= 597 && y >= 459 && y <= 467;
            (inGlyph ? lit : outside) += white;
        }
    EXPECT_GT(lit, 10u);
    EXPECT_EQ(outside, 0u);
    // Destroying a font is releasing it: its record goes back to the pool.
    const u32 fonts = BlockPool_Count(Font_GetPool());
    Font_Destroy(stroke);
    EXPECT_EQ(BlockPool_Count(Font_GetPool()), fonts - 1);
}

TEST_F(FontTest, WrappedBoxesBreakAtSpacesHyphensMarkersAndCharacters) {
    BitmapFont* font = Font_Load(nullptr, nullptr);
    struct Case {
        const char* text;
        f32 width;
        Lines lines;
    };
    const Case cases[] = {
        // The first two words with their space are 110 wide: the break
        // comes after the first word and the space goes.
        {"aaaaa bbbbb ccc", 100.0f, {{"aaaaa", 0.0f}, {"bbbbb ccc", 1.0f}}},
        // The hyphen stays on the first line.
        {"super-long-word", 100.0f, {{"super-", 0.0f}, {"long-word", 1.0f}}},
        // Two markers in a row: an empty line counting half.
        {"one\\n\\ntwo", 100.0f, {{"one", 0.0f}, {"", 1.0f}, {"two", 1.5f}}},
        // A word wider than the box is cut at the last character that fits.
        {"abcdefghijkl", 50.0f, {{"abcde", 0.0f}, {"fghij", 1.0f}, {"kl", 2.0f}}},
        // A box narrower than one glyph still ends: a character a line.
        {"ab c", 5.0f, {{"a", 0.0f}, {"b", 1.0f}, {"c", 2.0f}}},
        {"fits", 100.0f, {{"fits", 0.0f}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Layout(font, c.width, 0.0f, c.text), c.lines) << c.text;
    Font_Release(font);
}

TEST_F(FontTest, AWrappedBoxEndsAtItsHeightUnlessTheRestFitsOnOneLine) {
    // Line height 12 at scale 1.2; after three lines 36 exceeds the height 30.
    BitmapFont* font = Font_Load(nullptr, nullptr);
    Font_SetScale(font, 1.2f);
    const Lines three = {{"aa", 0.0f}, {"bb", 1.0f}, {"cc", 2.0f}};
    EXPECT_EQ(Layout(font, 30.0f, 30.0f, "aa bb cc dd ee"), three);
    Lines four = three;
    four.emplace_back("dd", 3.0f);
    EXPECT_EQ(Layout(font, 30.0f, 30.0f, "aa bb cc dd"), four);
    Font_Release(font);
}

}  // namespace
