/*
 * Writes small images and metrics files, reads them as fonts and checks the glyphs, then the
 * strings drawn with them. METRICS1 lists glyph rectangles, METRICS2 finds cells framed by a
 * marker colour in the image, and METRICS3 describes glyphs as paths. Glyph sizes are kept
 * relative to the font's height, so a string's width is the sum of its advances times the height
 * asked for. Drawing tests install a spy device to count batches, or look at the vertices left in
 * the 2D state.
 */
#include <filesystem>
#include <string>

#include "renderlib/src/texture.h"
#include "toolkitfixture.h"

namespace {

constexpr u32 Marker = Rgba(255, 0, 255, 255);
constexpr u32 Black = Rgba(0, 0, 0, 255);
constexpr u32 White = Rgba(255, 255, 255, 255);

class Font2dTest : public Toolkit2dTest {
protected:
    // A METRICS1 font on a 100 x 50 image: "A" 10 x 10, "B" 20 x 10.
    Font2d* SmallFont() {
        WriteImage("fonts/Small.png", 100, 50, [](int, int) { return White; });
        // After the image name comes the baseline in pixels, then one line per glyph: code, left,
        // top, right, bottom.
        WriteText("fonts/Small.met", "METRICS1\nSmall.png\n2\n65 0 0 10 10\n66 10 0 30 10\n");
        return Read("Small");
    }

    // A METRICS2 page image: marker pixels at the places, black elsewhere.
    void MarkerImage(const std::string& path, int width, int height,
                     std::initializer_list<std::pair<int, int>> markers) {
        WriteImage(path, width, height, [&](int x, int y) {
            for (const auto& [mx, my] : markers)
                if (mx == x && my == y) return Marker;
            return Black;
        });
    }

    // Pages are textures named "a", "b" and so on in the font's own dictionary. The raster still
    // belongs to its texture; a page that does not exist gives null.
    const Raster* Page(Font2d* font, const char* name) {
        const Texture* texture = TexDictionaryFindNamedTexture(font->textures, name);
        return texture ? texture->raster : nullptr;
    }
};

// A device that wants square textures whose sides are powers of two.
class Font2dSquareTextures : public Font2dTest {
protected:
    void ConfigureDevice() override {
        D3DRef_Profile().pow2Textures = true;
        D3DRef_Profile().squareOnlyTextures = true;
    }
};

TEST_F(Font2dSquareTextures, AMetrics1ImageIsResampledToASquarePage) {
    WriteImage("fonts/Wide.png", 200, 100, [](int x, int) { return x < 100 ? White : Black; });
    WriteText("fonts/Wide.met", "METRICS1\nWide.png\n5\n65 0 0 20 25\n66 100 50 150 75\n");
    Font2d* font = Read("Wide");
    ASSERT_NE(font, nullptr);
    const Raster* page = Page(font, "a");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width, 256);
    EXPECT_EQ(page->height, 256);
    // The page holds the whole image, so glyphs keep their place in it.
    const Glyph2d& b = GlyphOf(font, 'B');
    // "B" starts at 100 of 200 pixels across and 50 of 100 down, so both are 0.5. These fractions
    // hold at any page size, which is why resampling to 256 x 256 leaves them alone.
    EXPECT_FLOAT_EQ(b.uLeft, 0.5f);
    EXPECT_FLOAT_EQ(b.vTop, 0.5f);
    EXPECT_FLOAT_EQ(b.uRight, 0.75f);
    EXPECT_FLOAT_EQ(b.vBottom, 0.75f);
    // The glyph is 50 pixels wide and the font 25 high, which makes an advance of 2; the baseline
    // of 5 pixels becomes 5 / 25 = 0.2 in the same way.
    EXPECT_FLOAT_EQ(b.advance, 2.0f);
    EXPECT_EQ(b.raster, page);
    EXPECT_EQ(b.page, 'a');
    EXPECT_EQ(font->kind, Font2dKindBitmap);
    EXPECT_FLOAT_EQ(font->height, 25.0f);
    EXPECT_FLOAT_EQ(font->baseline, 0.2f);
}

