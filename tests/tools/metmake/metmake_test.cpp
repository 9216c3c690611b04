// Fonts written by metmake, read back by the 2D toolkit and drawn on the
// reference device.
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "renderlib/driver/d3d8/golden.h"
#include "renderlib/tool/2d/toolkitfixture.h"
#include "support/run_command.h"
#include "tools/metmake/layout.h"
#include "tools/metmake/writer.h"

namespace {

class Metmake : public Toolkit2dTest {
protected:
    // Lays out the description's font and writes it as fonts/NAME.met.
    bool Make(const std::string& description, const std::string& name, MetLayout* layout) {
        MetdFont font;
        MetdError error;
        FaceImages face;
        std::string reason;
        const bool made = Metd_Parse(description, &font, &error) &&
                          Rasterize(std::string(ORX_TRUETYPE_DIR) + "/" + font.fontFile, font.pixelSize,
                                    font.codes, &face, &reason) &&
                          Met_Layout(font, face, layout, &reason) && Met_Write(*layout, "fonts/" + name + ".met", &reason);
        EXPECT_TRUE(made) << error.reason << reason;
        return made;
    }

    // Every rectangle written is the glyph read, as a fraction of its page.
    void ExpectGlyphs(Font2d* font, const MetLayout& layout) {
        for (std::size_t page = 0; page < layout.pages.size(); ++page) {
            const MetPage& p = layout.pages[page];
            for (const MetRect& r : p.glyphs) {
                const Glyph2d& g = GlyphOf(font, static_cast<i32>(r.code));
                EXPECT_FLOAT_EQ(g.uLeft * p.width, static_cast<f32>(r.left)) << r.code;
                EXPECT_FLOAT_EQ(g.vTop * p.height, static_cast<f32>(r.top)) << r.code;
                EXPECT_FLOAT_EQ(g.uRight * p.width, static_cast<f32>(r.right)) << r.code;
                EXPECT_FLOAT_EQ(g.vBottom * p.height, static_cast<f32>(r.bottom)) << r.code;
                EXPECT_EQ(g.page, 'a' + page) << r.code;
            }
        }
    }

    static int Run(const std::string& arguments, std::string* output) {
        const int status = RunCommand(std::string(ORX_METMAKE) + " " + arguments, output);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(Metmake, AMetrics1FontReadsBackWithTheRectanglesItWrote) {
    MetLayout layout;
    ASSERT_TRUE(Make("font DejaVuSans.ttf\nsize 14\nformat 1\nrange 32 126\n", "Plain", &layout));
    ASSERT_EQ(layout.pages.size(), 1u);
    Font2d* font = Read("Plain");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphCount, 95u);
    ExpectGlyphs(font, layout);
    const MetRect& a = layout.pages[0].glyphs['A' - 32];
    EXPECT_FLOAT_EQ(font->height, static_cast<f32>(a.bottom - a.top));
    EXPECT_FLOAT_EQ(GlyphOf(font, 'A').advance, static_cast<f32>(a.right - a.left) / font->height);
}

TEST_F(Metmake, AMetrics2FontFillsPagesWhoseMarkersTheReaderFinds) {
    MetLayout layout;
    // Small pages: the characters take three of them.
    ASSERT_TRUE(Make("font DejaVuSans-Bold.ttf\nsize 16\npage 256 64\nrange 32 126\n", "Bold", &layout));
    ASSERT_EQ(layout.pages.size(), 3u);
    Font2d* font = Read("Bold");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphCount, 95u);
    ExpectGlyphs(font, layout);
    // One texel a pixel horizontally at the font's pixel height.
    const Glyph2d& m = GlyphOf(font, 'M');
    EXPECT_NEAR(m.advance * Font2dGetPixelHeight(font), (m.uRight - m.uLeft) * 256.0f, 1e-3f);

    // Too many characters for four pages is refused.
    MetdFont big;
    MetdError error;
    ASSERT_TRUE(Metd_Parse("font DejaVuSans.ttf\nsize 40\npage 64 64\nrange 32 126\n", &big, &error));
    FaceImages face;
    std::string reason;
    ASSERT_TRUE(Rasterize(std::string(ORX_TRUETYPE_DIR) + "/DejaVuSans.ttf", 40, big.codes, &face, &reason));
    EXPECT_FALSE(Met_Layout(big, face, &layout, &reason));
    EXPECT_EQ(reason, "the characters do not fit on 4 page(s)");
}

TEST_F(Metmake, TheCommandWritesTheFontOrSaysWhyNot) {
    WriteText("Small.metd", "font DejaVuSans.ttf\nsize 10\nrange 48 57\n");
    WriteText("Broken.metd", "font Nowhere.ttf\nsize 10\nrange 48 57\n");
    std::string output;
    EXPECT_EQ(Run("Small.metd out/Fonts/Small.met " ORX_TRUETYPE_DIR, &output), 0) << output;
    for (const char* file : {"out/Fonts/Small.met", "out/Fonts/Small_a.png", "out/Fonts/mSmall_a.png"})
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"Broken.metd out/Broken.met .", 1, "metmake: Broken.metd: cannot read the font ./Nowhere.ttf\n"},
        {"Missing.metd out/Missing.met", 1, "metmake: cannot read Missing.metd\n"},
        {"Small.metd", 2, "usage: metmake SOURCE OUTPUT [FONTFOLDER]\n"},
    };
    for (const Case& c : cases) {
        output.clear();
        EXPECT_EQ(Run(c.arguments, &output), c.status) << c.arguments;
        EXPECT_EQ(output, c.message);
    }
}

