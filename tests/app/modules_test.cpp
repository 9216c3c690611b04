/*
 * Checks the order in which App_StartupModules and App_ShutdownModules call the other modules, and
 * the screen size they hand on. Most tests keep forwarding off and compare the recorded calls as
 * text, arguments included. The two version file tests run the real modules instead, because they
 * need a working file system, and so must shut down what they started.
 */
#include "app/appstate.h"
#include "app/modules.h"
#include "app_fixture.h"

namespace {

class ModulesTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Double().forward = false;
        App_SetScreenSize(640, 480);
    }
};

// The whole record is compared, so a call added, dropped or moved in the startup code must be
// changed here as well. The sizes are the 640 x 480 set in SetUp.
const std::vector<std::string> kStartup = {
    "FrameCreate", "Input_Init", "Fs_Init", "Cache_Init 6", "Text_Init", "Wad_Init", "Scene_Init", "FrameNode_Init",
    "Mesh_Init", "Image_Init 640 480", "Light_Init", "Camera_Init 640 480", "Process_Init", "Cfg_Init",
    "AnimInstance_Init", "LwoObject_Init", "SkinWeights_Init", "Sprite3d_Init", "Particle_Init", "SoundBank_Init",
    "Device2dSetMetric 0 0 640 480", "Font_Init 640 480", "Sound_Init", "TextureSetMipmapping 0",
    "TextureSetAutoMipmapping 0", "Camera_InitDeviceInfo", "Game_CreateStartupProcess",
    "Fs_GetPlatformFileInterface",
};

// This is not the startup list reversed: the camera goes first and the file system closes before
// text, sound and fonts do.
const std::vector<std::string> kShutdown = {
    "Camera_Shutdown", "Input_Shutdown", "Image_Shutdown", "Scene_Shutdown", "Mesh_Shutdown", "Light_Shutdown",
    "Wad_Shutdown", "Fs_Shutdown", "Text_Shutdown", "Sound_Shutdown", "Font_Shutdown", "FrameNode_Shutdown", "Sprite3d_Shutdown",
    "SoundBank_Shutdown", "Toolkit2dClose", "FrameDestroyHierarchy", "FreeListPurgeAll", "ResourcesEmptyArena",
};

TEST_F(ModulesTest, StartupAndShutdownListsRunInTheirOrder) {
    App_StartupModules();
    EXPECT_EQ(Double().calls, kStartup);
    // Both lists go into the same record, so the startup calls must be removed before shutdown is
    // compared.
    Double().calls.clear();
    App_ShutdownModules();
    EXPECT_EQ(Double().calls, kShutdown);
}

TEST_F(ModulesTest, DynamicContentStartsTheAdvertisingClientLastAndStopsItFirst) {
    EngineFlags_Set(ENGINEFLAG_DYNAMICCONTENT, 1);
    App_StartupModules();
    EXPECT_EQ(Double().calls.back(), "Ads_Startup");
    Double().calls.clear();
    App_ShutdownModules();
    EXPECT_EQ(Double().calls.front(), "Ads_Shutdown");
}

// The picture the viewport effects draw into is not squared to a power of
// two: shown scaled it would blur every screen.
TEST_F(ModulesTest, ViewportEffectsDrawAtTheScreensSize) {
    // None of these sizes is a power of two in both directions, so rounding would show: 640 would
    // become 1024. In 800 x 512 only the width could change. The last case has the effects off and
    // expects the same size as with them on.
    struct Case {
        u32 width, height, flags;
        const char* size;
    } cases[] = {
        {640, 480, ENGINEFLAG_VIEWPORTEFFECTS, "640 480"},
        {1024, 768, ENGINEFLAG_VIEWPORTEFFECTS, "1024 768"},
        {800, 512, ENGINEFLAG_VIEWPORTEFFECTS, "800 512"},
        {640, 480, 0, "640 480"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Double().calls.clear();
        // Clears every flag first, or the effects flag of the earlier cases would still be set in
        // the last one.
        EngineFlags_Set(0xFFFFFFFFu, 0);
        EngineFlags_Set(c.flags, 1);
        App_SetScreenSize(c.width, c.height);
        App_StartupModules();
        const std::string size = c.size;
        EXPECT_EQ(CallsStartingWith("Image_Init"), std::vector<std::string>{"Image_Init " + size});
        // The space after the name keeps Camera_InitDeviceInfo, which startup also calls, out of
        // the match.
        EXPECT_EQ(CallsStartingWith("Camera_Init "), std::vector<std::string>{"Camera_Init " + size});
        EXPECT_EQ(CallsStartingWith("Font_Init"), std::vector<std::string>{"Font_Init " + size});
        EXPECT_EQ(CallsStartingWith("Device2dSetMetric"), std::vector<std::string>{"Device2dSetMetric 0 0 " + size});
    }
}

TEST_F(ModulesTest, TheVersionFileMakesAFont) {
    WriteFile("game.ver", "1.0.42\n");
    Double().forward = true;  // the file system opens it
    // With forwarding on, this empty hook keeps startup from creating the real game's first
    // process.
    Double().startGame = [] {};
    EngineFlags_Set(0xFFFFFFFFu, 0);
    App_StartupModules();
    // Comparing the whole list also proves that the font is loaded exactly once.
    EXPECT_EQ(CallsStartingWith("Font_Load"), std::vector<std::string>{"Font_Load null null"});
    App_ShutdownModules();
}

TEST_F(ModulesTest, NoVersionFileNoFont) {
    Double().forward = true;
    Double().startGame = [] {};
    EngineFlags_Set(0xFFFFFFFFu, 0);
    App_StartupModules();
    EXPECT_TRUE(CallsStartingWith("Font_Load").empty());
    App_ShutdownModules();
}

}  // namespace
