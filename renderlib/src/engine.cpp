/*
 * Takes the engine instance through its life cycle, with each transition checking the state it
 * starts from. A static block serves before open and after close; between them an allocated block
 * holds the same fixed part plus the module globals. Core and driver plug-ins are registered at
 * init, which settles the block size that EngineOpen allocates, and their open functions run at
 * start. Device requests go through the current instance, so the order of switching instances and
 * sending requests matters.
 */
#include "renderlib/src/engine.h"

#include <cstring>

#include "renderlib/src/camera.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/image.h"
#include "renderlib/src/pipe/p2/immediate.h"
#include "renderlib/src/pipe/p2/pipeline.h"
#include "renderlib/src/plcore/color.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/matrix.h"
#include "renderlib/src/plcore/resource.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/src/plcore/vector.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/texture.h"

namespace {

// The instance before open and after close: the fixed part only.
EngineInstance staticInstance;

// Starts at the size of the fixed part and grows as modules ask for globals. A size of 0, as for
// module 1037, registers just the open and close functions.
PluginRegistry engineRegistry = PluginRegistryMake(static_cast<i32>(sizeof(EngineInstance)));

i32 engineOpenCount = 0;

DeviceGetFunction driverGetDevice = nullptr;
DriverPluginAttachFunction driverAttachPlugins = nullptr;

struct CoreModule {
    i32 id;
    i32 globalsSize;
    PluginObjectConstructor open;
    PluginObjectDestructor close;
};

template <typename T>
constexpr i32 GlobalsSize() {
    return static_cast<i32>(sizeof(T));
}

// Registered in this order: opened in it at start, closed in reverse at stop.
const CoreModule coreModules[] = {
    {ErrorModuleId, GlobalsSize<ErrorGlobals>(), ErrorModuleOpen, ErrorModuleClose},
    {1025, GlobalsSize<VectorGlobals>(), VectorModuleOpen, VectorModuleClose},
    {1037, 0, ColorModuleOpen, ColorModuleClose},
    {1026, GlobalsSize<MatrixGlobals>(), MatrixModuleOpen, MatrixModuleClose},
    {1027, GlobalsSize<FrameGlobals>(), FrameModuleOpen, FrameModuleClose},
    {1028, GlobalsSize<StreamGlobals>(), StreamModuleOpen, StreamModuleClose},
    {1029, GlobalsSize<CameraGlobals>(), CameraModuleOpen, CameraModuleClose},
    {1030, GlobalsSize<ImageGlobals>(), ImageModuleOpen, ImageModuleClose},
    {1031, GlobalsSize<RasterGlobals>(), RasterModuleOpen, RasterModuleClose},
    {1032, GlobalsSize<TextureGlobals>(), TextureModuleOpen, TextureModuleClose},
    {1033, GlobalsSize<PipelineGlobals>(), PipelineSystemOpen, PipelineSystemClose},
    {1034, GlobalsSize<ImmediateGlobals>(), ImmediateModuleOpen, ImmediateModuleClose},
    {1035, GlobalsSize<ResourcesGlobals>(), ResourcesModuleOpen, ResourcesModuleClose},
};

// Makes the static block current again with the allocated instance's fixed
// part, and frees the allocated instance.
void ReturnToStaticInstance() {
    // The memory functions are copied out because they live in the block being freed. Only the
    // fixed part is carried over, engineStatus included, so after a failed open the state is still
    // initialised.
    EngineInstance* instance = engineInstance;
    const MemoryFunctions memory = instance->memoryFuncs;
    std::memcpy(&staticInstance, instance, sizeof(EngineInstance));
    engineInstance = &staticInstance;
    memory.free(instance);
}

bool RequireState(i32 state) {
    // Demands the exact state, not a later one: EngineOpen fails on an engine that is already
    // open.
    if (engineInstance->engineStatus == state) return true;
    ErrorReport(CoreModuleId, ErrWrongEngineState);
    return false;
}

}  // namespace

EngineInstance* engineInstance = &staticInstance;

void EngineSetDriver(DeviceGetFunction getDevice, DriverPluginAttachFunction attachPlugins) {
    driverGetDevice = getDevice;
    driverAttachPlugins = attachPlugins;
}

i32 EngineInit(const MemoryFunctions* memoryFunctions, u32 flags, u32 resArenaSize) {
    // Checked first: while an instance is open, repointing the instance
    // pointer would lose it.
    if (engineInstance->engineStatus != EngineStateNone) return 0;
    engineInstance = &staticInstance;
    // The choice is stored in the static block, and EngineOpen copies it into the allocated one.
    if (flags & EngineInitPlainMemory) {
        engineInstance->freeListAlloc = FreeListAllocPlain;
        engineInstance->freeListFree = FreeListFreePlain;
        FreeListSetPreallocation(0);
    } else {
        engineInstance->freeListAlloc = FreeListAlloc;
        engineInstance->freeListFree = FreeListFree;
        FreeListSetPreallocation(1);
    }
    engineInstance->resArenaInitSize = resArenaSize;

    StringFunctionsInit();
    if (!FreeListModuleOpen(memoryFunctions)) return 0;
    if (!OsFileInterfaceInit() || !PluginModuleOpen()) {
        PluginModuleClose();
        FreeListModuleClose();
        return 0;
    }
    bool registered = true;
    // A failed registration does not end the loop; the result is checked once afterwards. Driver
    // plug-ins are attached only if every core module was registered.
    for (const CoreModule& module : coreModules)
        if (EngineRegisterPlugin(module.globalsSize, module.id, module.open, module.close) < 0) registered = false;
    if (registered && driverAttachPlugins) registered = driverAttachPlugins() != 0;
    if (!registered) {
        PluginModuleClose();
        FreeListModuleClose();
        return 0;
    }
    // Set last, so a failed init stays in the none state and may be tried again.
    engineInstance->engineStatus = EngineStateInitialised;
    return 1;
}

