/*
 * Checks what the player sees while data loads: a bar or moving blocks driven by progress reports,
 * texts in the chosen language, and a picture chosen by index, character or track. The fixture
 * gives the bar a place and a size and a small white image, and the tests lend that image to the
 * context as bar or indicator. A loading type is set before progress is reported, as the type
 * decides which expected size the bar is measured against. The picture, texts and progress live in
 * the shared context and the loading module, so tests that load repeatedly clear them between
 * rounds. The last tests write PNG files of their own and tell the pictures apart by width or
 * colour.
 */
#include "game/frontend/loading.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datafolder_fixture.h"
#include "base/format.h"
#include "engine/core/filesys.h"
#include "engine/core/language.h"
#include "engine/draw/colour.h"
#include "engine/draw/image.h"
#include "game/frontend/frontend.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/screens.h"
#include "game/frontend/slidelist.h"
#include "os/win32/clock.h"
#include "os/win32/timer.h"
#include "renderlib/src/imageformat.h"
#include "renderlib/tool/png/png.h"

namespace {

class LoadingTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        Image_Init(640, 480);
        ImageRegisterFormat("png", PNGImageRead, PNGImageWrite);
        const Colour white = Colour_MakeARGB(255, 255, 255, 255);
        image_ = Image_Create(&white, 2, 2);
        ASSERT_NE(image_, nullptr);
        Context().loadingBarPos[0] = 100.0f;
        Context().loadingBarSize[0] = 200.0f;
        Context().loadingBarSize[1] = 10.0f;
    }
    // Loading stops first, while the images it may draw still exist. The context's bar and
    // indicator only borrow image_, so it is destroyed once, through the fixture; the loading
    // picture is a separate image and goes on its own. Both go before the image module is shut
    // down.
    void TearDown() override {
        Loading_Stop();
        if (Context().loadingPicture) Image_Destroy(Context().loadingPicture);
        Image_Destroy(image_);
        Image_Shutdown();
        DataFolderTest::TearDown();
    }
    ImageQuad* image_ = nullptr;
};

TEST_F(LoadingTest, TheBarGrowsUpToTheExpectedSize) {
    Context().loadingBar = image_;
    Context().loadingDataSize[LOADING_TYPE_1] = 1000;
    Loading_SetType(LOADING_TYPE_1);
    Loading_ProgressCallback(100, 600.0f);
    EXPECT_EQ(Loading_GetProgress(), 600u);
    // The amount is far beyond what 32 bits hold (about 4.29e9), so it has to be limited while
    // still a float; the result is the expected 1000, not a wrapped number.
    Loading_ProgressCallback(100, 1e12f);
    EXPECT_EQ(Loading_GetProgress(), 1000u);
}

// The texts over the loading pictures are those of the chosen language; a
// language without loading texts of its own has the English ones.
TEST_F(LoadingTest, TheLoadingTextsAreThoseOfTheChosenLanguage) {
    Config("Language/Game/English/Loading.tdf", "Section0\n    Item0 = 320,360,0.9\n    Item0Text = Loading...\n");
    Config("Language/Game/German/Loading.tdf", "Section0\n    Item0 = 320,360,0.9\n    Item0Text = Laden...\n");
    struct Case {
        u32 language;
        const char* text;
    };
    // Only English and German have a file here. Language 3 follows German, so a German text left
    // over from the round before would show up as a failed fallback.
    for (const Case& c : {Case{2, "Laden..."}, Case{3, "Loading..."}, Case{0, "Loading..."}}) {
        App_SetLanguage(c.language);
        Loading_Init();
        ASSERT_EQ(Context().loadingText.count, 1) << c.language;
        EXPECT_STREQ(Context().loadingText.sections[0].items[0].text, c.text) << c.language;
        // Each round's list is freed and emptied before the next Loading_Init; the fixture's
        // TearDown does not free it.
        SlideList_Free(&Context().loadingText);
        Context().loadingText = {};
    }
    App_SetLanguage(0);
}

TEST_F(LoadingTest, WithoutAnExpectedSizeThereIsNoBar) {
    Context().loadingBar = image_;
    // No expected size is set for this type, so although a bar image is present the 600 reported
    // has nothing to be measured against and progress stays 0.
    Loading_SetType(LOADING_TYPE_2);
    Loading_ProgressCallback(100, 600.0f);
    EXPECT_EQ(Loading_GetProgress(), 0u);
}