// The lines for "hello", the glyph 66 with no height, the negative code and 70000, which does not
// fit two bytes, are passed over without failing the font. That leaves 65, 300 and 0x43, which is
// "C" written in hexadecimal.
TEST_F(Font2dTest, Metrics1SkipsBadLinesAndACodeOf300SwitchesToTwoByteCharacters) {
    WriteImage("fonts/Codes.png", 64, 16, [](int, int) { return White; });
    WriteText("fonts/Codes.met",
              "METRICS1\nCodes.png\n0\n65 0 0 10 10\nhello\n66 10 10 20 10\n-5 0 0 10 10\n70000 0 0 10 10\n"
              "300 20 0 30 10\n0x43 30 0 40 10\n");
    Font2d* font = Read("Codes");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphCount, 3u);
    EXPECT_NE(font->flags & Font2dFlagTwoByteCodes, 0u);
    EXPECT_EQ(font->firstExtended, 300);
    EXPECT_EQ(font->extendedCount, 1);
    EXPECT_EQ(Font2dFindGlyph(font, 'B'), nullptr);
    // "A", 300, an unmapped "?", "C": two bytes each, low byte first.
    const char text[] = {'A', 0, 0x2C, 0x01, '?', 0, 'C', 0, 0, 0};
    // Three mapped glyphs are as wide as they are high, so each takes 10 at height 10; the "?"
    // adds nothing.
    EXPECT_FLOAT_EQ(Font2dGetStringWidth(font, text, 10.0f), 30.0f);
    Font2dSetIntergapSpacing(font, 0.5f);
    // The gap is relative to the height and follows each mapped glyph, the last included: 3 x (10
    // + 5) = 45.
    EXPECT_FLOAT_EQ(Font2dGetStringWidth(font, text, 10.0f), 45.0f);
}

TEST_F(Font2dTest, UnmappedCharactersTakeNoSpaceAndDrawNothing) {
    Font2d* font = SmallFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->flags & Font2dFlagTwoByteCodes, 0u);
    // "A" is 10 wide and "B" 20 at this height, and the "?" between them leaves no gap.
    EXPECT_FLOAT_EQ(Font2dGetStringWidth(font, "A?B", 10.0f), 30.0f);
    EXPECT_FLOAT_EQ(Font2dGetStringWidth(font, "?!?", 10.0f), 0.0f);
    EXPECT_FLOAT_EQ(Font2dGetPixelHeight(font), 10.0f);
    Device2dSetMetric(0, 0, 640, 480);
    // The metric now spans 640 units on 320 pixels, so the font's 10 pixels cover 20 units.
    EXPECT_FLOAT_EQ(Font2dGetPixelHeight(font), 20.0f);

    SpyDevice* spy = InstallSpy();
    Vector2 position = {5, 7};
    Begin();
    // Cleared after Begin, so only draws made by the string itself are counted.
    spy->Clear();
    EXPECT_EQ(Font2dRenderString(font, "?!?", 10.0f, &position, MakeBrush()), font);
    End();
    EXPECT_TRUE(spy->draws.empty());
    EXPECT_FLOAT_EQ(position.x, 5.0f);
}

// A glyph is two triangles, so 64 glyphs give 128 and the other 36 give 72. The position moves on
// by 100 advances of 1 at height 2.
TEST_F(Font2dTest, OneHundredGlyphsOfOnePageGoInBatchesOf64And36) {
    Font2d* font = SmallFont();
    ASSERT_NE(font, nullptr);
    SpyDevice* spy = InstallSpy();
    Vector2 position = {0, 0};
    Begin();
    spy->Clear();
    Font2dRenderString(font, std::string(100, 'A').c_str(), 2.0f, &position, MakeBrush());
    End();
    ASSERT_EQ(spy->draws.size(), 2u);
    EXPECT_EQ(spy->draws[0], std::make_pair(D3DPT_TRIANGLELIST, 128u));
    EXPECT_EQ(spy->draws[1], std::make_pair(D3DPT_TRIANGLELIST, 72u));
    EXPECT_FLOAT_EQ(position.x, 200.0f);
}

TEST_F(Font2dTest, AGradientBrushShadesTheStringFromLeftToRight) {
    Font2d* font = SmallFont();
    ASSERT_NE(font, nullptr);
    Brush2d* brush = MakeBrush();
    const RGBA c0 = {200, 0, 0, 255}, c1 = {0, 0, 200, 255}, c2 = {0, 100, 0, 255}, c3 = {0, 0, 0, 55};
    Brush2dSetRGBA(brush, &c0, &c1, &c2, &c3);
    Vector2 position = {0, 0};
    Begin();
    Font2dRenderString(font, "AB", 10.0f, &position, brush);
    End();
    // "A" spans a third of the width: bottom from c0 to c1, top from c3 to c2.
    const Im3DVertex* v = GState2dVertices();
    // A third of the way along the bottom, red is 200 x 2/3 = 133 (0x85) and blue 200 / 3 = 66
    // (0x42), fractions dropped. On top, alpha is 55 + 200 / 3 = 121 (0x79) and green 33 (0x21).
    const u32 expected[8] = {0xFFC80000u, 0x37000000u, 0xFF850042u, 0x79002100u,
                             0xFF850042u, 0x79002100u, 0xFF0000C8u, 0xFF006400u};
    // Positions are in units of the font's height, before the matrix scales them: "A" covers 0 to
    // 1 and "B" 1 to 3. Even vertices lie on the bottom edge and odd ones on the top.
    const f32 x[8] = {0, 0, 1, 1, 1, 1, 3, 3};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(v[i].colour, expected[i]) << i;
        EXPECT_FLOAT_EQ(v[i].position.x, x[i]) << i;
        EXPECT_FLOAT_EQ(v[i].position.y, i % 2 ? 1.0f : 0.0f) << i;
    }
    EXPECT_FLOAT_EQ(v[7].u, 30.0f / 100.0f);
    EXPECT_FLOAT_EQ(v[7].v, 0.0f);
    // v runs down the image while y runs up, so the bottom vertex has the larger v.
    EXPECT_FLOAT_EQ(v[6].v, 10.0f / 50.0f);
}