// A five-pointed star of straight edges centred on (x, y), and around it a
// circle of four cubic curves.
Path2d* StarInACircle(f32 x, f32 y, f32 radius) {
    Path2d* path = Path2dCreate();
    const f32 pi = 3.14159265f;
    for (int i = 0; i < 10; ++i) {
        const f32 a = pi / 2 + static_cast<f32>(i) * pi / 5;
        const f32 r = i % 2 ? radius * 0.4f : radius * 0.8f;
        if (i == 0)
            Path2dMoveto(path, x + r * std::cos(a), y + r * std::sin(a));
        else
            Path2dLineto(path, x + r * std::cos(a), y + r * std::sin(a));
    }
    Path2dClosePath(path);
    // The control points of a quarter circle lie 0.5523 radii along its
    // end tangents.
    const f32 k = 0.5523f * radius;
    Path2dMoveto(path, x + radius, y);
    Path2dCurveto(path, x + radius, y + k, x + k, y + radius, x, y + radius);
    Path2dCurveto(path, x - k, y + radius, x - radius, y + k, x - radius, y);
    Path2dCurveto(path, x - radius, y - k, x - k, y - radius, x, y - radius);
    Path2dCurveto(path, x + k, y - radius, x + radius, y - k, x + radius, y);
    Path2dClosePath(path);
    return path;
}

// The picture is right when: "Hello, orx!" reads crisply in white at the
// font's pixel height near the top left; "Kart 2D" below it is the same
// font at twice that height, shaded from orange at its bottom to yellow at
// its top and from left to right; on the right a five-pointed star with
// sharp mitred points inside a smooth circle, both stroked four pixels wide
// and shaded from red to blue along their outlines; the background is dark
// blue.
TEST_F(Metmake, TextAtTwoHeightsBesideAStrokedPathMatchesTheGoldenImage) {
    MetLayout layout;
    ASSERT_TRUE(Make("font DejaVuSans-Bold.ttf\nsize 16\nrange 32 126\n", "Ui", &layout));
    Font2d* font = Read("Ui");
    ASSERT_NE(font, nullptr);
    Brush2d* white = MakeBrush();
    Brush2d* shaded = MakeBrush();
    const RGBA orange = {255, 128, 0, 255}, red = {230, 40, 40, 255}, yellow = {255, 240, 60, 255};
    Brush2dSetRGBA(shaded, &orange, &red, &yellow, &yellow);
    Brush2d* pen = MakeBrush();
    const RGBA blue = {60, 120, 255, 255};
    Brush2dSetRGBA(pen, &red, &blue, &blue, &red);
    pen->halfWidth = 2.0f;
    Path2d* star = StarInACircle(245, 110, 60);

    Begin();
    const f32 height = Font2dGetPixelHeight(font);
    Vector2 position = {12, 200};
    Font2dRenderString(font, "Hello, orx!", height, &position, white);
    position = {12, 150};
    Font2dRenderString(font, "Kart 2D", 2 * height, &position, shaded);
    Path2dStroke(star, pen);
    End();
    Path2dDestroy(star);
    std::filesystem::current_path(previous_);
    EXPECT_TRUE(MatchesGolden("text_and_path", BackBufferPixels(), Width, Height, "tools/metmake"));
}

}  // namespace

namespace {

// Every font description of the game's data is a font in the built game
// folder that the toolkit reads, with a glyph for every character.
TEST_F(Metmake, TheGameFolderHasTheGamesFonts) {
    const std::filesystem::path data = std::filesystem::path(ORX_SOURCE_DIR) / "data";
    int fonts = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data / "Fonts")) {
        if (entry.path().extension() != ".metd") continue;
        const std::filesystem::path relative = std::filesystem::relative(entry.path().parent_path(), data);
        const std::string folder = std::string(ORX_BINARY_DIR) + "/game/Data/" + relative.string() + "/";
        ASSERT_NE(Font2dSetPath(folder.c_str()), nullptr);
        const std::string name = entry.path().stem().string();
        Font2d* font = Read(name.c_str());
        ASSERT_NE(font, nullptr) << folder << name;
        MetdFont description;
        MetdError error;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(Metd_Parse(text, &description, &error)) << name;
        EXPECT_EQ(font->glyphCount, description.codes.size()) << name;
        // A font with letters above code 127 reads two bytes a character.
        const char wide[] = {'0', 0, '1', 0, '2', 0, '3', 0, 0, 0};
        const bool twoBytes = (font->flags & Font2dFlagTwoByteCodes) != 0;
        EXPECT_GT(Font2dGetStringWidth(font, twoBytes ? wide : "0123", font->height), 0.0f) << name;
        ++fonts;
    }
    // A small and a large interface font at least.
    EXPECT_GE(fonts, 2);
}

}  // namespace
