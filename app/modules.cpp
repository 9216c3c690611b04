#include "app/modules.h"

#include <ctime>

#include "adclient/admanager.h"
#include "app/appframe.h"
#include "app/appstate.h"
#include "engine/core/engineflags.h"
#include "app/process.h"
#include "base/crand.h"
#include "engine/assets/lwobject.h"
#include "engine/assets/mesh.h"
#include "engine/assets/skinweights.h"
#include "engine/core/config.h"
#include "engine/core/datacache.h"
#include "engine/core/filesys.h"
#include "engine/core/memory.h"
#include "engine/core/text.h"
#include "engine/core/wad.h"
#include "engine/draw/camera.h"
#include "engine/draw/font.h"
#include "engine/draw/image.h"
#include "engine/draw/light.h"
#include "engine/draw/particle.h"
#include "engine/draw/sprite3d.h"
#include "engine/objects/framenode.h"
#include "engine/platform/input.h"
#include "engine/platform/sound.h"
#include "engine/platform/soundbank.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/scene.h"
#include "os/win32/clock.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/plcore/freelist.h"
#include "renderlib/src/plcore/resource.h"
#include "renderlib/src/texture.h"
#include "renderlib/tool/2d/toolkit2d.h"

namespace {

constexpr u32 kCacheFolderBits = 6;
constexpr i32 kSeekSet = 0;
constexpr i32 kSeekEnd = 2;

char* g_versionText = nullptr;
BitmapFont* g_versionFont = nullptr;

// Reads "game.ver" whole; text mode may give fewer bytes than its length.
void ReadVersionFile() {
    Mem_FreeAligned(g_versionText);
    g_versionText = nullptr;
    const OsFileInterface* files = Fs_GetPlatformFileInterface();
    void* file = files ? files->open("game.ver", "r") : nullptr;
    if (!file) return;
    i64 length = -1;
    if (files->seek(file, 0, kSeekEnd) == 0) length = files->tell(file);
    files->seek(file, 0, kSeekSet);
    if (length >= 0 && length < INT32_MAX) {
        g_versionText = static_cast<char*>(Mem_AllocAligned(static_cast<u32>(length) + 1, 16));
        if (g_versionText) {
            const std::size_t got = files->read(g_versionText, 1, static_cast<std::size_t>(length), file);
            g_versionText[got] = '\0';
        }
    }
    files->close(file);
    g_versionFont = Font_Load(nullptr, nullptr);
}

}  // namespace

void App_StartupModules() {
    AppGlobals& app = App_Globals();
    // The documented rule draws into a square power of two when viewport
    // effects are on; here the picture drawn into has the screen's size with
    // them too, because the device renders into a texture of any size, and
    // the square shown scaled to the screen would soften every frame and
    // cost time for nothing.
    const u32 width = app.screenWidth, height = app.screenHeight;
    app.rootFrame = FrameCreate();
    // Under the virtual clock of a scripted run the seed is fixed as well, so
    // that the same script draws the same numbers every time.
    Crt_Srand(Os_ClockIsVirtual() ? 0u : static_cast<u32>(std::time(nullptr)));

    Input_Init();
    Fs_Init();
    // A full-screen start shows the start-up movies first.
    if (App_GetRecord()->fullScreen && App_Game().playStartupMovies) App_Game().playStartupMovies();
    Cache_Init(kCacheFolderBits);
    Text_Init();
    Wad_Init();
    Scene_Init();
    FrameNode_Init();
    Mesh_Init();
    Image_Init(width, height);
    Light_Init();
    Camera_Init(width, height);
    Process_Init();
    Cfg_Init();
    AnimInstance_Init();
    LwoObject_Init();
    SkinWeights_Init();
    Sprite3d_Init();
    Particle_Init();
    SoundBank_Init();

    Device2dSetMetric(0.0f, 0.0f, static_cast<f32>(width), static_cast<f32>(height));
    Font_Init(width, height);
    Sound_Init();

    TextureSetMipmapping(0);
    TextureSetAutoMipmapping(0);
    Camera_InitDeviceInfo();

    if (App_Game().createStartupProcess) App_Game().createStartupProcess();
    ReadVersionFile();
    if (EngineFlags_Test(ENGINEFLAG_DYNAMICCONTENT)) Ads_Startup();
}

void App_ShutdownModules() {
    AppGlobals& app = App_Globals();
    if (EngineFlags_Test(ENGINEFLAG_DYNAMICCONTENT)) Ads_Shutdown();
    Camera_Shutdown();
    Input_Shutdown();
    Image_Shutdown();
    Scene_Shutdown();
    Mesh_Shutdown();
    Light_Shutdown();
    Wad_Shutdown();
    Fs_Shutdown();
    Text_Shutdown();
    Sound_Shutdown();
    Font_Shutdown();
    FrameNode_Shutdown();
    Sprite3d_Shutdown();
    SoundBank_Shutdown();
    Toolkit2dClose();
    FrameDestroyHierarchy(app.rootFrame);
    app.rootFrame = nullptr;
    FreeListPurgeAll();
    ResourcesEmptyArena();
}
