#pragma once
// The engine instance: all mutable state of the rendering library, reached
// through one global pointer, and its life cycle init, open, start; stop,
// close, term. Core modules and engine plug-ins own slices of the instance
// (their module globals) behind the fixed part.
#include "base/types.h"
#include "renderlib/src/device.h"
#include "renderlib/src/plcore/freelist.h"
#include "renderlib/src/plcore/linklist.h"
#include "renderlib/src/plcore/osintf.h"
#include "renderlib/src/plcore/plugin.h"
#include "renderlib/src/plcore/strfunc.h"

struct Camera;

enum : i32 {
    EngineStateNone = 0,
    EngineStateInitialised = 1,
    EngineStateOpened = 2,
    EngineStateStarted = 3,
};

enum : u32 {
    EngineInitPlainMemory = 0x1,  // free lists allocate each entry on its own
};

struct EngineInstance {
    Camera* curCamera;  // camera whose update is in progress
    Device device;
    DeviceStandardFunctions stdFunc;
    LLLink dirtyFrameList;
    OsFileInterface fileFuncs;
    StringFunctions stringFuncs;
    MemoryFunctions memoryFuncs;
    void* (*freeListAlloc)(FreeList* freeList);
    FreeList* (*freeListFree)(FreeList* freeList, void* entry);
    i32 engineStatus;
    u32 resArenaInitSize;
    void* reserved[4];  // not used by the core
};

extern EngineInstance* engineInstance;

// A module's globals at `offset` in the current instance.
template <typename T>
inline T* EngineModuleGlobals(i32 offset) {
    return reinterpret_cast<T*>(reinterpret_cast<u8*>(engineInstance) + offset);
}

struct EngineOpenParams {
    void* window;
};

// The driver the engine runs on: where EngineOpen gets the device record, and
// the registration of the driver's own plug-ins, run by EngineInit after the
// core modules (null: none). The Direct3D 8 driver plugs in here, tests plug
// in fakes; set it before EngineInit.
using DeviceGetFunction = Device* (*)();
using DriverPluginAttachFunction = i32 (*)();
void EngineSetDriver(DeviceGetFunction getDevice, DriverPluginAttachFunction attachPlugins);

i32 EngineInit(const MemoryFunctions* memoryFunctions, u32 flags, u32 resArenaSize);
i32 EngineOpen(const EngineOpenParams* params);
i32 EngineStart();
i32 EngineStop();
i32 EngineClose();
i32 EngineTerm();

// Offset of the module's globals in the instance, or -1. The open function
// runs at EngineStart in registration order, the close functions at
// EngineStop in reverse.
i32 EngineRegisterPlugin(i32 size, i32 pluginID, PluginObjectConstructor openCB, PluginObjectDestructor closeCB);
i32 EngineGetPluginOffset(i32 pluginID);
i32 EngineGetOpenCount();
