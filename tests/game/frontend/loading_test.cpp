#include "game/frontend/loading.h"

#include <gtest/gtest.h>

#include "datafolder_fixture.h"
#include "engine/draw/colour.h"
#include "engine/draw/image.h"

namespace {

class LoadingTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        Image_Init(640, 480);
        const Colour white = Colour_MakeARGB(255, 255, 255, 255);
        image_ = Image_Create(&white, 2, 2);
        ASSERT_NE(image_, nullptr);
        Context().loadingBarPos[0] = 100.0f;
        Context().loadingBarSize[0] = 200.0f;
        Context().loadingBarSize[1] = 10.0f;
    }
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
    Loading_ProgressCallback(100, 1e12f);
    EXPECT_EQ(Loading_GetProgress(), 1000u);
}

TEST_F(LoadingTest, WithoutAnExpectedSizeThereIsNoBar) {
    Context().loadingBar = image_;
    Loading_SetType(LOADING_TYPE_2);
    Loading_ProgressCallback(100, 600.0f);
    EXPECT_EQ(Loading_GetProgress(), 0u);
}

TEST_F(LoadingTest, BlocksMoveAtMostAFrameAtATimeAndNeedARoomyBar) {
    Context().loadingIndicator = image_;
    Loading_SetType(LOADING_TYPE_INITIAL);
    Loading_ProgressCallback(500, 0.0f);
    EXPECT_EQ(Loading_GetProgress(), 33u);
    Context().loadingBarSize[0] = 8.0f;  // no room for a block: nothing moves, nothing hangs
    Loading_ProgressCallback(20, 0.0f);
    EXPECT_EQ(Loading_GetProgress(), 33u);
}

TEST_F(LoadingTest, MissingPicturesFallBackToBlack) {
    Loading_SetPicture(5, 1);
    ASSERT_NE(Context().loadingPicture, nullptr);
    EXPECT_EQ(Context().loadingPictureIndex, 0u);
    EXPECT_EQ(Image_GetWidth(Context().loadingPicture), 2u);
    ImageQuad* shown = Context().loadingPicture;
    Loading_SetPicture(0, 0);  // already shown
    EXPECT_EQ(Context().loadingPicture, shown);
    Loading_SetPicture(12, 1);  // no such picture
    EXPECT_EQ(Context().loadingPicture, shown);
    EXPECT_EQ(Loading_Draw(0, 0.3f, 1), 1);
    EXPECT_EQ(Loading_Draw(0, 0.1f, 1), 0);
    EXPECT_EQ(Loading_Draw(0, 0.0f, 0), 1);
}

}  // namespace
