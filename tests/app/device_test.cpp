/*
 * Tests the choice of output device, video mode, input device and advanced settings made before
 * the engine starts. Select opens the engine on the fake device, runs Device_Select and takes
 * everything down again, so one test can call it for many cases. Answers to the dialogs come from
 * a script that must be written before Select runs. The results are read from the fake's logs, the
 * application record and the global engine flags.
 */
#include "app/blankwindow.h"
#include "app/device.h"
#include "app/enginestart.h"
#include "app_fixture.h"
#include "engine/core/cmdline.h"
#include "renderlib/driver/d3d8/d3d8device.h"

namespace {

class DeviceTest : public AppTest {
protected:
    // Device selection between opening and starting the engine on the fake.
    u32 Select(const std::string& commandLine) {
        CmdLine_Set(commandLine.c_str());
        // An empty record keeps the full-screen choice of one case from showing up in the next.
        AppRecord* record = App_GetRecord();
        *record = AppRecord{};
        record->instance = Os_ModuleInstance(App_GetResources());
        // The input devices belong to the main window.
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "DeviceTestWindow";
        // Select runs several times in one process, so the class may be registered already; the
        // result is not looked at.
        RegisterClassA(&windowClass);
        record->window = CreateWindowA("DeviceTestWindow", "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                                       nullptr);
        // This differs from the 1024 x 768 and 800 x 600 modes, so those cases show that the
        // selection itself stored the new size.
        App_SetScreenSize(640, 480);
        // D3D8GetDevice is wrapped in the doubles and returns the fake's record while fakeDevice
        // is set.
        EngineSetDriver(D3D8GetDevice, nullptr);
        const MemoryFunctions memory = App_GetMemoryFunctions();
        EXPECT_TRUE(EngineInit(&memory, 0, 0));
        // The fake answers the open request without reading its arguments, so the fixture's own
        // address serves as the display pointer.
        EngineOpenParams params{this};
        EXPECT_TRUE(EngineOpen(&params));
        // The result is kept until the blank window, engine and main window are gone, so a failed
        // selection is cleaned up like a successful one.
        const u32 result = Device_Select();
        BlankWindow_Destroy();
        EngineClose();
        EngineTerm();
        DestroyWindow(record->window);
        return result;
    }

    // The last mode counts if several were used, and -1 means that none was requested. The number
    // is an index into the fake's modes, where 0 is the window.
    static i32 UsedMode() { return Fake().usedModes.empty() ? -1 : Fake().usedModes.back(); }
};

TEST_F(DeviceTest, CommandLineChoosesTheModeWithoutADialog) {
    // The fake numbers the modes 1 (1024 x 768 x 16), 2 (the same in 32 bits) and 3 (800 x 600 x
    // 32). A given size must pick the 32-bit one; no size means 800 x 600. A size that is not
    // listed falls back to the window, and -quiet without -fullscreen ignores the size.
    struct Case {
        const char* options;
        i32 mode;
        u32 width, height, fullScreen;
    } cases[] = {
        {"-fullscreen -Width 1024 -Height 768", 2, 1024, 768, 1},
        {"-fullscreen", 3, 800, 600, 1},
        {"-fullscreen -Width 1152 -Height 864", 0, 640, 480, 0},
        {"-quiet", 0, 640, 480, 0},
        {"-quiet -Width 1024 -Height 768", 0, 640, 480, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ResetFake({FullScreen(1024, 768, 16), FullScreen(1024, 768, 32), FullScreen(800, 600, 32)});
        Script("dialog 104\nclick 1002\n");  // a dialog would end the selection with 0
        EXPECT_EQ(Select(c.options), 1u);
        EXPECT_EQ(UsedMode(), c.mode);
        EXPECT_EQ(App_GetScreenWidth(), c.width);
        EXPECT_EQ(App_GetScreenHeight(), c.height);
        EXPECT_EQ(App_GetRecord()->fullScreen, c.fullScreen);
    }
}

TEST_F(DeviceTest, NoSubSystemOrARefusedModeEndsTheSelection) {
    ResetFake();
    Fake().subSystems = 0;
    EXPECT_EQ(Select("-quiet"), 0u);
    ResetFake();
    // A request listed as failing returns 0 before the fake acts on it, whatever the mode number.
    Fake().failing.push_back(DeviceRequestUseMode);
    EXPECT_EQ(Select("-quiet"), 0u);
}

// Full-screen modes after the windowed mode 0: listed without "all modes"
// only when 4:3, 640..1280 wide, 480..1024 high and 32 bits deep.
const std::vector<VideoMode> kModes = {
    FullScreen(1280, 960, 32),  FullScreen(1280, 1024, 32), FullScreen(800, 600, 16), FullScreen(800, 600, 32),
    FullScreen(1600, 1200, 32), FullScreen(640, 480, 32),   FullScreen(1024, 768, 32),
};
// The window is mode 0, so the fourth entry of kModes is mode 4.
constexpr i32 kDefaultMode = 4;  // 800 x 600 x 32

TEST_F(DeviceTest, ModeListShowsTheFilteredFullScreenModesThenTheWindowedOnes) {
    // The filter leaves modes 1, 4, 6 and 7, followed by the window: position 0 is mode 1 and
    // position 4 the window. With all modes shown, seven full-screen modes come first and the
    // window moves to position 7.
    struct Case {
        const char* choice;
        int allModes;
        i32 mode;  // the default mode when the choice is not listed
    } cases[] = {
        {"\"1280 x 960 - 32 bit (Fullscreen)\"", 0, 1},
        {"\"1280 x 1024 - 32 bit (Fullscreen)\"", 0, kDefaultMode},
        {"\"800 x 600 - 16 bit (Fullscreen)\"", 0, kDefaultMode},
        {"\"1600 x 1200 - 32 bit (Fullscreen)\"", 0, kDefaultMode},
        {"\"1280 x 1024 - 32 bit (Fullscreen)\"", 1, 2},
        {"\"800 x 600 - 16 bit (Fullscreen)\"", 1, 3},
        {"\"640 x 480 - (Window)\"", 0, 0},
        {"0", 0, 1},  // list positions: full-screen modes first
        {"4", 0, 0},
        {"7", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.choice) + (c.allModes ? " all" : ""));
        ResetFake(kModes);
        // The box is set before the choice is made, because changing it alters which mode a list
        // position stands for.
        Script("dialog 104\ncheck 1012 " + std::to_string(c.allModes) + "\nselect 1001 " + c.choice + "\nclick 1\n");
        EXPECT_EQ(Select(""), 1u);
        EXPECT_EQ(UsedMode(), c.mode);
    }
}

TEST_F(DeviceTest, HidingModesAgainKeepsAListPosition) {
    // In the full list position 2 is mode 3. Hiding modes leaves five entries, positions 0 to 4,
    // so position 2 becomes mode 6 and position 6 no longer exists.
    struct Case {
        int position;  // chosen while all modes show
        i32 mode;
    } cases[] = {
        {2, 6},             // position 2 of the shorter list: 640 x 480
        {6, kDefaultMode},  // beyond the shorter list: the default position
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        ResetFake(kModes);
        Script("dialog 104\ncheck 1012 1\nselect 1001 " + std::to_string(c.position) + "\ncheck 1012 0\nclick 1\n");
        EXPECT_EQ(Select(""), 1u);
        EXPECT_EQ(UsedMode(), c.mode);
    }
}

TEST_F(DeviceTest, ChoosingAnotherOutputDeviceSetsItsSubSystem) {
    ResetFake(kModes);
    Fake().subSystems = 2;
    Script("dialog 104\nselect 1000 1\nclick 1\n");
    EXPECT_EQ(Select(""), 1u);
    // Reading the front or back of an empty vector is undefined, so this check has to stop the
    // test first. Both ends must be 1, so the old adapter is set neither first nor last.
    ASSERT_FALSE(Fake().subSystemsSet.empty());
    EXPECT_EQ(Fake().subSystemsSet.front(), 1);
    EXPECT_EQ(Fake().subSystemsSet.back(), 1);
    EXPECT_EQ(UsedMode(), kDefaultMode);
}

TEST_F(DeviceTest, ExitEndsTheSelection) {
    ResetFake(kModes);
    Script("dialog 104\nclick 1002\n");
    EXPECT_EQ(Select(""), 0u);
    EXPECT_TRUE(Fake().usedModes.empty());
}

TEST_F(DeviceTest, InputDeviceChoiceDecidesWhetherPadsStayOpen) {
    struct Case {
        const char* name;
        bool pad;
        const char* clicks;
        u32 padsAfter;
    } cases[] = {
        {"no controller: keyboard", false, "", 0},
        {"no controller: its button is disabled", false, "click 1009\n", 0},
        {"controller chosen", true, "", 1},
        {"keyboard chosen over a controller", true, "click 1008\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Input is restarted for each case so that its own script decides which devices exist. The
        // limit must go back to 8, since choosing the keyboard leaves it at 0.
        Input_Shutdown();
        Input_SetPadLimit(8);
        const std::string input = (root_ / "input.txt").string();
        std::ofstream(input) << (c.pad ? "0 pad0 button1 0\n" : "0 keyboard A 0\n");
        setenv("ORX_INPUT", input.c_str(), 1);
        ResetFake(kModes);
        Script(std::string("dialog 104\n") + c.clicks + "click 1\n");
        EXPECT_EQ(Select(""), 1u);
        EXPECT_EQ(Input_GetDeviceCount(INPUT_PAD), c.padsAfter);
        EXPECT_EQ(Input_GetPadLimit() != 0, c.padsAfter != 0);
    }
}

TEST_F(DeviceTest, AdvancedSettingsSetTheFeatureFlags) {
    // Turning on lighting or reflections also turns on viewport effects, but turning lighting off
    // leaves them on. The dynamic content box only has an effect while
    // ENGINEFLAG_CHANGEDYNAMICCONTENT is set.
    struct Case {
        const char* name;
        u32 before;
        const char* answers;
        u32 after;
    } cases[] = {
        {"advanced lighting turns on viewport effects", ENGINEFLAG_DYNAMICCONTENT, "check 1022 1\n",
         ENGINEFLAG_DYNAMICCONTENT | ENGINEFLAG_HDRBLOOM | ENGINEFLAG_VIEWPORTEFFECTS},
        {"viewport effects stay on", ENGINEFLAG_HDRBLOOM | ENGINEFLAG_VIEWPORTEFFECTS, "check 1022 0\n",
         ENGINEFLAG_VIEWPORTEFFECTS},
        {"reflections turn on viewport effects", 0, "check 1024 1\n",
         ENGINEFLAG_FULLREFLECT | ENGINEFLAG_VIEWPORTEFFECTS},
        {"anti-aliasing and anisotropic filtering", 0, "check 1021 1\ncheck 1020 1\n",
         ENGINEFLAG_ANTIALIASING | ENGINEFLAG_ANISOTROPIC},
        {"dynamic content is locked", ENGINEFLAG_DYNAMICCONTENT, "check 1018 0\n", ENGINEFLAG_DYNAMICCONTENT},
        {"dynamic content may change", ENGINEFLAG_DYNAMICCONTENT | ENGINEFLAG_CHANGEDYNAMICCONTENT, "check 1018 0\n",
         ENGINEFLAG_CHANGEDYNAMICCONTENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags are global, so all are cleared before the case sets its own.
        EngineFlags_Set(0xFFFFFFFFu, 0);
        EngineFlags_Set(c.before, 1);
        ResetFake(kModes);
        Script(std::string("dialog 104\nclick 1017\ndialog 105\n") + c.answers + "click 1023\n");
        EXPECT_EQ(Select(""), 1u);
        // Each of the eight lowest bits is compared, so a flag that was set by mistake fails the
        // case as well as a missing one.
        for (u32 bit = 1; bit <= 128; bit <<= 1) EXPECT_EQ(EngineFlags_Test(bit), (c.after & bit) ? 1u : 0u) << bit;
    }
}

}  // namespace
