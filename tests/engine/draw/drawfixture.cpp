/*
 * Brings up the render engine and the drawing modules for each test and takes them down again
 * afterwards. SetUp opens the device on a test window, moves to the game folder and starts the
 * modules; TearDown stops them and goes back. Between the two, a test brackets its drawing with
 * BeginFrame and EndFrame, or ends with EndShownFrame after a restart with viewport effects, and
 * gets the pixels back. The current folder is shared state: assets are found from the game folder,
 * golden images from the folder saved in previousFolder.
 */
#include "engine/draw/drawfixture.h"

#include <stdlib.h>

#include <filesystem>

#include "engine/core/engineflags.h"
#include "engine/core/filesys.h"
#include "engine/draw/app_fake.h"
#include "engine/draw/camera.h"
#include "engine/draw/font.h"
#include "engine/draw/image.h"
#include "engine/draw/light.h"
#include "engine/draw/particle.h"
#include "engine/draw/sprite3d.h"
#include "engine/objects/framenode.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8texdic.h"
#include "renderlib/driver/d3d8/golden.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/imageformat.h"
#include "renderlib/tool/2d/toolkit2d.h"
#include "renderlib/tool/bmp/bmp.h"
#include "renderlib/tool/png/png.h"
#include "renderlib/world/world.h"
#include "support/game_folder.h"

void DrawTest::SetUp() {
    DriverTest::SetUp();
    window = MakeWindow(Width, Height);
    g_fakeWindow = window;
    g_fakeScreenWidth = Width;
    g_fakeScreenHeight = Height;
    EngineFlags_Set(ENGINEFLAG_VIEWPORTEFFECTS, 0);
    ASSERT_EQ(EngineInit(nullptr, 0, 0x300000), 1);
    AttachPlugins();
    // A failed ASSERT inside AttachPlugins returns only from that function, so SetUp has to look
    // for the failure itself before it opens the engine.
    if (HasFatalFailure()) return;
    const EngineOpenParams params{window};
    ASSERT_EQ(EngineOpen(&params), 1);
    ASSERT_EQ(EngineStart(), 1);
    D3D8NativeTextureSetConversion(1);  // as the game reads texture dictionaries
    // Saved before the folder changes, since TearDown and the golden image helpers need the way
    // back.
    previousFolder = std::filesystem::current_path().string();
    std::filesystem::current_path(ORX_BINARY_DIR "/game");
    ImageRegisterFormat("bmp", BMPImageRead, BMPImageWrite);
    ImageRegisterFormat("png", PNGImageRead, PNGImageWrite);
    Fs_Init();
    FrameNode_Init();
    g_fakeRootFrame = FrameCreate();
    Image_Init(Width, Height);
    Light_Init();
    Camera_Init(Width, Height);
    Sprite3d_Init();
    Particle_Init();
    Device2dSetMetric(0.0f, 0.0f, Width, Height);
    Font_Init(Width, Height);
}

void DrawTest::AttachPlugins() { ASSERT_EQ(WorldLibraryAttach(), 1); }

void DrawTest::TearDown() {
    // Fonts go before cameras, the reverse of their start. The root frame is destroyed only after
    // the modules that work with frames have shut down.
    Font_Shutdown();
    Particle_Reset();
    Sprite3d_Shutdown();
    Light_Shutdown();
    Camera_Shutdown();
    Image_Shutdown();
    FrameNode_Shutdown();
    Toolkit2dClose();
    FrameDestroyHierarchy(g_fakeRootFrame);
    g_fakeRootFrame = nullptr;
    Fs_Shutdown();
    // GoogleTest runs TearDown even after a fatal failure in SetUp; the name is still empty if
    // SetUp stopped before saving it.
    if (!previousFolder.empty()) std::filesystem::current_path(previousFolder);
    DriverTest::TearDown();
}

std::filesystem::path DrawTest::EnterOwnFolder(const char* prefix, std::initializer_list<const char*> parts) {
    namespace fs = std::filesystem;
    const fs::path game = fs::current_path();
    // mkdtemp writes the chosen name over the six X characters, so it needs a writable string,
    // which afterwards holds the folder's real path.
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "no folder " << pattern;
        return {};
    }
    ownFolder = pattern;
    for (const char* part : parts) {
        CopyGameFolder(game / part, ownFolder / part);
    }
    fs::current_path(ownFolder);
    return ownFolder;
}

void DrawTest::LeaveOwnFolder() {
    // Does nothing when no folder was entered, or when it has already been left.
    if (ownFolder.empty()) return;
    // Steps out of the folder before deleting it.
    std::filesystem::current_path(ORX_BINARY_DIR "/game");
    std::filesystem::remove_all(ownFolder);
    ownFolder.clear();
}

void DrawTest::RestartWithViewportEffects(u32 screenWidth, u32 screenHeight, u32 target) {
    Font_Shutdown();
    Camera_Shutdown();
    g_fakeScreenWidth = screenWidth;
    g_fakeScreenHeight = screenHeight;
    EngineFlags_Set(ENGINEFLAG_VIEWPORTEFFECTS, 1);
    // The modules are given the size of the square target, not the screen's; the screen's size
    // reaches them through the fake host.
    Camera_Init(target, target);
    EngineFlags_Set(ENGINEFLAG_VIEWPORTEFFECTS, 0);
    Image_Init(target, target);
    Font_Init(target, target);
    // As the game draws: positions on the toolkit's 640 x 480 frame as they
    // are.
    Device2dSetMetric(0.0f, 0.0f, 640.0f, 480.0f);
    Font_SetScreenScaling(0);
    // The first frame shown sets up the device's presentation, which resets
    // the device and with it the texture: the test's frames come after it.
    Camera_ShowMain();
}

std::vector<u32> DrawTest::EndShownFrame() {
    // Closes the main camera's update, so that the picture is complete when it is shown.
    Camera_BeginMain(0);
    Camera_ShowMain();
    return BackBufferPixels();
}

void DrawTest::BeginFrame() {
    Camera_BeginMain(1);
    // Clearing needs the update that the line above has opened.
    Camera_Clear(Camera_GetMainCamera(), 1, 1);
}

std::vector<u32> DrawTest::EndFrame() {
    Camera_BeginMain(0);
    // Ends the scene on the device directly, without showing the frame, and then clears the
    // driver's own flag so that its record agrees with the device.
    d3d8Driver.device->EndScene();
    d3d8Driver.inScene = false;
    return BackBufferPixels();
}

::testing::AssertionResult DrawTest::MatchesGoldenImage(const std::string& name, const std::vector<u32>& pixels) {
    const std::filesystem::path game = std::filesystem::current_path();
    // The golden image is looked up relative to the folder the tests were started from. The folder
    // current at the call, which may be a test's own, is put back afterwards.
    std::filesystem::current_path(previousFolder);
    ::testing::AssertionResult result = MatchesGolden(name, pixels, Width, Height, "engine/draw");
    std::filesystem::current_path(game);
    return result;
}

std::vector<u32> DrawTest::GoldenImagePixels(const std::string& name) {
    const std::filesystem::path game = std::filesystem::current_path();
    std::filesystem::current_path(previousFolder);
    std::vector<u32> pixels = GoldenPixels(name, Width, Height, "engine/draw");
    std::filesystem::current_path(game);
    return pixels;
}
