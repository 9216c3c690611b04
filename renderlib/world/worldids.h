#pragma once
// Engine-module and plug-in ids of the world library, and its own error codes.
#include "base/types.h"

enum : i32 {
    MaterialModuleId = 0x501,
    MeshModuleId = 0x502,
    GeometryModuleId = 0x503,
    AtomicModuleId = 0x504,
    LightModuleId = 0x505,
    WorldModuleId = 0x507,
    WorldObjectModuleId = 0x509,
    WorldLibraryModuleId = 0x50A,
    WorldPipelineModuleId = 0x50B,
    MeshHeaderPluginId = 0x50E,
    NativeDataPluginId = 0x510,
    RightsPluginId = 0x1F,
};

// Codes of the world library, reported with the reporting module's id.
enum : i32 {
    ErrTooManyVerticesInGeometry = 6,
};

// Object types of the world library's records.
enum : u8 {
    AtomicObjectType = 1,
    ClumpObjectType = 2,
    LightObjectType = 3,
    WorldObjectType = 7,
    GeometryObjectType = 8,
};
