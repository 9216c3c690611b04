// Movies played full screen through the DirectShow layer, off-screen and on
// the virtual clock, in a temporary game folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/app_fake.h"
#include "engine/platform/movie.h"
#include "os/dshow/dshow.h"
#include "os/win32/clock.h"
#include "os/win32/eventhook.h"
#include "os/win32/gdi.h"
#include "os/win32/message.h"
#include "os/win32/window.h"
#include "support/offscreen_video.h"
#include "support/sample_movie.h"
#include "support/temp_folder.h"

namespace {

// Gives each test its own temporary folder, a game window and a frame hook that records what was
// shown. Count only adds to frames_, so a test that plays several movies sets it back to zero
// between them.
class MovieTest : public ::testing::Test, protected TempFolder {
protected:
    void SetUp() override {
        ASSERT_TRUE(kOffscreenVideo);
        ASSERT_TRUE(EnterTempFolder("orx-movie"));
        setenv("ORX_AUDIO", "null", 1);
        // Each clock step is a sixtieth of a second, so playback does not depend on the speed of
        // the machine.
        Os_ClockSetFixedStep(1.0 / 60.0);
        DShow_SetFrameHook(Count, this);
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "MovieTestGame";
        RegisterClassA(&wc);
        game_ = CreateWindowA("MovieTestGame", "Game", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(game_, nullptr);
    }
    // The window goes before its class, because a class can't be unregistered while a window of it
    // exists. The hook holds a pointer to this fixture and must be cleared before the fixture is
    // destroyed.
    void TearDown() override {
        DestroyWindow(game_);
        UnregisterClassA("MovieTestGame", nullptr);
        DShow_SetFrameHook(nullptr, nullptr);
        Os_ClockReadEnvironment();
        LeaveTempFolder();
    }

    // Counts the frames shown; at frame skipAt, Space goes down.
    static void Count(const DShowFrame& frame, void* context) {
        auto* test = static_cast<MovieTest*>(context);
        ++test->frames_;
        test->width_ = frame.width;
        test->height_ = frame.height;
        // With skipAt_ at 3 the key goes down during the third frame, and no further frame is
        // counted. At 0 the movie runs through without a key.
        if (static_cast<int>(frame.number) == test->skipAt_) {
            SDL_Event key{};
            key.type = key.key.type = SDL_KEYDOWN;
            key.key.keysym.sym = SDLK_SPACE;
            Os_InjectEvent(test->game_, key);
        }
    }

    HWND game_ = nullptr;
    int frames_ = 0;
    int width_ = 0, height_ = 0;
    int skipAt_ = 0;
};

// The skipped flag lasts for the process, so one test tells the whole story.
TEST_F(MovieTest, PlaysToTheEndThenASkipCountsForEveryLaterMovie) {
    ASSERT_TRUE(WriteSampleMovie("Streams/VIDEO/Intro.mpg"));
    // The counter is a global that other tests in the process may have raised.
    g_fakeBlankWindowPumps = 0;
    EXPECT_EQ(Movie_PlayVideo("Intro"), 0);
    EXPECT_EQ(frames_, kSampleMovieFrames);
    EXPECT_GT(g_fakeBlankWindowPumps, 0u) << "the blank window's messages are dispatched while the movie plays";
    // Full screen: frames fill the screen's size.
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(width_, GetDeviceCaps(dc, HORZRES));
    EXPECT_EQ(height_, GetDeviceCaps(dc, VERTRES));
    ReleaseDC(nullptr, dc);

    frames_ = 0;
    skipAt_ = 3;
    // The lower-case name finds Intro.mpg too.
    EXPECT_EQ(Movie_PlayVideo("intro"), 1);
    EXPECT_EQ(frames_, 3);

    frames_ = 0;
    skipAt_ = 0;
    // No key is pressed this time and every frame is shown, yet the result is still 1 because of
    // the earlier skip.
    EXPECT_EQ(Movie_PlayVideo("Intro"), 1);
    EXPECT_EQ(frames_, kSampleMovieFrames);
}

TEST_F(MovieTest, AMovieIsFoundInTheParentFoldersStreams) {
    ASSERT_TRUE(WriteSampleMovie("Streams/VIDEO/Intro.mpg"));
    std::filesystem::create_directory("Game");
    std::filesystem::current_path("Game");
    // The result is 0 or 1 depending on whether a movie was skipped earlier in the same process,
    // so only failure codes, which are negative, are ruled out.
    EXPECT_GE(Movie_PlayVideo("Intro"), 0);
    EXPECT_EQ(frames_, kSampleMovieFrames);
    // Going back to the root lets TearDown leave the temporary folder from where it was entered.
    std::filesystem::current_path(root_);
}

TEST_F(MovieTest, AMissingMovieIsPassedOverWithoutAWord) {
    testing::internal::CaptureStderr();
    // A missing file gives 0 like a movie played to its end; only the frame count of zero tells
    // them apart.
    EXPECT_EQ(Movie_PlayVideo("Nothing"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(frames_, 0);
}

TEST_F(MovieTest, AFileThatIsNoMovieFailsWithAMessage) {
    std::filesystem::create_directories("Streams/VIDEO");
    std::ofstream("Streams/VIDEO/Bad.mpg") << "not a movie\n";
    testing::internal::CaptureStderr();
    // Here the file exists but can't be read as a movie, so the HRESULT itself comes back, and the
    // same code stands in the message.
    EXPECT_EQ(Movie_PlayVideo("Bad"), VFW_E_INVALID_FILE_FORMAT);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "PlayCutscene Error: Failed(0x8004022f) in RenderFile(Streams\\VIDEO\\Bad.mpg)!\r\n\n");
    EXPECT_EQ(frames_, 0);
    // The key window and its class are gone: the next movie makes them anew.
    EXPECT_EQ(Movie_PlayVideo("Bad"), VFW_E_INVALID_FILE_FORMAT);
}

TEST_F(MovieTest, AMovieWithoutPicturesFailsAtTheMessageDrain) {
    // Pictures = 0 writes a file with sound alone. It gets past the loading step that stops
    // Bad.mpg and fails only when the message drain is set on a video window, with E_NOINTERFACE,
    // 0x80004002.
    ASSERT_TRUE(WriteSampleMovie("Streams/VIDEO/Sound.mpg", "Frames = 5\nTone = 440 0.5\nPictures = 0\n"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Movie_PlayVideo("Sound"), E_NOINTERFACE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "PlayCutscene Error: Failed(0x80004002) to set message drain for Streams\\VIDEO\\Sound.mpg.\r\n\r\n"
              "This sample is designed to play videos, but the file selected has no video component.\n");
}

}  // namespace
