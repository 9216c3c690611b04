#pragma once
// The rendering engine started on a device that accepts every request and
// draws nothing, with the engine's file system hooked in: for the modules
// that need the engine's streams and file interface.
#include "engine/core/filesys.h"
#include "renderlib/src/engine.h"

inline Device& AcceptingDevice() {
    static Device device{};
    return device;
}

inline i32 AcceptEveryRequest(i32 request, void* out, void* /*inOut*/, i32 integer) {
    if (request == DeviceRequestRegister) *static_cast<Device*>(out) = AcceptingDevice();
    if (request == DeviceRequestStandardFunctions) {
        auto* table = static_cast<DeviceStandardFunctions*>(out);
        for (i32 i = 0; i < integer; ++i) table->function[i] = [](void*, void*, i32) -> i32 { return 1; };
    }
    return 1;
}

// The engine started on the accepting device; attach (when given) runs
// between init and open, where plug-ins are attached. False when a step
// fails.
inline bool StartAcceptingEngine(i32 (*attach)() = nullptr) {
    Device& device = AcceptingDevice();
    device = Device{};
    device.gammaCorrection = 1.0f;
    device.zBufferFar = 1.0f;
    device.system = AcceptEveryRequest;
    EngineSetDriver([]() -> Device* { return &AcceptingDevice(); }, nullptr);
    static int window;
    const EngineOpenParams params{&window};
    return EngineInit(nullptr, 0, 0x300000) == 1 && (!attach || attach() == 1) && EngineOpen(&params) == 1 &&
           EngineStart() == 1;
}

inline void StopAcceptingEngine() {
    EngineStop();
    EngineClose();
    EngineTerm();
    EngineSetDriver(nullptr, nullptr);
}

// False when the engine does not start; the file system is then left alone.
inline bool StartEngineAndFileSystem(i32 (*attach)() = nullptr) {
    if (!StartAcceptingEngine(attach)) return false;
    Fs_Init();
    return true;
}

inline void StopEngineAndFileSystem() {
    Fs_Shutdown();
    StopAcceptingEngine();
}
