// The filter graph playing small movies on the virtual clock, off-screen.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "os/dshow/dshow.h"
#include "os/dsound/dsound.h"
#include "os/win32/clock.h"
#include "os/win32/eventhook.h"
#include "os/win32/message.h"
#include "os/win32/timer.h"
#include "os/win32/window.h"
#include "support/offscreen_video.h"
#include "support/sample_movie.h"
#include "support/temp_folder.h"

namespace {

// One run's frames as the hook saw them. The three lists grow together, so index i means the same
// frame in each, while width and height hold the last frame's size only.
struct Shown {
    std::vector<i64> times;
    std::vector<u32> numbers;
    std::vector<std::vector<u32>> pictures;
    int width = 0, height = 0;
};

// The context is the Shown given to DShow_SetFrameHook. The pixels are read as width times height
// values with no gap between rows, and copied so that a test can compare them after playing has
// ended.
void Record(const DShowFrame& frame, void* context) {
    auto* shown = static_cast<Shown*>(context);
    shown->times.push_back(frame.timeNs);
    shown->numbers.push_back(frame.number);
    shown->pictures.emplace_back(frame.pixels, frame.pixels + static_cast<size_t>(frame.width) * frame.height);
    shown->width = frame.width;
    shown->height = frame.height;
}

class FilterGraphTest : public ::testing::Test, protected TempFolder {
protected:
    void SetUp() override {
        // A failed ASSERT here makes gtest skip the test's body but still run TearDown, which
        // therefore has to cope with a graph that was never made.
        ASSERT_TRUE(kOffscreenVideo);
        ASSERT_TRUE(EnterTempFolder("orx-dshow"));
        setenv("ORX_AUDIO", "null", 1);
        // With a fixed step the clock is virtual: Sleep moves it on by the time asked for, so
        // playing does not depend on the machine's speed.
        Os_ClockSetFixedStep(1.0 / 60.0);
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        DShow_SetFrameHook(Record, &shown_);
    }
    // The hook goes first, so that nothing is recorded while the graph is taken down. The
    // interfaces must be released before CoUninitialize, and the clock returns to what the
    // environment asks for.
    void TearDown() override {
        DShow_SetFrameHook(nullptr, nullptr);
        TearDownGraph();
        CoUninitialize();
        Os_ClockReadEnvironment();
        LeaveTempFolder();
    }

    // Gives back the references Render took, the graph's own last. Setting each pointer to null
    // lets it run twice: a test may call it between graphs, and TearDown calls it again.
    void TearDownGraph() {
        for (IUnknown** object : {reinterpret_cast<IUnknown**>(&events_), reinterpret_cast<IUnknown**>(&window_),
                                  reinterpret_cast<IUnknown**>(&control_), reinterpret_cast<IUnknown**>(&graph_)}) {
            if (*object) (*object)->Release();
            *object = nullptr;
        }
    }

    // Builds a graph, keeps its three other interfaces in the fixture and hands back RenderFile's
    // result unchecked, as some tests expect a failure. It overwrites the pointers without
    // releasing them, so TearDownGraph must come before a second call.
    HRESULT Render(const char* path) {
        void* object = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC, IID_IGraphBuilder, &object), S_OK);
        graph_ = static_cast<IGraphBuilder*>(object);
        EXPECT_EQ(graph_->QueryInterface(IID_IMediaControl, &object), S_OK);
        control_ = static_cast<IMediaControl*>(object);
        EXPECT_EQ(graph_->QueryInterface(IID_IVideoWindow, &object), S_OK);
        window_ = static_cast<IVideoWindow*>(object);
        EXPECT_EQ(graph_->QueryInterface(IID_IMediaEventEx, &object), S_OK);
        events_ = static_cast<IMediaEventEx*>(object);
        WCHAR wide[512];
        // The length of -1 converts the terminating zero too. The result is 0 on failure, for
        // instance when the path does not fit in 512 characters.
        EXPECT_GT(MultiByteToWideChar(CP_ACP, 0, path, -1, wide, 512), 0);
        return graph_->RenderFile(wide, nullptr);
    }

    // Polls for events as a player does, sleeping 100 ms between; the codes
    // that came, up to EC_COMPLETE, within a bounded number of polls.
    std::vector<LONG> PlayToEvent(int maxPolls = 100) {
        std::vector<LONG> codes;
        // 100 polls of 100 ms allow ten seconds on the clock. A movie that never completes gives a
        // list without EC_COMPLETE, and the caller's comparison fails instead of the test hanging.
        for (int i = 0; i < maxPolls; ++i) {
            LONG code;
            LONG_PTR p1, p2;
            // The timeout of 0 makes GetEvent return at once, so each poll empties the queue
            // before any time passes.
            while (events_->GetEvent(&code, &p1, &p2, 0) == S_OK) {
                codes.push_back(code);
                // Done before the early return below, so that EC_COMPLETE's parameters are freed
                // as well.
                EXPECT_EQ(events_->FreeEventParams(code, p1, p2), S_OK);
                if (code == EC_COMPLETE) return codes;
            }
            Sleep(100);
        }
        return codes;
    }

    Shown shown_;
    // Each holds one reference of its own, and is null until Render and after TearDownGraph.
    IGraphBuilder* graph_ = nullptr;
    IMediaControl* control_ = nullptr;
    IVideoWindow* window_ = nullptr;
    IMediaEventEx* events_ = nullptr;
};

