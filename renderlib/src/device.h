#pragma once
// The device the engine renders through: its record, its request handler and
// the standard functions it provides, and the engine's request wrappers.
#include <cstdint>

#include "base/types.h"

struct Im2DVertex;

// (request, out, in/out, integer) -> non-zero on success.
using DeviceRequest = i32 (*)(i32 request, void* out, void* inOut, i32 integer);

enum : i32 {
    DeviceRequestOpen = 0,
    DeviceRequestClose = 1,
    DeviceRequestStart = 2,
    DeviceRequestStop = 3,
    DeviceRequestRegister = 4,
    DeviceRequestGetNumModes = 5,
    DeviceRequestGetModeInfo = 6,
    DeviceRequestUseMode = 7,
    DeviceRequestFocus = 8,
    DeviceRequestGetMode = 10,
    DeviceRequestStandardFunctions = 11,
    DeviceRequestQuery12 = 12,
    DeviceRequestGetNumSubSystems = 13,
    DeviceRequestGetSubSystemInfo = 14,
    DeviceRequestGetCurrentSubSystem = 15,
    DeviceRequestSetSubSystem = 16,
    DeviceRequestFinishStart = 17,
    DeviceRequestInitiateStop = 18,
    DeviceRequestGetMaxTextureSize = 19,
};

// Render-state values carry pointers (rasters) as well as integers.
using RenderStateSetFunction = i32 (*)(i32 state, std::uintptr_t value);
using RenderStateGetFunction = i32 (*)(i32 state, std::uintptr_t* value);
using Im2DRenderLineFunction = i32 (*)(Im2DVertex* vertices, i32 numVertices, i32 vert1, i32 vert2);
using Im2DRenderTriangleFunction = i32 (*)(Im2DVertex* vertices, i32 numVertices, i32 vert1, i32 vert2,
                                           i32 vert3);
using Im2DRenderPrimitiveFunction = i32 (*)(i32 primType, Im2DVertex* vertices, i32 numVertices);
using Im2DRenderIndexedPrimitiveFunction = i32 (*)(i32 primType, Im2DVertex* vertices, i32 numVertices,
                                                   u16* indices, i32 numIndices);

// The device's record, copied into the engine by the register request.
struct Device {
    f32 gammaCorrection;
    DeviceRequest system;
    f32 zBufferNear;
    f32 zBufferFar;
    RenderStateSetFunction setRenderState;
    RenderStateGetFunction getRenderState;
    Im2DRenderLineFunction im2DRenderLine;
    Im2DRenderTriangleFunction im2DRenderTriangle;
    Im2DRenderPrimitiveFunction im2DRenderPrimitive;
    Im2DRenderIndexedPrimitiveFunction im2DRenderIndexedPrimitive;
    void* reserved[4];
};

// (out, in/out, integer) -> non-zero on success.
using DeviceStandardFunction = i32 (*)(void* out, void* inOut, i32 integer);

constexpr i32 DeviceNumStandardFunctions = 29;

struct DeviceStandardFunctions {
    DeviceStandardFunction function[DeviceNumStandardFunctions];
};

// Standard functions the core calls.
enum : i32 {
    StdFuncCameraBeginUpdate = 1,
    StdFuncRasterCreate = 4,
    StdFuncRasterDestroy = 5,
    StdFuncImageFromRaster = 6,
    StdFuncRasterFromImage = 7,
    StdFuncTextureSetRaster = 8,
    StdFuncImageFindRasterFormat = 9,
    StdFuncCameraEndUpdate = 10,
    StdFuncSetRasterContext = 11,
    StdFuncRasterSubRaster = 12,
    StdFuncRasterClear = 14,
    StdFuncRasterLock = 15,
    StdFuncRasterUnlock = 16,
    StdFuncRasterRenderScaled = 18,
    StdFuncRasterRender = 19,
    StdFuncRasterShowRaster = 20,
    StdFuncCameraClear = 21,
    StdFuncRasterLockPalette = 23,
    StdFuncRasterUnlockPalette = 24,
    StdFuncNativeTextureSize = 25,
    StdFuncNativeTextureRead = 26,
    StdFuncNativeTextureWrite = 27,
    StdFuncRasterNumLevels = 28,
};

constexpr i32 SubSystemNameLength = 80;

struct SubSystemInfo {
    char name[SubSystemNameLength];
};

enum : i32 {
    VideoModeExclusive = 0x1,  // full screen
};

struct VideoMode {
    i32 width;
    i32 height;
    i32 depth;
    i32 flags;
    i32 refRate;
    i32 format;  // raster format word
};

// Sends a request to the device's handler; requests 13 to 18 have defaults
// when the handler gives 0. Unhandled requests record error 24 and give 0.
i32 EngineDeviceRequest(i32 request, void* out, void* inOut, i32 integer);

i32 EngineGetNumSubSystems();
SubSystemInfo* EngineGetSubSystemInfo(SubSystemInfo* info, i32 index);
i32 EngineGetCurrentSubSystem();
i32 EngineSetSubSystem(i32 index);
i32 EngineGetNumVideoModes();
VideoMode* EngineGetVideoModeInfo(VideoMode* modeInfo, i32 index);
i32 EngineSetVideoMode(i32 index);
i32 EngineQueryDeviceRequest12();
i32 EngineGetMaxTextureSize();