TEST_F(Font2dTest, Metrics2FindsTheCellsFramedByTheMarkerColour) {
    // Cells of 10 rows: "A" in 0..8 and "B" in 8..20 on the first band (two
    // markers side by side end it), "C" in 0..12 on the second.
    MarkerImage("fonts/Cells.png", 40, 20, {{0, 0}, {8, 0}, {20, 0}, {21, 0}, {0, 10}, {12, 10}, {13, 10}});
    WriteText("fonts/Cells.met", "METRICS2\nCells.png\n2\nAB\nC\n");
    Font2d* font = Read("Cells");
    ASSERT_NE(font, nullptr);
    struct Case {
        char code;
        f32 uLeft, vTop, uRight, vBottom, advance;
    };
    // Two pixels come off each side of a cell: "A" in 0..8 by 0..10 keeps 2..6 by 2..8. The
    // advance is the kept width over the font height of 8, so 4 / 8 for "A" and 8 / 8 for "B".
    const Case cases[] = {{'A', 2 / 40.0f, 2 / 20.0f, 6 / 40.0f, 8 / 20.0f, 0.5f},
                          {'B', 10 / 40.0f, 2 / 20.0f, 18 / 40.0f, 8 / 20.0f, 1.0f},
                          {'C', 2 / 40.0f, 12 / 20.0f, 10 / 40.0f, 18 / 20.0f, 1.0f}};
    for (const Case& c : cases) {
        const Glyph2d& g = GlyphOf(font, c.code);
        EXPECT_FLOAT_EQ(g.uLeft, c.uLeft) << c.code;
        EXPECT_FLOAT_EQ(g.vTop, c.vTop) << c.code;
        EXPECT_FLOAT_EQ(g.uRight, c.uRight) << c.code;
        EXPECT_FLOAT_EQ(g.vBottom, c.vBottom) << c.code;
        EXPECT_FLOAT_EQ(g.advance, c.advance) << c.code;
        EXPECT_EQ(g.raster, Page(font, "a")) << c.code;
    }
    EXPECT_EQ(font->glyphCount, 3u);
    EXPECT_FLOAT_EQ(font->height, 8.0f);
    // The 2 given in the file over the height of 8.
    EXPECT_FLOAT_EQ(font->baseline, 0.25f);
}

// The next marker in the first column gives a band's height, so a page without one has no bands,
// and a band of two rows has nothing left inside its margins. In UTF-8, 0x28 cannot follow 0xC3,
// and 0xC0 cannot occur at all.
TEST_F(Font2dTest, Metrics2RefusesPagesWithoutSoundCells) {
    struct Case {
        const char* name;
        std::initializer_list<std::pair<int, int>> markers;
        const char* text;
    };
    const Case cases[] = {
        {"the first column never repeats the marker", {{0, 0}, {8, 0}}, "A\n"},
        {"cells of two rows", {{0, 0}, {0, 2}, {8, 0}}, "A\n"},
        {"a malformed character", {{0, 0}, {0, 10}, {8, 0}}, "\xC3\x28\n"},
        {"an overlong character", {{0, 0}, {0, 10}, {8, 0}}, "\xC0\xC1\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "Bad" + std::to_string(n++);
        MarkerImage("fonts/" + name + ".png", 20, 20, c.markers);
        WriteText("fonts/" + name + ".met", "METRICS2\n" + name + ".png\n0\n" + c.text);
        EXPECT_EQ(Read(name.c_str()), nullptr) << c.name;
    }
    // The metrics file names an image that was never written, which must fail the read too.
    WriteText("fonts/NoImage.met", "METRICS2\nNoImage.png\n0\nA\n");
    EXPECT_EQ(Read("NoImage"), nullptr);
}

// The file describes five pages. The fifth is left out without failing the read, so "e" has no
// glyph while "a" to "d" each point to their own page.
TEST_F(Font2dTest, Metrics2ReadsUpToFourPages) {
    std::string met = "METRICS2\n";
    for (char page = 'a'; page <= 'e'; ++page) {
        const std::string image = std::string("Page") + page + ".png";
        MarkerImage("fonts/" + image, 16, 20, {{0, 0}, {8, 0}, {9, 0}, {0, 10}});
        met += image + "\n1\n" + page + "\n";
    }
    WriteText("fonts/Pages.met", met);
    Font2d* font = Read("Pages");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphCount, 4u);
    EXPECT_EQ(Font2dFindGlyph(font, 'e'), nullptr);
    for (char page = 'a'; page <= 'd'; ++page) {
        const char name[2] = {page, 0};
        const Glyph2d& glyph = GlyphOf(font, page);
        EXPECT_EQ(glyph.page, page);
        ASSERT_NE(Page(font, name), nullptr) << name;
        EXPECT_EQ(glyph.raster, Page(font, name)) << name;
    }

    // Every change of page sends the batch and sets the page's texture.
    SpyDevice* spy = InstallSpy();
    Vector2 position = {0, 0};
    Begin();
    spy->Clear();
    Font2dRenderString(font, "abba", 8.0f, &position, MakeBrush());
    End();
    // The two b's share a batch, so "abba" goes out as a, bb, a.
    EXPECT_EQ(spy->draws.size(), 3u);
}

