/*
 * Brings the engine up around an off-screen window for each test, frames single draws of the main
 * camera, and takes it all down again. SetUp opens the renderer first, then moves the process into
 * the built game folder so that the modules started after it find their data by relative path. A
 * test then calls BeginFrame, draws, and calls EndFrame for the pixels, which MatchesGoldenImage
 * can compare. The working folder and the app globals are shared by the whole process, so TearDown
 * puts them back.
 */
#include "hud_fixture.h"

#include <filesystem>

#include "app/appstate.h"
#include "engine/assets/lwobject.h"
#include "engine/assets/mesh.h"
#include "engine/core/config.h"
#include "engine/core/datacache.h"
#include "engine/core/engineflags.h"
#include "engine/core/filesys.h"
#include "engine/core/text.h"
#include "engine/draw/camera.h"
#include "engine/draw/font.h"
#include "engine/draw/image.h"
#include "engine/draw/light.h"
#include "engine/draw/particle.h"
#include "engine/draw/sprite3d.h"
#include "engine/objects/framenode.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/scene.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "renderlib/driver/d3d8/d3d8texdic.h"
#include "renderlib/driver/d3d8/golden.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/imageformat.h"
#include "renderlib/tool/2d/toolkit2d.h"
#include "renderlib/tool/bmp/bmp.h"
#include "renderlib/tool/png/png.h"
#include "renderlib/world/world.h"

void HudDrawTest::SetUp() {
    DriverTest::SetUp();
    window = MakeWindow(Width, Height);
    AppGlobals& app = App_Globals();
    app.record.window = window;
    app.screenWidth = Width;
    app.screenHeight = Height;
    EngineFlags_Set(ENGINEFLAG_VIEWPORTEFFECTS, 0);
    // A failed ASSERT returns from this function only, so a derived SetUp has to check
    // HasFatalFailure before it goes on.
    ASSERT_EQ(EngineInit(nullptr, 0, 0x300000), 1);
    ASSERT_EQ(WorldLibraryAttach(), 1);
    // Plug-ins attach after EngineInit and before EngineOpen; a null hook skips the step.
    if (PluginAttach attach = EnginePlugins()) {
        ASSERT_EQ(attach(), 1);
    }
    const EngineOpenParams params{window};
    ASSERT_EQ(EngineOpen(&params), 1);
    ASSERT_EQ(EngineStart(), 1);
    D3D8NativeTextureSetConversion(1);  // as the game reads texture dictionaries
    // Saved before the move, as both TearDown and the golden comparison go back to it.
    previousFolder = std::filesystem::current_path().string();
    std::filesystem::current_path(ORX_BINARY_DIR "/game");
    ImageRegisterFormat("bmp", BMPImageRead, BMPImageWrite);
    ImageRegisterFormat("png", PNGImageRead, PNGImageWrite);
    app.rootFrame = FrameCreate();
    Fs_Init();
    Cache_Init(6);
    Text_Init();
    ASSERT_EQ(Text_Load("language", 1), 1u);
    Scene_Init();
    FrameNode_Init();
    Mesh_Init();
    Image_Init(Width, Height);
    Light_Init();
    Camera_Init(Width, Height);
    Cfg_Init();
    AnimInstance_Init();
    LwoObject_Init();
    Sprite3d_Init();
    Particle_Init();
    Device2dSetMetric(0.0f, 0.0f, Width, Height);
    Font_Init(Width, Height);
    GameState_Clear();
    RaceSetup_Reset();
    context.textFonts[0] = Font_Load("PC_Font01", "PC");
    Game_SetContext(&context);
}

void HudDrawTest::TearDown() {
    // The context is a member of this fixture, so the game lets go of it before its font is
    // released.
    Game_SetContext(nullptr);
    Font_Release(context.textFonts[0]);
    Font_Shutdown();
    Particle_Reset();
    Sprite3d_Shutdown();
    AnimInstance_FreeAll();
    Light_Shutdown();
    Camera_Shutdown();
    Image_Shutdown();
    Scene_Shutdown();
    Mesh_Shutdown();
    FrameNode_Shutdown();
    Toolkit2dClose();
    Text_Shutdown();
    Fs_Shutdown();
    AppGlobals& app = App_Globals();
    FrameDestroyHierarchy(app.rootFrame);
    app.rootFrame = nullptr;
    app.record.window = nullptr;
    // Empty when SetUp stopped before the folder changed, since GoogleTest runs TearDown even
    // then.
    if (!previousFolder.empty()) std::filesystem::current_path(previousFolder);
    DriverTest::TearDown();
}

void HudDrawTest::BeginFrame(u32 argb) {
    Camera_BeginMain(1);
    ViewCamera* main = Camera_GetMainCamera();
    // Unpacks the bytes from the top: 0xFF3C6E9B gives red 0x3C, green 0x6E, blue 0x9B and alpha
    // 0xFF.
    main->clearColour = {static_cast<u8>(argb >> 16), static_cast<u8>(argb >> 8), static_cast<u8>(argb),
                         static_cast<u8>(argb >> 24)};
    Camera_Clear(main, 1, 1);
}

std::vector<u32> HudDrawTest::EndFrame() {
    Camera_BeginMain(0);
    d3d8Driver.device->EndScene();
    // The scene was ended on the device directly, so the driver's own flag is cleared by hand to
    // agree.
    d3d8Driver.inScene = false;
    return BackBufferPixels();
}

::testing::AssertionResult HudDrawTest::MatchesGoldenImage(const std::string& name, const std::vector<u32>& pixels,
                                                           const std::string& folder) {
    // The comparison runs from the starting folder, then the game folder is restored for later
    // relative loads.
    const std::filesystem::path game = std::filesystem::current_path();
    std::filesystem::current_path(previousFolder);
    ::testing::AssertionResult result = MatchesGolden(name, pixels, Width, Height, folder);
    std::filesystem::current_path(game);
    return result;
}