// Mean difference per channel between two pictures of the same size.
double MeanDifference(const std::vector<u32>& a, const std::vector<u32>& b) {
    double sum = 0;
    // The shifts 0, 8 and 16 take the three low bytes; the top byte is left out. 0x102030 against
    // 0x122030 differs by 2 in one channel, which gives 2 / 3. The pictures must not be empty, and
    // b must be at least as long as a.
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift <= 16; shift += 8)
            sum += std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF));
    return sum / (3.0 * static_cast<double>(a.size()));
}

TEST_F(FilterGraphTest, PlaysEveryFrameAtItsTimeThenCompletesOnce) {
    ASSERT_TRUE(WriteSampleMovie("movie.mpg"));
    ASSERT_EQ(Render("movie.mpg"), S_OK);
    ASSERT_EQ(control_->Pause(), S_OK);
    // Paused: the first frame is shown and held.
    ASSERT_EQ(shown_.times.size(), 1u);
    // Capture starts before Run, so the mix holds the sound from the movie's first moment.
    DSound_CaptureMix(true);
    ASSERT_EQ(control_->Run(), S_OK);
    const u64 start = Os_ClockNanoseconds();
    EXPECT_EQ(PlayToEvent(), std::vector<LONG>{EC_COMPLETE});
    // The frame shown by Pause is already in the list, so the exact count also proves that Run
    // does not show it a second time.
    ASSERT_EQ(shown_.times.size(), static_cast<size_t>(kSampleMovieFrames));
    for (int i = 0; i < kSampleMovieFrames; ++i) {
        // Numbers count from 1 and times from 0, at 40 ms a frame: the fourth frame has number 4
        // and time 120,000,000 ns.
        EXPECT_EQ(shown_.numbers[i], static_cast<u32>(i + 1));
        EXPECT_EQ(shown_.times[i], i * 40000000ll) << "frame " << i;
    }
    // The end comes once the last frame's time (and the sound) has passed.
    EXPECT_GE(Os_ClockNanoseconds() - start, 400000000ull);
    LONG code;
    LONG_PTR p1, p2;
    // E_ABORT with no timeout means an empty queue: nothing follows EC_COMPLETE.
    EXPECT_EQ(events_->GetEvent(&code, &p1, &p2, 0), E_ABORT);

    // The tone was heard: the mix holds sound of the movie's length.
    std::vector<i16> mix(44100 * 2 * 2);
    // The buffer has room for two seconds of stereo at 44,100 Hz. Sizes go in and come out in
    // frames, two samples each, hence the halving here and the doubling below.
    const size_t frames = DSound_TakeCapturedMix(mix.data(), mix.size() / 2);
    DSound_CaptureMix(false);
    double energy = 0;
    for (size_t i = 0; i < frames * 2; ++i) energy += std::abs(static_cast<double>(mix[i]));
    // The added 1 keeps the divisor above zero: with nothing captured the result is 0, which fails
    // the test, and not a NaN.
    EXPECT_GT(energy / static_cast<double>(frames * 2 + 1), 1000.0);
}

TEST_F(FilterGraphTest, FramesAreThePicturesTheMovieWasDrawnFrom) {
    ASSERT_TRUE(WriteSampleMovie("movie.mpg"));
    ASSERT_EQ(Render("movie.mpg"), S_OK);
    ASSERT_EQ(control_->Run(), S_OK);
    EXPECT_EQ(PlayToEvent(), std::vector<LONG>{EC_COMPLETE});
    ASSERT_EQ(shown_.times.size(), static_cast<size_t>(kSampleMovieFrames));
    MovieDescription movie;
    std::string error;
    ASSERT_TRUE(MovieDesc_Parse(kSampleMovie, &movie, &error));
    // No window size is set in this test, so the frames come at the movie's own size, as
    // MeanDifference needs to compare them with the drawn pictures.
    ASSERT_EQ(shown_.width, 96);
    ASSERT_EQ(shown_.height, 64);
    // Each frame is close to its own picture and far from another: the box
    // has moved 9 pixels a frame.
    for (int frame : {0, 5, 9}) {
        std::vector<u32> drawn;
        MovieDesc_DrawFrame(movie, frame, &drawn);
        // MPEG coding is lossy, so the pictures are compared by their mean difference and not
        // pixel by pixel.
        EXPECT_LT(MeanDifference(shown_.pictures[frame], drawn), 4.0) << "frame " << frame;
    }
    std::vector<u32> other;
    MovieDesc_DrawFrame(movie, 9, &other);
    // The counter-check: the first frame against the tenth picture must score high, or the low
    // scores above would prove nothing.
    EXPECT_GT(MeanDifference(shown_.pictures[0], other), 8.0);
}