TEST_F(Font2dTest, Metrics3GlyphsAreFlattenedPathsStrokedWithTheBrush) {
    WriteText("fonts/Lines.met",
              "METRICS3\nLines\n A\nbegin\nmoveto 0 0\nlineto 0.5 1\nlineto 1 0\nclosepath\nmoveto 1.2 0\nend\n"
              " O\nbegin\nmoveto 0.1 0.5\ncurveto 0.1 1.2 0.9 1.2 0.9 0.5\ncurveto 0.9 -0.2 0.1 -0.2 0.1 0.5\n"
              "closepath\nmoveto 1 0\nend\n");
    // Read at the scale it will be drawn: curves are flattened to the pixel.
    CTM2dScale(100, 100);
    Font2d* font = Read("Lines");
    // Back to identity before drawing, as the string's height of 100 already brings the scale;
    // both together would multiply.
    CTM2dIdentity();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->kind, Font2dKindOutline);
    EXPECT_FLOAT_EQ(font->height, 1.0f);
    const Glyph2d& a = GlyphOf(font, 'A');
    ASSERT_NE(a.path, nullptr);
    EXPECT_EQ(a.raster, nullptr);
    EXPECT_FLOAT_EQ(a.advance, 1.2f);
    // The trailing moveto that gives the advance is not kept.
    EXPECT_EQ(a.path->next, nullptr);
    // The starting point, two lines and the point that closes the path back to the start.
    EXPECT_EQ(a.path->count, 4);
    const Glyph2d& o = GlyphOf(font, 'O');
    ASSERT_NE(o.path, nullptr);
    EXPECT_EQ(o.path->flat, 1u);
    EXPECT_GT(o.path->count, 10);
    EXPECT_FLOAT_EQ(o.advance, 1.0f);

    SpyDevice* spy = InstallSpy();
    Brush2d* brush = MakeBrush();
    brush->halfWidth = 0.02f;
    Vector2 position = {20, 100};
    Begin();
    spy->Clear();
    Font2dRenderString(font, "AO", 100.0f, &position, brush);
    End();
    // Outlines are stroked one by one, so two glyphs make two draws. The three sides of "A" need
    // two triangles each, hence a strip of 6.
    ASSERT_EQ(spy->draws.size(), 2u);
    EXPECT_EQ(spy->draws[0], std::make_pair(D3DPT_TRIANGLESTRIP, 6u));
    // From 20, the advances of 1.2 and 1.0 at height 100 add 220.
    EXPECT_FLOAT_EQ(position.x, 240.0f);
}

TEST_F(Font2dTest, FontsAreFoundAlongThePath) {
    std::filesystem::create_directory("more");
    WriteImage("more/Found.png", 16, 16, [](int, int) { return White; });
    WriteText("more/Found.met", "METRICS1\nFound.png\n0\n65 0 0 8 8\n");
    WriteText("more/Odd.met", "METRICS9\n");
    // Fails because "more" is not on the path yet; the same name is found once it has been added.
    EXPECT_EQ(Read("Found"), nullptr);
    ASSERT_NE(Font2dSetPath("fonts\\;more\\"), nullptr);
    EXPECT_NE(Read("Found"), nullptr);
    // This file is on the path, but its METRICS9 heading is no known format.
    EXPECT_EQ(Read("Odd"), nullptr);
    EXPECT_EQ(Read("Missing"), nullptr);
    // A null path is refused and the one set before stays in force.
    EXPECT_EQ(Font2dSetPath(nullptr), nullptr);
    EXPECT_STREQ(Font2dGetPath(), "fonts\\;more\\");
}

}  // namespace
