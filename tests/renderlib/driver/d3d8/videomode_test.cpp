/*
 * Checks the list of video modes the engine offers and the presentation parameters the driver
 * chooses when it starts. Each test first shapes the simulated adapter through its profile or
 * desktop format, then opens the engine to look at modes, or starts it and reads the driver's
 * present structure. The order matters: adapter settings come before Open, and the choice of mode
 * and of multisampling between Open and EngineStart.
 */
#include <vector>

#include "driverfixture.h"
#include "renderlib/driver/d3d8/d3d8device.h"

namespace {

using VideoModes = DriverTest;

// Needs an opened engine. A mode that cannot be read is reported with its index and keeps its
// default contents, so the list still has the full count.
std::vector<VideoMode> AllModes() {
    std::vector<VideoMode> modes(static_cast<size_t>(EngineGetNumVideoModes()));
    for (size_t i = 0; i < modes.size(); ++i)
        EXPECT_NE(EngineGetVideoModeInfo(&modes[i], static_cast<i32>(i)), nullptr) << i;
    return modes;
}

bool Same(const VideoMode& a, const VideoMode& b) {
    return a.width == b.width && a.height == b.height && a.depth == b.depth && a.flags == b.flags &&
           a.refRate == b.refRate && a.format == b.format;
}

TEST_F(VideoModes, WindowedModeThenOneFullScreenModePerSizeAndFormat) {
    Open();
    // The fields are width, height, depth, flags, refresh rate and format, with flags 1 for full
    // screen. The windowed entry comes first, then the 32-bit sizes, then the 16-bit ones.
    const std::vector<VideoMode> expected = {
        {1024, 768, 32, 0, 60, 0x600},  {640, 480, 32, 1, 75, 0x600},  {800, 600, 32, 1, 75, 0x600},
        {1024, 768, 32, 1, 75, 0x600},  {640, 480, 16, 1, 75, 0x200},  {800, 600, 16, 1, 75, 0x200},
        {1024, 768, 16, 1, 75, 0x200},
    };
    const std::vector<VideoMode> modes = AllModes();
    ASSERT_EQ(modes.size(), expected.size());
    for (size_t i = 0; i < modes.size(); ++i) EXPECT_TRUE(Same(modes[i], expected[i])) << "mode " << i;
    VideoMode info;
    // The count itself is the first index past the end, and it gives null.
    EXPECT_EQ(EngineGetVideoModeInfo(&info, static_cast<i32>(expected.size())), nullptr);
}

TEST_F(VideoModes, NoWindowedEntryWhenTheAdapterCannotRenderWindowed) {
    D3DRef_Profile().canRenderWindowed = false;
    Open();
    const std::vector<VideoMode> modes = AllModes();
    // The six full-screen modes remain and move up by one, so index 0 is now 640x480.
    ASSERT_EQ(modes.size(), 6u);
    EXPECT_EQ(modes[0].flags, 1);
    EXPECT_EQ(modes[0].width, 640);
    // The first full-screen mode is merged with its other refresh rate too.
    EXPECT_EQ(modes[0].refRate, 75);
    EXPECT_EQ(modes[1].width, 800);
}

TEST_F(VideoModes, DesktopFormatGivesTheWindowedDepth) {
    D3DRef_SetDesktopFormat(D3DFMT_R5G6B5);
    Open();
    VideoMode info;
    ASSERT_NE(EngineGetVideoModeInfo(&info, 0), nullptr);
    EXPECT_EQ(info.depth, 16);
    EXPECT_EQ(info.format, 0x200);
    EXPECT_EQ(info.flags, 0);
}

TEST_F(VideoModes, FullScreenModeStartsAFlippingDevice) {
    Open();
    // Index 1 is the first full-screen mode, because index 0 is the windowed one. Its size and 75
    // Hz rate must arrive in the parameters below.
    ASSERT_EQ(EngineSetVideoMode(1), 1);
    ASSERT_EQ(EngineStart(), 1);
    const D3DPRESENT_PARAMETERS& pp = d3d8Driver.present;
    EXPECT_FALSE(pp.Windowed);
    EXPECT_EQ(pp.BackBufferWidth, 640u);
    EXPECT_EQ(pp.BackBufferHeight, 480u);
    EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(pp.FullScreen_RefreshRateInHz, 75u);
    EXPECT_EQ(pp.FullScreen_PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_IMMEDIATE));
    EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_FLIP);
    EXPECT_EQ(pp.hDeviceWindow, window);
    EXPECT_TRUE(pp.EnableAutoDepthStencil);
}