// The frame against golden/os/dshow/<name>.png, each channel within a few
// steps (colour conversion may round differently on another processor).
// ORX_UPDATE_GOLDEN=1 writes the file instead.
::testing::AssertionResult MatchesGolden(const std::string& name, const std::vector<u32>& pixels, int width,
                                         int height) {
    // The test runs in a temporary folder: the golden is found from the source.
    const std::string path = std::string(ORX_SOURCE_DIR) + "/tests/golden/os/dshow/" + name + ".png";
    std::vector<u8> rgb;
    // Drops the top byte and puts red first: 0x102030 becomes the bytes 16, 32, 48.
    for (u32 p : pixels) rgb.insert(rgb.end(), {static_cast<u8>(p >> 16), static_cast<u8>(p >> 8), static_cast<u8>(p)});
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const char* update = std::getenv("ORX_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        image.width = static_cast<png_uint_32>(width);
        image.height = static_cast<png_uint_32>(height);
        image.format = PNG_FORMAT_RGB;
        if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "cannot write " << path;
    }
    if (!png_image_begin_read_from_file(&image, path.c_str())) return testing::AssertionFailure() << "no " << path;
    // The format must be set before PNG_IMAGE_SIZE, which depends on it: three bytes a pixel make
    // 73,728 for 192 x 128.
    image.format = PNG_FORMAT_RGB;
    std::vector<u8> golden(PNG_IMAGE_SIZE(image));
    // Equal sizes also keep the loop below inside both arrays.
    if (!png_image_finish_read(&image, nullptr, golden.data(), 0, nullptr) || golden.size() != rgb.size())
        return testing::AssertionFailure() << path << " is not a " << width << "x" << height << " picture";
    for (size_t i = 0; i < rgb.size(); ++i)
        if (std::abs(golden[i] - rgb[i]) > 6)
            return testing::AssertionFailure() << "pixel " << i / 3 << " differs from " << path;
    return testing::AssertionSuccess();
}

// The sixth of ten frames, scaled to twice the movie's size: the box has
// gone 5/9 of its way from x = 8 to 88, so its 32 x 32 square stands at
// x = 89 to 121, y = 48 to 80, on the sky's gradient from dark to light blue.
TEST_F(FilterGraphTest, TheFrameHalfWayMatchesItsGolden) {
    ASSERT_TRUE(WriteSampleMovie("movie.mpg"));
    ASSERT_EQ(Render("movie.mpg"), S_OK);
    ASSERT_EQ(window_->put_Width(192), S_OK);
    ASSERT_EQ(window_->put_Height(128), S_OK);
    ASSERT_EQ(control_->Run(), S_OK);
    EXPECT_EQ(PlayToEvent(), std::vector<LONG>{EC_COMPLETE});
    ASSERT_EQ(shown_.pictures.size(), static_cast<size_t>(kSampleMovieFrames));
    // The list counts from 0, so index 5 is the sixth frame.
    EXPECT_TRUE(MatchesGolden("sample-frame-6", shown_.pictures[5], 192, 128));
}

TEST_F(FilterGraphTest, FramesAreScaledToTheVideoWindow) {
    ASSERT_TRUE(WriteSampleMovie("movie.mpg"));
    ASSERT_EQ(Render("movie.mpg"), S_OK);
    ASSERT_EQ(window_->put_Width(192), S_OK);
    ASSERT_EQ(window_->put_Height(32), S_OK);
    // A refused width leaves the earlier one in place, as the check for 192 below shows.
    EXPECT_EQ(window_->put_Width(0), E_INVALIDARG);
    ASSERT_EQ(control_->Pause(), S_OK);
    ASSERT_EQ(shown_.pictures.size(), 1u);
    EXPECT_EQ(shown_.width, 192);
    EXPECT_EQ(shown_.height, 32);
    // The sky's top colour stays at the top, the bottom's at the bottom.
    const u32 top = shown_.pictures[0][96], bottom = shown_.pictures[0][31 * 192 + 96];
    // The low byte is blue. The two pixels are column 96 of the first row and of the last, row 31.
    EXPECT_LT(top & 0xFF, bottom & 0xFF);
}

