// The front end's written pages in every language the sample ships, measured
// with the game's own fonts (the ".met" fonts of the built game folder) and
// text tables: every line stands inside the panel it is written on and on
// the screen, and every boxed text has room for all its lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/language.h"
#include "engine/core/text.h"
#include "engine/draw/font.h"
#include "engine/draw/fontbox.h"
#include "engine/draw/image.h"
#include "game/frontend/memcard_internal.h"
#include "game/frontend/slidelist.h"
#include "game/race/hud_fixture.h"

namespace {

// The language words of the command line's languages (1 is English).
const struct {
    u32 word;
    const char* name;
} kLanguages[] = {{1, "English"}, {2, "German"}, {3, "French"}, {4, "Spanish"}, {5, "Italian"}};

// The front end's pages of text, each with the panel the page stands on
// when it has one besides the pictures it draws itself (x, width; none: 0).
const struct {
    const char* file;
    f32 panelX, panelWidth;
} kPages[] = {
    {"FrontEnd\\TitleSlides.cfg", 0, 0},
    {"FrontEnd\\EngineSlides.cfg", 0, 0},
    {"FrontEnd\\DifficultySlides.cfg", 0, 0},
    {"FrontEnd\\PlayGameSlides.cfg", 0, 0},
    {"FrontEnd\\GameModesSlides.cfg", 0, 0},
    {"FrontEnd\\TimeGameSlides.cfg", 0, 0},
    {"FrontEnd\\MoneyGameSlides.cfg", 0, 0},
    {"FrontEnd\\CupSlides.cfg", 0, 0},
    {"FrontEnd\\LevelSlides.cfg", 0, 0},
    {"FrontEnd\\CreditsSlides.cfg", 0, 0},
    {"FrontEnd\\PlayerSelectSlides.cfg", 0, 0},
    {"FrontEnd\\SetupSlides.cfg", 0, 0},
    // The load and save hint lies under the save and load dialogue's panel.
    {"FrontEnd\\LoadSaveSlides.cfg", MEMCARD_PANEL_RECT[0], MEMCARD_PANEL_RECT[2]},
    {"FrontEnd\\Information\\Page1.cfg", 0, 0},
    {"FrontEnd\\Information\\Page2.cfg", 0, 0},
    {"FrontEnd\\Information\\Page3.cfg", 0, 0},
    {"FrontEnd\\Information\\Page4.cfg", 0, 0},
    {"FrontEnd\\Information\\Page5.cfg", 0, 0},
    {"FrontEnd\\Information\\Page6.cfg", 0, 0},
    {"FrontEnd\\Information\\Page7.cfg", 0, 0},
    {"FrontEnd\\Information\\Page8.cfg", 0, 0},
    {"FrontEnd\\Information\\Page9.cfg", 0, 0},
    {"FrontEnd\\Information\\Tutorial.cfg", 0, 0},
};

constexpr f32 kScreenWidth = 640.0f;

class TextFitTest : public HudDrawTest {
protected:
    void SetUp() override {
        HudDrawTest::SetUp();
        context.titleFont = Font_Load("QZ_KartFont", "Karts");
        ASSERT_NE(context.titleFont, nullptr);
        language_ = App_GetLanguage();
    }
    void TearDown() override {
        Font_Release(context.titleFont);
        App_SetLanguage(language_);
        HudDrawTest::TearDown();
    }
    static void UseLanguage(u32 word) {
        Text_Shutdown();
        Text_Init();
        App_SetLanguage(word);
        ASSERT_EQ(Text_Load("language", 0), 1u);
    }
    BitmapFont* FontOf(const SlideItem& item) { return item.font == 2 ? context.textFonts[0] : context.titleFont; }

    u32 language_ = 0;
};

// The lines of a boxed text: all of them, or only those the box has room for.
u32 BoxLines(const BitmapFont* font, const SlideItem& item, bool withinHeight) {
    u32 lines = 0;
    FontBox_Layout(
        font, item.boxWidth, withinHeight ? item.boxHeight : 0.0f, item.text,
        [](const char*, f32, void* user) { ++*static_cast<u32*>(user); }, &lines);
    return lines;
}

TEST_F(TextFitTest, EveryLineStandsInsideItsPanelInEveryLanguage) {
    for (const auto& language : kLanguages) {
        UseLanguage(language.word);
        for (const auto& page : kPages) {
            SlideList list{};
            SlideList_Load(page.file, &list);
            ASSERT_GT(list.count, 0) << page.file;
            for (i32 s = 0; s < list.count; ++s) {
                const SlideSection& section = list.sections[s];
                // Panels: the pictures given a box, which the text on them
                // must not leave.
                std::vector<const SlideItem*> panels;
                for (i32 i = 0; i < section.itemCount; ++i) {
                    const SlideItem& item = section.items[i];
                    if (item.imageName && item.boxWidth > 0.0f) panels.push_back(&item);
                }
                for (i32 i = 0; i < section.itemCount; ++i) {
                    const SlideItem& item = section.items[i];
                    if (!item.text) continue;
                    BitmapFont* font = FontOf(item);
                    Font_SetScale(font, item.scale);
                    const std::string where = std::string(language.name) + " " + page.file + " section " +
                                              std::to_string(s) + " item " + std::to_string(i) + ": " + item.text;
                    if (item.boxWidth > 0.0f) {
                        EXPECT_EQ(BoxLines(font, item, true), BoxLines(font, item, false)) << where << " (lines cut)";
                        continue;
                    }
                    const f32 width = Font_GetTextWidth(font, "%s", item.text);
                    const f32 left = section.centre ? item.x - width / 2.0f : item.x, right = left + width;
                    EXPECT_GE(left, 0.0f) << where;
                    EXPECT_LE(right, kScreenWidth) << where;
                    if (page.panelWidth > 0.0f) {
                        EXPECT_GE(left, page.panelX) << where;
                        EXPECT_LE(right, page.panelX + page.panelWidth) << where;
                    }
                    for (const SlideItem* panel : panels) {
                        // A picture stands from its place; a text on it is
                        // one whose place lies over it.
                        const f32 panelLeft = panel->x, panelTop = panel->y;
                        if (item.x < panelLeft || item.x > panelLeft + panel->boxWidth || item.y < panelTop ||
                            item.y > panelTop + panel->boxHeight)
                            continue;
                        EXPECT_GE(left, panelLeft) << where << " (out of its panel)";
                        EXPECT_LE(right, panelLeft + panel->boxWidth) << where << " (out of its panel)";
                    }
                }
            }
            SlideList_Free(&list);
        }
    }
}

}  // namespace