TEST_F(VideoModes, WindowedDeviceCopiesInTheDesktopFormat) {
    Start();
    const D3DPRESENT_PARAMETERS& pp = d3d8Driver.present;
    EXPECT_TRUE(pp.Windowed);
    EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);
    // Direct3D takes the window's client size for a windowed back buffer dimension of 0.
    EXPECT_EQ(pp.BackBufferWidth, 0u) << "the client size";
    EXPECT_EQ(pp.BackBufferHeight, 0u);
    EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_COPY);
    EXPECT_EQ(pp.MultiSampleType, D3DMULTISAMPLE_NONE);
}

TEST_F(VideoModes, AWindowWithoutWidthStillGetsADevice) {
    // The fixture's window is replaced by one of width 0, and the list is cleared so that it no
    // longer holds the destroyed handle.
    DestroyWindow(window);
    windows.clear();
    window = MakeWindow(0, 50);
    Start();
    // A width of 0 would mean the client width, which is 0 as well, so the driver asks for 1. The
    // height stays 0 and follows the window.
    EXPECT_EQ(d3d8Driver.present.BackBufferWidth, 1u);
    EXPECT_EQ(d3d8Driver.present.BackBufferHeight, 0u);
    EXPECT_NE(d3d8Driver.device, nullptr);
}

// The desktop format sets the back buffer's depth, available is what the adapter offers, and the
// last two fields are the expected choice.
struct DepthCase {
    const char* name;
    D3DFORMAT desktop;
    std::vector<D3DFORMAT> available;
    D3DFORMAT chosen;
    bool stencil;
};

// With a 32-bit back buffer a 24-bit format with stencil beats plain 32 bits, which beats plain
// 24; 15 bits with stencil beats plain 16. With a 16-bit desktop D15S1 is chosen even though D24S8
// is offered.
TEST_F(VideoModes, DepthFormatByBackBufferDepth) {
    const DepthCase cases[] = {
        {"24 bits with stencil", D3DFMT_X8R8G8B8, {D3DFMT_D24S8, D3DFMT_D32, D3DFMT_D16}, D3DFMT_D24S8, true},
        {"24 bits with 4-bit stencil", D3DFMT_X8R8G8B8, {D3DFMT_D24X4S4, D3DFMT_D32}, D3DFMT_D24X4S4, true},
        {"32 bits", D3DFMT_X8R8G8B8, {D3DFMT_D32, D3DFMT_D24X8}, D3DFMT_D32, false},
        {"24 bits", D3DFMT_X8R8G8B8, {D3DFMT_D24X8, D3DFMT_D16}, D3DFMT_D24X8, false},
        {"no 24 bits: 15 with stencil", D3DFMT_X8R8G8B8, {D3DFMT_D15S1, D3DFMT_D16}, D3DFMT_D15S1, true},
        {"no 24 bits: 16", D3DFMT_X8R8G8B8, {D3DFMT_D16}, D3DFMT_D16, false},
        {"16-bit desktop", D3DFMT_R5G6B5, {D3DFMT_D24S8, D3DFMT_D15S1, D3DFMT_D16}, D3DFMT_D15S1, true},
    };
    for (const DepthCase& c : cases) {
        // The profile outlives a single case, so each one starts from the defaults before setting
        // its own formats.
        D3DRef_ResetProfile();
        D3DRef_Profile().depthFormats = c.available;
        D3DRef_SetDesktopFormat(c.desktop);
        Start();
        EXPECT_EQ(d3d8Driver.present.AutoDepthStencilFormat, c.chosen) << c.name;
        EXPECT_EQ(d3d8Driver.hasStencil, c.stencil) << c.name;
        EXPECT_NE(d3d8Driver.device, nullptr) << c.name;
        // The engine is taken down completely, in the reverse order of its start, so that the next
        // case chooses its depth format afresh.
        EngineStop();
        EngineClose();
        EngineTerm();
    }
}

TEST_F(VideoModes, MultisamplingIsLoweredToWhatTheDeviceAccepts) {
    Open();
    // Every request ends up as 1, and that includes 0, so the stored level is never below one
    // sample.
    for (i32 wanted : {0, 1, 4, 16}) {
        D3D8SetMultiSamplingLevels(wanted);
        EXPECT_EQ(d3d8Driver.multiSamplingLevels, 1) << wanted;
    }
    ASSERT_EQ(EngineStart(), 1);
    // One sample per pixel is expressed as no multisampling in the parameters.
    EXPECT_EQ(d3d8Driver.present.MultiSampleType, D3DMULTISAMPLE_NONE);
}

}  // namespace
