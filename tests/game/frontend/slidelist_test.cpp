#include "game/frontend/slidelist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafolder_fixture.h"
#include "engine/core/memory.h"
#include "engine/core/text.h"

namespace {

// A list of timed sections without items, built in memory.
struct TimedList {
    explicit TimedList(std::vector<std::pair<f32, f32>> times) : sections(times.size()) {
        for (size_t i = 0; i < times.size(); ++i) {
            sections[i].displayTime = times[i].first;
            sections[i].fadeTime = times[i].second;
        }
        list.loaded = 1;
        list.sections = sections.data();
        list.count = static_cast<i32>(sections.size());
        list.alphaFactor = 1.0f;
    }
    std::vector<SlideSection> sections;
    SlideList list{};
};

TEST(SlideList, TimedSectionsTakeTurns) {
    TimedList t({{1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}});
    std::vector<i32> shown;
    for (int step = 0; step < 12; ++step) {
        SlideList_Update(&t.list, 0.55f);
        shown.push_back(t.list.current);
    }
    // Each section passes its display time on its second step and hands over.
    EXPECT_EQ(shown, (std::vector<i32>{0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, 0}));
}

TEST(SlideList, FadesInAndOutOverTheFadeTime) {
    // Display time 4 s, fade time 1 s, shown in steps of 0.25 s.
    TimedList t({{4.0f, 1.0f}});
    const f32 expected[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.75f, 0.5f, 0.25f};
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) {
        SlideList_Update(&t.list, 0.25f);
        EXPECT_FLOAT_EQ(t.sections[0].alpha, expected[i]) << "at " << 0.25f * (i + 1) << " s";
    }
}

TEST(SlideList, AFadeTimeOfZeroMeansNoFade) {
    TimedList t({{2.0f, 0.0f}});
    SlideList_Update(&t.list, 0.1f);
    EXPECT_EQ(t.sections[0].alpha, 1.0f);
    SlideList_Update(&t.list, 1.85f);
    EXPECT_EQ(t.sections[0].alpha, 1.0f);
}

TEST(SlideList, HeldListsShowTheFixedAlphaAndSectionsAreClamped) {
    TimedList t({{1.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.5f}});
    t.list.hold = 1;
    t.list.fixedAlpha = 0.85f;
    SlideList_SetSection(&t.list, 10);
    EXPECT_EQ(t.list.current, 2);
    SlideList_Update(&t.list, 5.0f);
    EXPECT_EQ(t.list.current, 2);
    EXPECT_FLOAT_EQ(t.sections[2].alpha, 0.85f);
    SlideList_SetSection(&t.list, -3);
    EXPECT_EQ(t.list.current, 0);
    EXPECT_EQ(SlideList_GetSection(&t.list, 3), nullptr);
    EXPECT_EQ(SlideList_GetSection(&t.list, -1), nullptr);
    SlideList_SetSection(nullptr, 1);  // ignored
}

// A section chosen by the screen shows its own pictures on the next update,
// not those of the section it replaced.
TEST(SlideList, AChosenSectionShowsItsOwnPictures) {
    TimedList t({{100.0f, 0.0f}, {100.0f, 0.0f}});
    char name[] = "picture";
    ImageQuad* pictures[2] = {reinterpret_cast<ImageQuad*>(0x10), reinterpret_cast<ImageQuad*>(0x20)};
    for (i32 i = 0; i < 2; ++i) {
        t.sections[i].itemCount = 1;
        t.sections[i].items[0].imageName = name;
        t.sections[i].items[0].image = pictures[i];
    }
    SlideList_Update(&t.list, 0.1f);
    EXPECT_EQ(t.list.shown[0], pictures[0]);
    SlideList_SetSection(&t.list, 1);
    SlideList_Update(&t.list, 0.1f);
    EXPECT_EQ(t.list.shown[0], pictures[1]);
}

TEST(SlideList, AnEmptyListDoesNothing) {
    SlideList list{};
    SlideList_Update(&list, 1.0f);
    SlideList_Draw(&list, 1, 1);
    SlideList_SetSection(&list, 4);
    EXPECT_EQ(list.current, 0);
    SlideList_Free(&list);
    EXPECT_EQ(list.loaded, 0u);
}

using SlideListFile = DataFolderTest;

// A section of the file holds at most 32 items: keys past them are not read.
TEST_F(SlideListFile, SectionsComeFromTheFileWithAtMostThirtyTwoItems) {
    std::string text = "Section0\n    DisplayTime = 4\n    FadeTime = 0.5\n";
    for (int n = 0; n < 40; ++n) text += "    Item" + std::to_string(n) + " = " + std::to_string(10 * n) + ",20,1\n";
    text += "Section1\n    Item0 = 5,6,2\n";
    Config("Slides.cfg", text);
    SlideList list{};
    SlideList_Load("Slides.cfg", &list);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.sections[0].displayTime, 4.0f);
    EXPECT_EQ(list.sections[0].fadeTime, 0.5f);
    EXPECT_EQ(list.sections[0].itemCount, static_cast<i32>(SLIDE_MAX_ITEMS));
    EXPECT_EQ(list.sections[0].items[31].x, 310.0f);
    EXPECT_EQ(list.sections[1].itemCount, 1);
    EXPECT_EQ(list.sections[1].items[0].scale, 2.0f);
    SlideList_Free(&list);
}

// Item texts that start with "LS" are text keys: an entry is shown, a key
// without one shows the missing-text marker; other texts are shown as written.
TEST_F(SlideListFile, TextKeysAreLookedUp) {
    RawFile("language/english.txt", "LS_FE_TITLE=Kart Racing\n");
    Text_Init();
    ASSERT_EQ(Text_Load("language", 1), 1u);
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"LS_FE_TITLE", "Kart Racing"},
        {"ls_fe_title", "ls_fe_title"},  // the prefix is matched as written
        {"LS_FE_NOWHERE", "!!!TRANSLATION MISSING!!!"},
        {"Press Enter", "Press Enter"},
    };
    for (const auto& c : cases) {
        char* shown = SlideText_Set(c.text);
        EXPECT_STREQ(shown, c.shown) << c.text;
        Mem_FreeAligned(shown);
    }
    Text_Shutdown();
}

}  // namespace