TEST_F(FilterGraphTest, KeysGoToTheMessageDrainWhileRunning) {
    ASSERT_TRUE(WriteSampleMovie("movie.mpg"));
    ASSERT_EQ(Render("movie.mpg"), S_OK);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "DrainTest";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND game = CreateWindowA("DrainTest", "Game", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    HWND drain = CreateWindowA("DrainTest", "Drain", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(window_->put_MessageDrain(reinterpret_cast<OAHWND>(drain)), S_OK);
    SDL_Event key{};
    key.type = key.key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_SPACE;
    // Empties the window's queue and counts only the space key going down. Since everything read
    // is removed, the counts after the second key do not include the first.
    auto keysAt = [&](HWND hwnd) {
        std::vector<UINT> seen;
        MSG msg;
        while (PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE))
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_SPACE) seen.push_back(msg.message);
        return seen.size();
    };
    ASSERT_EQ(control_->Run(), S_OK);
    Os_InjectEvent(game, key);
    EXPECT_EQ(keysAt(drain), 1u);
    EXPECT_EQ(keysAt(game), 0u);
    // Stopped, keys are the program's again.
    ASSERT_EQ(control_->Stop(), S_OK);
    Os_InjectEvent(game, key);
    EXPECT_EQ(keysAt(game), 1u);
    EXPECT_EQ(keysAt(drain), 0u);
    // The windows go first, because a class cannot be unregistered while a window of it exists.
    DestroyWindow(drain);
    DestroyWindow(game);
    UnregisterClassA("DrainTest", nullptr);
}

TEST_F(FilterGraphTest, FilesThatAreNoMovieFailToRender) {
    ASSERT_TRUE(WriteSampleMovie("movie.mpg"));
    std::ifstream in("movie.mpg", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string garbage(4096, '\0');
    // Noise that is the same on every run: i = 1 gives 7919 >> 3 = 989, whose low byte is 221.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919u) >> 3);
    struct Case {
        const char* name;
        const char* path;
        bool write;
        std::string bytes;
        HRESULT expected;
    };
    const Case cases[] = {
        {"missing", "nothing.mpg", false, "", VFW_E_NOT_FOUND},
        {"a folder", ".", false, "", VFW_E_NOT_FOUND},
        {"empty", "empty.mpg", true, "", VFW_E_INVALID_FILE_FORMAT},
        {"text", "text.mpg", true, "This is no movie at all.\n", VFW_E_INVALID_FILE_FORMAT},
        {"noise", "noise.mpg", true, garbage, VFW_E_INVALID_FILE_FORMAT},
        {"a movie's tail", "tail.mpg", true, bytes.substr(bytes.size() - 600), VFW_E_INVALID_FILE_FORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Render opens it.
        if (c.write) std::ofstream(c.path, std::ios::binary) << c.bytes;
        const HRESULT result = Render(c.path);
        // For a file of the wrong format either of two codes will do; a missing file must give
        // exactly VFW_E_NOT_FOUND.
        EXPECT_TRUE(result == c.expected || (c.expected == VFW_E_INVALID_FILE_FORMAT && result == VFW_E_CANNOT_RENDER))
            << std::hex << result;
        // After a failed render there is nothing to run and no video window to take a drain.
        EXPECT_EQ(control_->Run(), VFW_E_WRONG_STATE);
        EXPECT_EQ(window_->put_MessageDrain(0), E_NOINTERFACE);
        TearDownGraph();
    }
}

TEST_F(FilterGraphTest, ATruncatedMovieShowsWhatItHoldsAndEnds) {
    ASSERT_TRUE(WriteSampleMovie("movie.mpg"));
    std::ifstream in("movie.mpg", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Cut at the sixth picture's start code: five pictures are left whole.
    const std::string pictureStart("\0\0\1\0", 4);
    size_t cut = 0;
    // Each search starts one byte past the last find, so six rounds end on the sixth code. The
    // test for npos stops the loop early, as npos + 1 is 0 and would begin again at the file's
    // start.
    for (int i = 0; i < 6 && cut != std::string::npos; ++i) cut = bytes.find(pictureStart, cut + 1);
    ASSERT_NE(cut, std::string::npos);
    std::ofstream("cut.mpg", std::ios::binary) << bytes.substr(0, cut);
    ASSERT_EQ(Render("cut.mpg"), S_OK);
    ASSERT_EQ(control_->Run(), S_OK);
    EXPECT_EQ(PlayToEvent(), std::vector<LONG>{EC_COMPLETE});
    // Five whole pictures stand before the cut; a run that shows only the first four passes too.
    EXPECT_GE(shown_.times.size(), 4u);
    EXPECT_LE(shown_.times.size(), 5u);
}

}  // namespace