TEST_F(LoadingTest, BlocksMoveAtMostAFrameAtATimeAndNeedARoomyBar) {
    Context().loadingIndicator = image_;
    Loading_SetType(LOADING_TYPE_INITIAL);
    // The blocks move by the first argument, the amount being 0 here: a report of 500 counts as no
    // more than 33, so a long stall does not make them leap.
    Loading_ProgressCallback(500, 0.0f);
    EXPECT_EQ(Loading_GetProgress(), 33u);
    Context().loadingBarSize[0] = 8.0f;  // no room for a block: nothing moves, nothing hangs
    Loading_ProgressCallback(20, 0.0f);
    EXPECT_EQ(Loading_GetProgress(), 33u);
}

TEST_F(LoadingTest, MissingPicturesFallBackToBlack) {
    // No picture file exists in this test, so index 5 ends as index 0 with a picture two pixels
    // wide.
    Loading_SetPicture(5, 1);
    ASSERT_NE(Context().loadingPicture, nullptr);
    EXPECT_EQ(Context().loadingPictureIndex, 0u);
    EXPECT_EQ(Image_GetWidth(Context().loadingPicture), 2u);
    ImageQuad* shown = Context().loadingPicture;
    Loading_SetPicture(0, 0);  // already shown
    EXPECT_EQ(Context().loadingPicture, shown);
    Loading_SetPicture(12, 1);  // no such picture
    EXPECT_EQ(Context().loadingPicture, shown);
    // With the last argument 1 a draw may be skipped: 0.3 gives 1, and 0.1 right after it gives 0.
    // With the last argument 0 it gives 1 even when no time has passed.
    EXPECT_EQ(Loading_Draw(0, 0.3f, 1), 1);
    EXPECT_EQ(Loading_Draw(0, 0.1f, 1), 0);
    EXPECT_EQ(Loading_Draw(0, 0.0f, 0), 1);
}

// A new loading picture is read outside the loading's reports: a report
// while it loads would draw the old picture's texts, without any picture,
// over the last frame shown (a race's quit question).
TEST_F(LoadingTest, ChoosingAPictureDrawsNoReport) {
    std::filesystem::create_directories("Data");
    const std::vector<u8> pixels(4 * 4 * 4, 200);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = 4;
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng that the rows are packed, which fits the buffer of 4 by 4
    // pixels of 4 bytes.
    ASSERT_TRUE(png_image_write_to_file(&image, "Data/Main.png", 0, pixels.data(), 0, nullptr));
    std::ofstream("Data/Other.bin") << std::string(64, 'o');
    Fmt_Copy(Context().loadingPaths[0], GAME_PATH_CHARS, "Main.png");
    Context().loadingBar = image_;
    // The expected size is far above all the bytes read here, so the limit on the bar cannot hide
    // bytes counted by mistake.
    Context().loadingDataSize[LOADING_TYPE_1] = 1000000;
    Os_ClockSetFixedStep(0.02);
    Loading_SetType(LOADING_TYPE_1);
    void* other = Fs_Open("Other.bin", "rb");
    ASSERT_NE(other, nullptr);
    char c = 0;
    // Ten single bytes are counted but not yet reported, so progress is still 0 when the picture
    // is chosen.
    for (int i = 0; i < 10; ++i) Fs_Read(&c, 1, 1, other);
    Sleep(150);  // the next read reports
    Loading_SetPicture(0, 1);
    ASSERT_NE(Context().loadingPicture, nullptr);
    EXPECT_EQ(Image_GetWidth(Context().loadingPicture), 4u);
    // A report was due, and reading the picture's file would have set it off; 0 shows that it did
    // not.
    EXPECT_EQ(Loading_GetProgress(), 0u);
    Fs_Read(&c, 1, 1, other);
    // Ten bytes before the picture and one after it make 11.
    EXPECT_EQ(Loading_GetProgress(), 11u) << "the reports go on after it, without the picture's bytes";
    Fs_Close(other);
    Os_ClockReadEnvironment();
}

