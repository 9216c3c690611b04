/*
 * Runs the program from command line to exit through RunWinMain, against a fake device and
 * recording doubles, and checks what the run did. StartProcess has to come first: it supplies the
 * callback that acts as the game's process, gets the frame number counted from 1, and ends the
 * process by returning false. Window state is read inside that callback, because the window no
 * longer exists once the run is over. What outlives the run, such as recorded calls, device
 * requests and engine status, is checked afterwards. The quit test instead ends a child process.
 */
#include <algorithm>
#include <vector>

#include "app_fixture.h"
#include "engine/core/language.h"
#include "os/dshow/dshow.h"
#include "os/win32/errors.h"
#include "os/win32/handle.h"
#include "os/win32/message.h"
#include "os/win32/mutex.h"
#include "os/win32/window.h"
#include "support/sample_movie.h"

namespace {

using WinMainTest = AppTest;

TEST_F(WinMainTest, LanguageOptionPicksItalianWithoutRegardToCase) {
    struct Case {
        const char* options;
        u32 language;
    } cases[] = {
        {"-Language italian", APP_LANGUAGE_ITALIAN}, {"-Language ITALIAN", APP_LANGUAGE_ITALIAN},
        {"-Language German", APP_LANGUAGE_GERMAN},   {"-Language klingon", APP_LANGUAGE_ENGLISH},
        {"", APP_LANGUAGE_ENGLISH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // The engine's text tables read the one language word that the
        // command line sets.
        App_SetLanguage(APP_LANGUAGE_FRENCH);
        // No case expects 99, so it would show that the process never ran.
        u32 seen = 99;
        StartProcess([&](int) {
            seen = App_GetLanguage();
            return false;
        });
        // An unknown word such as "klingon", or no option, has to replace the French set above
        // with English, so the start-up cannot simply keep the earlier language.
        EXPECT_EQ(RunWinMain(std::string("-quiet ") + c.options), 0);
        EXPECT_EQ(seen, c.language);
    }
}

TEST_F(WinMainTest, PalAndLaunchOptionsAreKept) {
    u32 pal = 0;
    std::string launch;
    StartProcess([&](int) {
        pal = App_IsPal();
        launch = App_GetRecord()->launch;
        return false;
    });
    // The quotes keep the two words together as one option value and are not part of what is
    // stored.
    RunWinMain("-quiet -PAL -Launch \"two words\"");
    EXPECT_EQ(pal, 1u);
    EXPECT_EQ(launch, "two words");
}

TEST_F(WinMainTest, WidthAndHeightGiveTheClientSizeOfTheWindow) {
    RECT client{};
    u32 width = 0, height = 0;
    StartProcess([&](int) {
        // The client area is measured, not the outer window, so borders and caption must be added
        // around the requested 1024 by 768.
        GetClientRect(App_GetWindow(), &client);
        width = App_GetScreenWidth();
        height = App_GetScreenHeight();
        return false;
    });
    RunWinMain("-quiet -Width 1024 -Height 768");
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 768);
    EXPECT_EQ(width, 1024u);
    EXPECT_EQ(height, 768u);
}

TEST_F(WinMainTest, FullScreenModeMakesAPopupWindowOfTheModeSize) {
    // The fake device has to offer this mode before the run asks for it.
    ResetFake({FullScreen(1024, 768, 32)});
    LONG style = 0;
    u32 width = 0;
    StartProcess([&](int) {
        style = GetWindowLongA(App_GetWindow(), GWL_STYLE);
        width = App_GetScreenWidth();
        return false;
    });
    RunWinMain("-fullscreen -Width 1024 -Height 768");
    // WS_CAPTION is made of two style bits, and the masked value is zero only if neither is set.
    EXPECT_EQ(style & static_cast<LONG>(WS_CAPTION), 0);
    EXPECT_NE(style & static_cast<LONG>(WS_POPUP), 0);
    EXPECT_EQ(width, 1024u);
    EXPECT_EQ(App_GetRecord()->fullScreen, 1u);
}

// The start-up movies of the list in the Streams folder play on a
// full-screen start, once the file layer has started and before the game's
// start-up; a windowed start plays none.
struct MovieStart {
    const char* commandLine;
    int moviePlays;
};

class StartupMovieTest : public AppTest, public testing::WithParamInterface<MovieStart> {
protected:
    // The frame hook is a plain function with a context pointer, so this is static and gets the
    // fixture back from the context. It stores a copy of the calls made so far at frame 1, which
    // gives one entry per movie played.
    static void Shown(const DShowFrame& frame, void* context) {
        auto* test = static_cast<StartupMovieTest*>(context);
        if (frame.number == 1) test->callsAtStart_.push_back(Double().calls);
    }
    std::vector<std::vector<std::string>> callsAtStart_;
};

TEST_P(StartupMovieTest, AFullScreenStartPlaysTheListedMovies) {
    ASSERT_TRUE(WriteSampleMovie("Streams/VIDEO/Intro.mpg"));
    // The list names a movie without folder or extension, and its line ends in carriage return and
    // line feed: "Intro" stands for Streams/VIDEO/Intro.mpg.
    std::ofstream("Streams/movies_PC.txt") << "Intro\r\n";
    ResetFake({FullScreen(640, 480, 32)});
    DShow_SetFrameHook(Shown, this);
    StartProcess([](int) { return false; });
    RunWinMain(GetParam().commandLine);
    // The hook holds a pointer to this fixture, so it is removed before the test object goes away.
    DShow_SetFrameHook(nullptr, nullptr);
    ASSERT_EQ(static_cast<int>(callsAtStart_.size()), GetParam().moviePlays);
    for (const std::vector<std::string>& calls : callsAtStart_) {
        // The copied call list proves the order: the file layer's start is already in it when the
        // movie shows its first frame, and the game's start-up is not.
        EXPECT_NE(std::find(calls.begin(), calls.end(), "Fs_Init"), calls.end());
        EXPECT_EQ(std::find(calls.begin(), calls.end(), "Game_CreateStartupProcess"), calls.end());
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, StartupMovieTest,
                         testing::Values(MovieStart{"-fullscreen -Width 640 -Height 480", 1},
                                         MovieStart{"-quiet", 0}));

TEST_F(WinMainTest, ASecondCopyEndsAtOnceAndFails) {
    // Holding the named mutex plays the part of a running first copy. The run must then return 1
    // before it makes a device request or an engine call.
    HANDLE first = CreateMutexA(nullptr, TRUE, "ORX Mutex");
    ASSERT_NE(first, nullptr);
    StartProcess([](int) { return false; });
    EXPECT_EQ(RunWinMain("-quiet"), 1);
    EXPECT_TRUE(Fake().requests.empty());
    EXPECT_TRUE(Double().calls.empty());
    // Closing the handle removes the name, so that later tests can start the program again.
    CloseHandle(first);
}

TEST_F(WinMainTest, TheProgramEndsWhenTheLastProcessEnds) {
    // The callback returns true for frames 1 and 2 and false for frame 3, so three frames run but
    // only two are presented.
    StartProcess([](int frame) { return frame < 3; });
    EXPECT_EQ(RunWinMain("-quiet"), 0);
    EXPECT_EQ(Frames(), 3);
    // A frame whose process manager has no process shows nothing more.
    EXPECT_EQ(Fake().presents, 2);
    EXPECT_EQ(CallsStartingWith("ResourcesEmptyArena").size(), 1u);
    EXPECT_EQ(engineInstance->engineStatus, EngineStateNone);
    EXPECT_FALSE(IsWindow(App_GetWindow()));
}

TEST_F(WinMainTest, ClosingTheWindowEndsTheProgramWithTheQuitCode) {
    StartProcess([](int frame) {
        // The message is posted, not sent, so it waits in the queue until this frame's callback
        // has returned. The callback keeps returning true, so only the close can end the run,
        // before a frame 3.
        if (frame == 2) PostMessageA(App_GetWindow(), WM_CLOSE, 0, 0);
        return true;
    });
    EXPECT_EQ(RunWinMain("-quiet"), 0);
    EXPECT_EQ(Frames(), 2);
    EXPECT_EQ(CallsStartingWith("ResourcesEmptyArena").size(), 1u);
    EXPECT_EQ(engineInstance->engineStatus, EngineStateNone);
}

TEST_F(WinMainTest, AnInactiveWindowRunsNoFrameAndWaitsForMessages) {
    std::vector<int> waitsAtFrame;
    int waits = 0;
    // The double stands in for the blocking wait. On the third wait it posts the activation,
    // without which the loop would never run another frame.
    Double().waitMessage = [&] {
        if (++waits == 3) PostMessageA(App_GetWindow(), WM_ACTIVATE, WA_ACTIVE, 0);
    };
    StartProcess([&](int frame) {
        waitsAtFrame.push_back(waits);
        if (frame == 2) SendMessageA(App_GetWindow(), WM_ACTIVATE, WA_INACTIVE, 0);
        return frame < 4;
    });
    RunWinMain("-quiet");
    // Frames 1 and 2 see no waits. Frame 2 deactivates the window, three waits pass without a
    // frame, and frames 3 and 4 then both see a count of 3.
    EXPECT_EQ(waitsAtFrame, (std::vector<int>{0, 0, 3, 3}));
}

TEST_F(WinMainTest, MouseButtonsFollowTheWindowMessages) {
    std::vector<u32> seen;
    StartProcess([&](int frame) {
        HWND w = App_GetWindow();
        const UINT messages[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP};
        if (frame <= 4) SendMessageA(w, messages[frame - 1], 0, 0);
        // Packs both buttons into one number, left in the tens and right in the units: left down
        // gives 10, right down 11, left up 1 and right up 0.
        seen.push_back(App_GetMouseButton(0) * 10 + App_GetMouseButton(1));
        return frame < 4;
    });
    RunWinMain("-quiet");
    EXPECT_EQ(seen, (std::vector<u32>{10, 11, 1, 0}));
}

TEST_F(WinMainTest, AFailingEngineStepUndoesTheStepsBefore) {
    struct Case {
        const char* name;
        // A value of -1 means that no device request fails; the scripted dialog ends that start
        // instead.
        i32 failingRequest;
        const char* script;
    } cases[] = {
        {"device does not open", DeviceRequestOpen, nullptr},
        {"device does not start", DeviceRequestStart, nullptr},
        {"dialog left with Exit", -1, "dialog 104\nclick 1002\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDoubles();
        ResetFake();
        if (c.failingRequest >= 0) Fake().failing.push_back(c.failingRequest);
        if (c.script) Script(c.script);
        StartProcess([](int) { return false; });
        // The scripted case runs without -quiet so that the dialog appears. An abandoned start
        // still returns 0, so the checks below look for the undone state instead.
        EXPECT_EQ(RunWinMain(c.script ? "" : "-quiet"), 0);
        EXPECT_TRUE(CallsStartingWith("Game_CreateStartupProcess").empty());
        EXPECT_EQ(engineInstance->engineStatus, EngineStateNone);
        EXPECT_EQ(EngineGetOpenCount(), 0);
        EXPECT_FALSE(IsWindow(App_GetWindow()));
        // The variable belongs to the process and would otherwise reach the next case or test.
        unsetenv("ORX_DIALOG");
    }
}

TEST_F(WinMainTest, PluginsAttachInOrderUntilOneFailsAndTheEngineStartsAnyway) {
    // The third attach reports 0, meaning failure. It is still recorded as a call, but no later
    // plugin is tried and the flags file is not read, while the game's start-up process is created
    // all the same.
    Double().attach = [](const char* name) { return std::string(name) == "SkinPluginAttach" ? 0 : 1; };
    StartProcess([](int) { return false; });
    RunWinMain("-quiet");
    std::vector<std::string> attached;
    for (const std::string& c : Double().calls)
        if (c.find("Attach") != std::string::npos) attached.push_back(c);
    EXPECT_EQ(attached, (std::vector<std::string>{"WorldLibraryAttach", "RandomPluginAttach", "SkinPluginAttach"}));
    EXPECT_TRUE(CallsStartingWith("EngineFlags_Read").empty());
    EXPECT_EQ(CallsStartingWith("Game_CreateStartupProcess").size(), 1u);
}

TEST_F(WinMainTest, AllPluginsAttachedReadTheFlagsFile) {
    std::filesystem::create_directories("Streams");
    // The leading plus turns the named flag on. The file must exist before the run, since it is
    // read during start-up.
    WriteFile("Streams/Flags.cfg", "+VEZUVO_FLAGS_HDRBLOOM\n");
    u32 bloom = 0;
    StartProcess([&](int) {
        bloom = EngineFlags_Test(ENGINEFLAG_HDRBLOOM);
        return false;
    });
    RunWinMain("-quiet");
    EXPECT_EQ(CallsStartingWith("AnisotPluginAttach").size(), 1u);
    EXPECT_EQ(bloom, 1u);
}

}  // namespace

namespace {

TEST(AppQuitDeathTest, EndsTheProgramWithExitCodeZero) {
    // The threadsafe style starts the test program afresh for the child, which avoids forking a
    // process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(App_Quit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