i32 EngineOpen(const EngineOpenParams* params) {
    if (!RequireState(EngineStateInitialised)) return 0;
    if (!params || !params->window) {
        ErrorReport(CoreModuleId, ErrNullArgument);
        return 0;
    }
    Device* device = driverGetDevice ? driverGetDevice() : nullptr;
    if (!device || !device->system) {
        ErrorReport(CoreModuleId, ErrDeviceRequest);
        return 0;
    }

    const std::size_t size = static_cast<std::size_t>(engineRegistry.sizeOfStruct);
    auto* instance = static_cast<EngineInstance*>(engineInstance->memoryFuncs.alloc(size));
    if (!instance) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, size);
        return 0;
    }
    // Zeroing the whole block gives every module cleared globals. The static block has no such
    // part, so just the fixed size is copied over it.
    std::memset(instance, 0, size);
    std::memcpy(instance, &staticInstance, sizeof(EngineInstance));
    // Must precede the requests below, which find their handler through engineInstance. The
    // register request is what fills in that handler, so it is sent to the device record directly.
    engineInstance = instance;

    void* window = params->window;
    if (!device->system(DeviceRequestRegister, &instance->device, &instance->memoryFuncs, 0) ||
        !EngineDeviceRequest(DeviceRequestOpen, nullptr, &window, 0)) {
        ReturnToStaticInstance();
        return 0;
    }
    // The integer tells the device how many entries the table has room for. The device is open by
    // now, so a failure has to close it while the instance still holds its handler.
    if (!EngineDeviceRequest(DeviceRequestStandardFunctions, &instance->stdFunc, nullptr,
                             DeviceNumStandardFunctions)) {
        EngineDeviceRequest(DeviceRequestClose, nullptr, nullptr, 0);
        ReturnToStaticInstance();
        return 0;
    }
    ++engineOpenCount;
    engineInstance->engineStatus = EngineStateOpened;
    return 1;
}

i32 EngineStart() {
    if (!RequireState(EngineStateOpened)) return 0;
    // The device starts before the modules open, so their open functions can use it; if one fails,
    // the device is stopped again and the state remains opened.
    if (!EngineDeviceRequest(DeviceRequestStart, nullptr, nullptr, 0)) return 0;
    if (!PluginRegistryInitObject(&engineRegistry, engineInstance)) {
        EngineDeviceRequest(DeviceRequestStop, nullptr, nullptr, 0);
        return 0;
    }
    // Waits until the modules are open, the image module among them.
    ImageSetGamma(engineInstance->device.gammaCorrection);
    EngineDeviceRequest(DeviceRequestFinishStart, nullptr, nullptr, 0);
    engineInstance->engineStatus = EngineStateStarted;
    return 1;
}

i32 EngineStop() {
    if (!RequireState(EngineStateStarted)) return 0;
    EngineDeviceRequest(DeviceRequestInitiateStop, nullptr, nullptr, 0);
    // Modules close before the device stops, the mirror image of EngineStart.
    PluginRegistryDeInitObject(&engineRegistry, engineInstance);
    // The modules are closed whatever the device answers: staying started
    // would close them a second time.
    engineInstance->engineStatus = EngineStateOpened;
    return EngineDeviceRequest(DeviceRequestStop, nullptr, nullptr, 0) ? 1 : 0;
}

i32 EngineClose() {
    if (!RequireState(EngineStateOpened)) return 0;
    const i32 result = EngineDeviceRequest(DeviceRequestClose, nullptr, nullptr, 0);
    // If the device refuses to close, the instance stays allocated and opened, and the call can be
    // repeated.
    if (!result) return 0;
    ReturnToStaticInstance();
    --engineOpenCount;
    // Written after the switch, because ReturnToStaticInstance has just copied the opened state
    // into the static block.
    engineInstance->engineStatus = EngineStateInitialised;
    return result;
}

i32 EngineTerm() {
    // Refuses while an instance is open, since its block and the plug-in data are still in use.
    if (engineOpenCount != 0) return 0;
    PluginModuleClose();
    FreeListModuleClose();
    engineInstance->engineStatus = EngineStateNone;
    return 1;
}

i32 EngineRegisterPlugin(i32 size, i32 pluginID, PluginObjectConstructor openCB, PluginObjectDestructor closeCB) {
    // Must be called before EngineOpen, which fixes the block size. No copy function is passed, as
    // instances are not copied through the registry.
    return PluginRegistryAddPlugin(&engineRegistry, size, pluginID, openCB, closeCB, nullptr);
}

i32 EngineGetPluginOffset(i32 pluginID) { return PluginRegistryGetPluginOffset(&engineRegistry, pluginID); }

i32 EngineGetOpenCount() { return engineOpenCount; }
