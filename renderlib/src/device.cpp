/*
 * Routes each request to the device's handler first and supplies built-in answers for some that
 * the handler declines with 0. The wrappers below turn the status and output value into a count,
 * an index, a pointer or a failure value. A request that nobody answers is recorded as an error.
 */
#include "renderlib/src/device.h"

#include "base/format.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"

i32 EngineDeviceRequest(i32 request, void* out, void* inOut, i32 integer) {
    // The handler is null until a device has been registered; the defaults alone answer then.
    if (const DeviceRequest handler = engineInstance->device.system) {
        const i32 result = handler(request, out, inOut, integer);
        if (result != 0) return result;
    }
    switch (request) {
    case DeviceRequestGetNumSubSystems:
        *static_cast<i32*>(out) = 1;
        return 1;
    case DeviceRequestGetSubSystemInfo:
        // The default answers describe a single subsystem, so any index other than 0 falls through
        // to the error.
        if (integer != 0) break;
        Fmt_Copy(static_cast<SubSystemInfo*>(out)->name, "Only rendering sub system");
        return 1;
    case DeviceRequestGetCurrentSubSystem:
        *static_cast<i32*>(out) = 0;
        return 1;
    case DeviceRequestSetSubSystem:
        if (integer != 0) break;
        return 1;
    // Notices a device may ignore, so they succeed by default.
    case DeviceRequestFinishStart:
    case DeviceRequestInitiateStop:
        return 1;
    default:
        break;
    }
    ErrorReport(CoreModuleId, ErrDeviceRequest);
    return 0;
}

i32 EngineGetNumSubSystems() {
    i32 count = 1;
    EngineDeviceRequest(DeviceRequestGetNumSubSystems, &count, nullptr, 0);
    return count;
}

SubSystemInfo* EngineGetSubSystemInfo(SubSystemInfo* info, i32 index) {
    return EngineDeviceRequest(DeviceRequestGetSubSystemInfo, info, nullptr, index) ? info : nullptr;
}

i32 EngineGetCurrentSubSystem() {
    i32 index = 0;
    return EngineDeviceRequest(DeviceRequestGetCurrentSubSystem, &index, nullptr, 0) ? index : -1;
}

i32 EngineSetSubSystem(i32 index) {
    // The handler's non-zero result comes back unchanged, so a negative one has to be excluded
    // here.
    return EngineDeviceRequest(DeviceRequestSetSubSystem, nullptr, nullptr, index) > 0 ? 1 : 0;
}

i32 EngineGetNumVideoModes() {
    i32 count = 0;
    // Video modes have no default answer; -1 tells a failed request from a device with 0 modes.
    return EngineDeviceRequest(DeviceRequestGetNumModes, &count, nullptr, 0) ? count : -1;
}

VideoMode* EngineGetVideoModeInfo(VideoMode* modeInfo, i32 index) {
    return EngineDeviceRequest(DeviceRequestGetModeInfo, modeInfo, nullptr, index) ? modeInfo : nullptr;
}

i32 EngineSetVideoMode(i32 index) {
    return EngineDeviceRequest(DeviceRequestUseMode, nullptr, nullptr, index) ? 1 : 0;
}

i32 EngineQueryDeviceRequest12() {
    i32 value = 0;
    return EngineDeviceRequest(DeviceRequestQuery12, &value, nullptr, 0) ? value : -1;
}

i32 EngineGetMaxTextureSize() {
    i32 size = 0;
    return EngineDeviceRequest(DeviceRequestGetMaxTextureSize, &size, nullptr, 0) ? size : -1;
}
