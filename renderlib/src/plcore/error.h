#pragma once
// The one pending error of the rendering library. Failing operations record
// (module id, code) and return 0, null or -1; only the first error since the
// last fetch is kept.
#include "base/types.h"

struct ErrorRecord {
    i32 pluginID;   // reporting module; 0 for library-wide codes
    i32 errorCode;
};

// The core reports as this module.
constexpr i32 CoreModuleId = 1;
constexpr i32 ErrorModuleId = 1039;

// Library-wide codes (top bit set).
enum : i32 {
    ErrNoError = static_cast<i32>(0x80000000u),
    ErrWrongEngineState = static_cast<i32>(0x80000001u),
    ErrFileOpen = static_cast<i32>(0x80000002u),
    ErrInvalidEnum = static_cast<i32>(0x80000003u),
    ErrBadVersion = static_cast<i32>(0x80000004u),
    ErrNotGammaImage = static_cast<i32>(0x80000008u),
    ErrImageDepth = static_cast<i32>(0x80000009u),
    ErrImageSizes = static_cast<i32>(0x8000000Au),
    ErrOutOfMemory = static_cast<i32>(0x80000013u),
    ErrNullArgument = static_cast<i32>(0x80000016u),
    ErrPluginRefused = static_cast<i32>(0x80000017u),
    ErrRead = static_cast<i32>(0x8000001Au),
    ErrWrite = static_cast<i32>(0x8000001Cu),
    ErrStringTooLong = static_cast<i32>(0x8000001Eu),
};

// Codes of the core module.
enum : i32 {
    ErrEndOfStream = 5,
    ErrResourceArena = 12,
    ErrStreamAccess = 13,
    ErrStreamType = 14,
    ErrNoCamera = 16,
    ErrNoRasterContext = 21,
    ErrTextureNotFound = 22,
    ErrDeviceRequest = 24,
    ErrZeroVector = 25,
    ErrSingularMatrix = 26,
    ErrNoImmediateBatch = 35,
    ErrPrimitiveType = 37,
    ErrTooManyVertices = 50,
};

// Module globals of the error module.
struct ErrorGlobals {
    ErrorRecord pending;
};

// Stores the record as the pending error when none is pending.
const ErrorRecord* ErrorSet(const ErrorRecord* error);
// Copies the pending error out and clears it.
ErrorRecord* ErrorGet(ErrorRecord* error);
// Returns code; the further values are context for the report and dropped.
i32 ReturnArgument(i32 code, ...);

// A report: the code goes through ReturnArgument with its context.
template <typename... Context>
inline void ErrorReport(i32 moduleId, i32 code, Context... context) {
    const ErrorRecord error{moduleId, ReturnArgument(code, context...)};
    ErrorSet(&error);
}

void* ErrorModuleOpen(void* instance, i32 offset, i32 size);
void* ErrorModuleClose(void* instance, i32 offset, i32 size);
// The game does not read it; tests check the module's opening and closing with it.
i32 ErrorModuleOpenCount();
