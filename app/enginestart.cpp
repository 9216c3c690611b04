/*
 * Brings the rendering core up in stages and, when opening, device choice or the start fails,
 * takes down what was already up. The core allocates through small adapters over the engine's
 * aligned heap, which narrow its sizes to the heap's 32 bits. Engine_Start sets the driver,
 * initialises, attaches the plug-ins, opens on the window, lets the user choose a device and
 * starts; Engine_Stop goes back through stop, close and term.
 */
#include "app/enginestart.h"

#include <cstdint>

#include "app/appframe.h"
#include "app/appstate.h"
#include "app/device.h"
#include "engine/core/engineflags.h"
#include "base/format.h"
#include "engine/core/memory.h"
#include "os/win32/msgbox.h"
#include "renderlib/driver/d3d8/d3d8device.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8texdic.h"
#include "renderlib/plugin/anisot/anisot.h"
#include "renderlib/plugin/collis/collis.h"
#include "renderlib/plugin/hanim/hanim.h"
#include "renderlib/plugin/matfx/matfx.h"
#include "renderlib/plugin/random/random.h"
#include "renderlib/plugin/skin2/skin.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/imageformat.h"
#include "renderlib/src/plcore/resource.h"
#include "renderlib/tool/bmp/bmp.h"
#include "renderlib/tool/png/png.h"
#include "renderlib/world/world.h"

namespace {

constexpr u32 kAlignment = 16;
constexpr u32 kArenaSize = 0x300000;

void* Allocate(std::size_t size) {
    // A size beyond 32 bits is refused with null; the bare cast would turn 0x100000010 into 16 and
    // hand back a far too small block.
    return size > UINT32_MAX ? nullptr : Mem_AllocAligned(static_cast<u32>(size), kAlignment);
}

void* Reallocate(void* block, std::size_t size) {
    return size > UINT32_MAX ? nullptr : Mem_ReallocAligned16(block, static_cast<u32>(size));
}

void* AllocateZeroed(std::size_t count, std::size_t size) {
    if (count > UINT32_MAX || size > UINT32_MAX) return nullptr;
    return Mem_CallocAligned16(static_cast<u32>(count), static_cast<u32>(size));
}

// The device refused the chosen mode; the program ends, and says why.
void ReportNoDisplay() {
    const AppGlobals& app = App_Globals();
    char text[160];
    Fmt_Print(text, sizeof(text), "The display device refused to start at %u x %u.",
              app.screenWidth, app.screenHeight);
    MessageBoxA(App_GetWindow(), text, app.name, MB_ICONERROR);
}

}  // namespace

// Filled by position: allocate, free, reallocate, allocate zeroed. The blocks come from the
// aligned heap, so the aligned free belongs with them.
MemoryFunctions App_GetMemoryFunctions() { return MemoryFunctions{Allocate, Mem_FreeAligned, Reallocate, AllocateZeroed}; }

u32 Engine_AttachPlugins() {
    if (!WorldLibraryAttach() || !RandomPluginAttach() || !SkinPluginAttach() || !HAnimPluginAttach() ||
        !CollisionPluginAttach() || !MatFXPluginAttach() || !AnisotPluginAttach())
        return 0;
    EngineFlags_Read();
    return 1;
}

u32 Engine_Start(HWND window) {
    EngineSetDriver(D3D8GetDevice, D3D8RasterPluginAttach);
    const MemoryFunctions memory = App_GetMemoryFunctions();
    if (!EngineInit(&memory, 0, 0)) return 0;
    ResourcesSetArenaSize(kArenaSize);
    Engine_AttachPlugins();
    EngineOpenParams params{window};
    if (!EngineOpen(&params)) {
        // Nothing was opened, so only the initialisation is undone; the failures further down must
        // close before they terminate.
        EngineTerm();
        return 0;
    }
    if (!Device_Select()) {
        EngineClose();
        EngineTerm();
        return 0;
    }
    // Placed after the device choice, so the flag is tested once the user has chosen, and before
    // the start.
    if (EngineFlags_Test(ENGINEFLAG_ANTIALIASING)) D3D8SetMultiSamplingLevels(D3D8GetMaxMultiSamplingLevels());
    if (!EngineStart()) {
        // The message box is owned by the main window, which still exists here; WinMain destroys
        // it after the 0 returned below.
        ReportNoDisplay();
        EngineClose();
        EngineTerm();
        return 0;
    }
    // Texture dictionaries may hold DXT blocks, which the device has no
    // textures for: their textures are decoded as they are read.
    D3D8NativeTextureSetConversion(1);
    ImageRegisterFormat("bmp", BMPImageRead, BMPImageWrite);
    ImageRegisterFormat("png", PNGImageRead, PNGImageWrite);
    return 1;
}

void Engine_Stop() {
    EngineStop();
    EngineClose();
    EngineTerm();
}