TEST_F(LoadingTest, TheLaunchScreenPicksAPictureThenLeaves) {
    // Pictures 0..8 exist, each 2 + index pixels wide.
    std::filesystem::create_directories("Data");
    // The widths run from 2 to 10, so the width alone proves which file was loaded.
    for (u32 i = 0; i <= 8; ++i) {
        const u32 width = 2 + i;
        const std::vector<u8> pixels(width * 2 * 4, 200);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = width;
        image.height = 2;
        image.format = PNG_FORMAT_RGBA;
        const std::string name = "Pic" + std::to_string(i) + ".png";
        ASSERT_TRUE(png_image_write_to_file(&image, ("Data/" + name).c_str(), 0, pixels.data(), 0, nullptr));
        Fmt_Copy(Context().loadingPaths[i], GAME_PATH_CHARS, name.c_str());
    }
    // Random pictures are off without game data; characters 0..7 have
    // pictures of their own, for one player only.
    const struct {
        u32 views;
        u8 character;
        u32 picture;
    } cases[] = {{1, 2, 3}, {1, 7, 8}, {2, 2, 0}, {1, 255, 0}, {1, 23, 0}};
    // For one player, characters 0 to 7 take picture character + 1: 2 gives 3 and 7 gives 8. Two
    // players, or a character outside that range such as 23 or 255, give picture 0.
    for (const auto& c : cases) {
        Game_SetViewCount(c.views);
        Context().playerEntry[0] = c.character;
        Context().currentScreen = Context().nextScreen = SCREEN_LAUNCH;
        Launch_Enter(nullptr);
        // Steps of half a second fall on either side of both limits: 0.5 is before 0.7, 1.0 is
        // after it, 1.5 is before 1.7 and 2.0 is after it.
        f32 dt = 0.5f;
        Launch_Update(&dt);
        EXPECT_EQ(Context().loadingPicture, nullptr);  // nothing before 0.7 s
        Launch_Update(&dt);
        ASSERT_NE(Context().loadingPicture, nullptr);
        EXPECT_EQ(Context().loadingPictureIndex, c.picture);
        EXPECT_EQ(Image_GetWidth(Context().loadingPicture), 2 + c.picture);
        EXPECT_EQ(Context().nextScreen, SCREEN_LAUNCH);
        Launch_Update(&dt);
        Launch_Update(&dt);
        EXPECT_EQ(Context().nextScreen, SCREEN_NONE);  // after 1.7 s the front end ends
        Image_Destroy(Context().loadingPicture);
        // The next case expects no picture at its start, and TearDown would destroy this one a
        // second time if the pointer stayed.
        Context().loadingPicture = nullptr;
    }
}

// A track's loading picture is its picture from above; a night variant's
// picture, the day's own, is shown in moonlight: the race after it is at
// night.
TEST_F(LoadingTest, ANightRacesPictureFromAboveIsShownInMoonlight) {
    std::filesystem::create_directories("Data/Tracks/Hill");
    const std::vector<u8> pixels(4 * 4 * 4, 200);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = 4;
    image.format = PNG_FORMAT_RGBA;
    // Both files hold the same pixels, so a difference between day and night can only come from
    // the colour the picture is drawn with.
    for (const char* name : {"Data/Tracks/Hill/Hill_TopView.png", "Data/Tracks/Hill/HillNight_TopView.png"}) {
        ASSERT_TRUE(png_image_write_to_file(&image, name, 0, pixels.data(), 0, nullptr)) << name;
    }
    ASSERT_EQ(Loading_SetTrackPicture("Tracks\\Hill\\Hill.cfg", 2), 1u);
    // The colour is copied out now, since the next call puts another picture in the context.
    const Colour day = Context().loadingPicture->colour;
    EXPECT_EQ(day, Colour_MakeARGB(255, 255, 255, 255));
    ASSERT_EQ(Loading_SetTrackPicture("Tracks\\Hill\\HillNight.cfg", 2), 1u);
    const Colour night = Context().loadingPicture->colour;
    EXPECT_EQ(night >> 24, 255u);
    // Darker in every channel, bluest in blue.
    const u32 r = (night >> 16) & 0xFF, g = (night >> 8) & 0xFF, b = night & 0xFF;
    EXPECT_LT(r, 128u);
    EXPECT_LT(g, 128u);
    EXPECT_LT(b, 255u);
    // Blue must lead red by more than 60, so an even grey dimming would not pass as moonlight.
    EXPECT_GT(b, r + 60);
}

}  // namespace
