/*
 * Replaces the engine's modules and video device for the application tests. The linker's wrap
 * option redirects a call to its __wrap_ function, which usually records a label and then answers
 * through a test's hook, the real function or a fixed value. The fake device is a request function
 * that answers from g_fake and logs what it was asked. All of this state is global, so
 * ResetDoubles and ResetFake must run before each test, and hooks and failures are set after them.
 */
#include "doubles.h"

#include <stdlib.h>

#include <cstdio>
#include <string>

#include "app/game.h"
#include "base/format.h"
#include "engine/platform/input.h"
#include "game/frontend/startup.h"
#include "os/win32/clock.h"
#include "os/win32/windef.h"
#include "renderlib/src/engine.h"

// The wraps only pass pointers to these types on, so declarations are enough. They must stay in
// the global namespace, because the mangled names below contain the bare type names.
struct Frame;
struct ImageQuad;
struct BitmapFont;
struct OsFileInterface;

namespace {

Doubles g_doubles;
FakeDevice g_fake;
// This device is recognised by its address: the wrapped Input_GetDevice hands it out and the
// wrapped Input_IsPressed compares against it.
InputDevice g_keyboard{};

void Record(std::string text) { g_doubles.calls.push_back(std::move(text)); }

// Building a std::string from a null pointer is undefined, so a null name is recorded as a word.
std::string Text(const char* s) { return s ? s : "null"; }

// Fills the standard function table, so that a call through an entry with no behaviour of its own
// reports success.
i32 StandardStub(void*, void*, i32) { return 1; }

// Showing a picture also moves the clock on by one frame, which ties the time a test sees to the
// number of frames shown.
i32 ShowRaster(void*, void*, i32) {
    ++g_fake.presents;
    Os_ClockAdvanceFrame();
    return 1;
}

bool Failing(i32 request) {
    for (i32 r : g_fake.failing)
        if (r == request) return true;
    return false;
}

// Declared ahead because the record below points to this function, while the function copies that
// record when the device is registered.
i32 FakeRequest(i32 request, void* out, void* inOut, i32 integer);

Device g_fakeRecord = {1.0f, FakeRequest, 0.0f, 1.0f, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}};
// This lives outside g_fake, so ResetFake has to set it back separately.
i32 g_currentSubSystem = 0;

i32 FakeRequest(i32 request, void* out, void*, i32 integer) {
    // Logged before the failure check, so refused requests appear in the list too.
    g_fake.requests.push_back(request);
    // A listed request fails before the switch, so it changes nothing and leaves no entry in
    // usedModes or subSystemsSet.
    if (Failing(request)) return 0;
    const i32 modeCount = static_cast<i32>(g_fake.modes.size());
    switch (request) {
        case DeviceRequestOpen:
        case DeviceRequestClose:
        case DeviceRequestStart:
        case DeviceRequestStop:
        case DeviceRequestFinishStart: return 1;
        // The caller gets a copy, so what it later writes to its own device record does not change
        // g_fakeRecord.
        case DeviceRequestRegister: *static_cast<Device*>(out) = g_fakeRecord; return 1;
        case DeviceRequestGetNumModes: *static_cast<i32*>(out) = modeCount; return 1;
        case DeviceRequestGetModeInfo:
            // Valid numbers run from 0 to modeCount - 1: with four modes, 3 is answered and 4 is
            // refused without touching the output.
            if (integer < 0 || integer >= modeCount) return 0;
            *static_cast<VideoMode*>(out) = g_fake.modes[static_cast<size_t>(integer)];
            return 1;
        case DeviceRequestUseMode:
            // The number is logged before its range is checked, so the log can also hold a mode
            // that was refused.
            g_fake.usedModes.push_back(integer);
            return integer >= 0 && integer < modeCount ? 1 : 0;
        case DeviceRequestStandardFunctions: {
            auto* table = static_cast<DeviceStandardFunctions*>(out);
            // Here integer is the number of table entries. All are filled with the stub first;
            // doing this after the next line would overwrite ShowRaster and stop the count of
            // presents.
            for (i32 i = 0; i < integer; ++i) table->function[i] = StandardStub;
            table->function[StdFuncRasterShowRaster] = ShowRaster;
            return 1;
        }
        case DeviceRequestGetNumSubSystems: *static_cast<i32*>(out) = g_fake.subSystems; return 1;
        case DeviceRequestGetSubSystemInfo:
            if (integer < 0 || integer >= g_fake.subSystems) return 0;
            Fmt_Print(static_cast<SubSystemInfo*>(out)->name, SubSystemNameLength, "Fake adapter %d", integer);
            return 1;
        case DeviceRequestGetCurrentSubSystem: *static_cast<i32*>(out) = g_currentSubSystem; return 1;
        case DeviceRequestSetSubSystem:
            // Logged even if the number is out of range, but the current subsystem only changes
            // once the check has passed.
            g_fake.subSystemsSet.push_back(integer);
            if (integer < 0 || integer >= g_fake.subSystems) return 0;
            g_currentSubSystem = integer;
            return 1;
        // A request the fake does not know is reported as failed, and its output is left as it
        // was.
        default: return 0;
    }
}

}  // namespace

// The object is reset by assignment and never replaced, so a reference stays valid after
// ResetDoubles, though the hooks set through it are gone.
Doubles& Double() { return g_doubles; }

namespace {

// The game's start routine as the entry point hands it to the frame.
u32 GameStartup() {
    Record("Game_CreateStartupProcess");
    // A test's hook takes the place of the real routine even when forward is set. With neither
    // hook nor forward the answer is 0.
    if (g_doubles.startGame) {
        g_doubles.startGame();
        return 1;
    }
    return g_doubles.forward ? Game_CreateStartupProcess() : 0;
}

}  // namespace

// Clears the recorded calls and hooks, then registers the game's routines again, so that the frame
// reaches GameStartup and not the real start routine directly.
void ResetDoubles() {
    g_doubles = Doubles{};
    App_SetGame({GameStartup, Movies_LoadList});
}

// Returns the matches in call order. A prefix is not a whole name: "Image_Draw" also finds
// "Image_DrawScaled", while "Cache_Init" finds the call whatever number follows it.
std::vector<std::string> CallsStartingWith(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& c : g_doubles.calls)
        if (c.compare(0, prefix.size(), prefix) == 0) found.push_back(c);
    return found;
}

FakeDevice& Fake() { return g_fake; }

// The exclusive flag is what separates these modes from the windowed one, whose flags are 0.
VideoMode FullScreen(i32 width, i32 height, i32 depth) { return VideoMode{width, height, depth, VideoModeExclusive, 60, 0}; }

// The window always comes first, so the first mode passed in gets number 1. Failures, logs and the
// number of subsystems return to their defaults, so a test changes them after this call.
void ResetFake(std::vector<VideoMode> fullScreenModes) {
    g_fake = FakeDevice{};
    g_currentSubSystem = 0;
    g_fake.modes.push_back(VideoMode{640, 480, 32, 0, 60, 0});
    for (const VideoMode& m : fullScreenModes) g_fake.modes.push_back(m);
}

void PrepareAppEnvironment() {
    // Video is kept off the screen, and variables left over from the shell or an earlier test are
    // removed so that they cannot steer this one.
    setenv("ORX_VIDEO", "offscreen", 1);
    unsetenv("ORX_DIALOG");
    unsetenv("ORX_INPUT");
    unsetenv("ORX_MAX_FRAMES");
    unsetenv("ORX_CAPTURE");
    // One folder serves the whole process. If making it fails, the string stays empty and the next
    // call tries again.
    static std::string lockFolder;
    if (lockFolder.empty()) {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a string literal.
        char folder[] = "/tmp/orx-app-test-XXXXXX";
        if (mkdtemp(folder)) lockFolder = folder;
    }
    setenv("XDG_RUNTIME_DIR", lockFolder.c_str(), 1);
}

// The wrapped calls: recorded, then answered by a hook or the real module.
#define WRAP(ret, mangled, params, args, label, fallback)                  \
    extern "C" ret __real_##mangled params;                                \
    extern "C" ret __wrap_##mangled params {                               \
        Record(label);                                                     \
        if (g_doubles.forward) return __real_##mangled args;               \
        return fallback;                                                   \
    }

// The fallback is an expression of type void, which C++ lets a void function return; this way the
// same macro serves functions with and without a result.
#define WRAP_VOID(mangled, name) WRAP(void, mangled, (), (), name, (void)0)

// The mangled name encodes the parameters: _Z11FrameCreatev is an 11-letter name taking none, and
// the j in _Z10Cache_Initj is a u32. If a signature changes, its name here and in the linker's
// wrap options must change too, or calls go past the wrap. A call inside the source file that
// defines the function is usually not redirected.
WRAP(Frame*, _Z11FrameCreatev, (), (), "FrameCreate", nullptr)
WRAP_VOID(_Z10Input_Initv, "Input_Init")
WRAP_VOID(_Z7Fs_Initv, "Fs_Init")
WRAP(void, _Z10Cache_Initj, (u32 bits), (bits), "Cache_Init " + std::to_string(bits), (void)0)
WRAP_VOID(_Z9Text_Initv, "Text_Init")
WRAP_VOID(_Z8Wad_Initv, "Wad_Init")
WRAP_VOID(_Z10Scene_Initv, "Scene_Init")
WRAP(void*, _Z14FrameNode_Initv, (), (), "FrameNode_Init", nullptr)
WRAP_VOID(_Z9Mesh_Initv, "Mesh_Init")
WRAP(void, _Z10Image_Initjj, (u32 w, u32 h), (w, h), "Image_Init " + std::to_string(w) + " " + std::to_string(h),
     (void)0)
WRAP_VOID(_Z10Light_Initv, "Light_Init")
WRAP(void, _Z11Camera_Initjj, (u32 w, u32 h), (w, h), "Camera_Init " + std::to_string(w) + " " + std::to_string(h),
     (void)0)
WRAP_VOID(_Z12Process_Initv, "Process_Init")
WRAP_VOID(_Z8Cfg_Initv, "Cfg_Init")
WRAP_VOID(_Z17AnimInstance_Initv, "AnimInstance_Init")
WRAP_VOID(_Z14LwoObject_Initv, "LwoObject_Init")
WRAP_VOID(_Z16SkinWeights_Initv, "SkinWeights_Init")
WRAP_VOID(_Z13Sprite3d_Initv, "Sprite3d_Init")
WRAP_VOID(_Z13Particle_Initv, "Particle_Init")
WRAP_VOID(_Z14SoundBank_Initv, "SoundBank_Init")
WRAP(void, _Z17Device2dSetMetricffff, (f32 x, f32 y, f32 w, f32 h), (x, y, w, h),
     "Device2dSetMetric " + std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)) + " " +
         std::to_string(static_cast<int>(w)) + " " + std::to_string(static_cast<int>(h)),
     (void)0)
WRAP(void, _Z9Font_Initjj, (u32 w, u32 h), (w, h), "Font_Init " + std::to_string(w) + " " + std::to_string(h), (void)0)
WRAP_VOID(_Z10Sound_Initv, "Sound_Init")
WRAP(i32, _Z20TextureSetMipmappingi, (i32 on), (on), "TextureSetMipmapping " + std::to_string(on), 1)
WRAP(i32, _Z24TextureSetAutoMipmappingi, (i32 on), (on), "TextureSetAutoMipmapping " + std::to_string(on), 1)
WRAP_VOID(_Z21Camera_InitDeviceInfov, "Camera_InitDeviceInfo")
WRAP(BitmapFont*, _Z9Font_LoadPKcS0_, (const char* name, const char* folder), (name, folder),
     "Font_Load " + Text(name) + " " + Text(folder), nullptr)
WRAP(u32, _Z11Ads_Startupv, (), (), "Ads_Startup", 0)
WRAP_VOID(_Z12Ads_Shutdownv, "Ads_Shutdown")
WRAP_VOID(_Z15Camera_Shutdownv, "Camera_Shutdown")
WRAP_VOID(_Z14Input_Shutdownv, "Input_Shutdown")
WRAP_VOID(_Z14Image_Shutdownv, "Image_Shutdown")
WRAP_VOID(_Z14Scene_Shutdownv, "Scene_Shutdown")
WRAP_VOID(_Z13Mesh_Shutdownv, "Mesh_Shutdown")
WRAP_VOID(_Z14Light_Shutdownv, "Light_Shutdown")
WRAP_VOID(_Z12Wad_Shutdownv, "Wad_Shutdown")
WRAP_VOID(_Z11Fs_Shutdownv, "Fs_Shutdown")
WRAP_VOID(_Z13Text_Shutdownv, "Text_Shutdown")
WRAP_VOID(_Z14Sound_Shutdownv, "Sound_Shutdown")
WRAP_VOID(_Z13Font_Shutdownv, "Font_Shutdown")
WRAP(u32, _Z18FrameNode_Shutdownv, (), (), "FrameNode_Shutdown", 1)
WRAP_VOID(_Z17Sprite3d_Shutdownv, "Sprite3d_Shutdown")
WRAP_VOID(_Z18SoundBank_Shutdownv, "SoundBank_Shutdown")
WRAP_VOID(_Z14Toolkit2dClosev, "Toolkit2dClose")
WRAP(i32, _Z21FrameDestroyHierarchyP5Frame, (Frame * frame), (frame), "FrameDestroyHierarchy", 1)
WRAP(i64, _Z16FreeListPurgeAllv, (), (), "FreeListPurgeAll", 0)
WRAP(i32, _Z19ResourcesEmptyArenav, (), (), "ResourcesEmptyArena", 1)
WRAP(void, _Z17MatAnim_UpdateAllf, (f32 dt), (dt), "MatAnim_UpdateAll", (void)0)
WRAP(void, _Z12Sound_UpdatePKf, (const f32* dt), (dt), "Sound_Update", (void)0)
WRAP(void, _Z10Ads_Updatef, (f32 dt), (dt), "Ads_Update", (void)0)
WRAP_VOID(_Z16EngineFlags_Readv, "EngineFlags_Read")
WRAP(const OsFileInterface*, _Z27Fs_GetPlatformFileInterfacev, (), (), "Fs_GetPlatformFileInterface", nullptr)

extern "C" void __real__Z19Input_UpdateDevicesf(f32 dt);
// The time step is stored beside the label, so entry n of inputSteps belongs to the nth recorded
// Input_UpdateDevices.
extern "C" void __wrap__Z19Input_UpdateDevicesf(f32 dt) {
    Record("Input_UpdateDevices");
    g_doubles.inputSteps.push_back(dt);
    if (g_doubles.forward) __real__Z19Input_UpdateDevicesf(dt);
}


extern "C" void __real__Z15Camera_ShowMainv();
extern "C" void __wrap__Z15Camera_ShowMainv() {
    Record("Camera_ShowMain");
    // The hook replaces the real function completely, even when forward is set.
    if (g_doubles.showMain) return g_doubles.showMain();
    if (g_doubles.forward) __real__Z15Camera_ShowMainv();
}

extern "C" Device* __real__Z13D3D8GetDevicev();
// Depends on fakeDevice alone, not on forward, and records nothing. Tests can therefore run the
// real modules on the fake device.
extern "C" Device* __wrap__Z13D3D8GetDevicev() {
    return g_doubles.fakeDevice ? &g_fakeRecord : __real__Z13D3D8GetDevicev();
}

// Unlike WRAP, this ignores forward: without a hook the real plugin is attached. The hook receives
// the name, so one function can treat a single plugin differently and answer for the rest.
#define WRAP_ATTACH(mangled, name)                                        \
    extern "C" i32 __real_##mangled();                                    \
    extern "C" i32 __wrap_##mangled() {                                   \
        Record(name);                                                     \
        if (g_doubles.attach) return g_doubles.attach(name);              \
        return __real_##mangled();                                        \
    }

WRAP_ATTACH(_Z18WorldLibraryAttachv, "WorldLibraryAttach")
WRAP_ATTACH(_Z18RandomPluginAttachv, "RandomPluginAttach")
WRAP_ATTACH(_Z16SkinPluginAttachv, "SkinPluginAttach")
WRAP_ATTACH(_Z17HAnimPluginAttachv, "HAnimPluginAttach")
WRAP_ATTACH(_Z21CollisionPluginAttachv, "CollisionPluginAttach")
WRAP_ATTACH(_Z17MatFXPluginAttachv, "MatFXPluginAttach")
WRAP_ATTACH(_Z18AnisotPluginAttachv, "AnisotPluginAttach")

extern "C" BOOL __real__Z11WaitMessagev();
extern "C" BOOL __wrap__Z11WaitMessagev() {
    Record("WaitMessage");
    // The real call blocks until a message arrives. The hook lets a test change something at that
    // moment and return at once, as if a message had come.
    if (g_doubles.waitMessage) {
        g_doubles.waitMessage();
        return TRUE;
    }
    return __real__Z11WaitMessagev();
}

extern "C" ImageQuad* __real__Z10Image_LoadPKcj(const char* name, u32 useCache);
extern "C" ImageQuad* __wrap__Z10Image_LoadPKcj(const char* name, u32 useCache) {
    Record("Image_Load " + Text(name));
    // The hook's pointer is passed on as an image without being looked at. Without a hook the real
    // loader runs, even if forward is off.
    if (g_doubles.imageLoad) return static_cast<ImageQuad*>(g_doubles.imageLoad(name));
    return __real__Z10Image_LoadPKcj(name, useCache);
}

// With forward off, these wraps return before the real module sees the image, so a pointer made up
// by the imageLoad hook is never followed here. The alpha label keeps four characters and does not
// round: 0.5 becomes "0.50" and 0.999 becomes "0.99".
WRAP(ImageQuad*, _Z12Image_CreatePKjjj, (const u32* colour, u32 w, u32 h), (colour, w, h), "Image_Create",
     nullptr)
WRAP(void, _Z13Image_DestroyP9ImageQuad, (ImageQuad * image), (image), "Image_Destroy", (void)0)
WRAP(void, _Z14Image_SetAlphaP9ImageQuadf, (ImageQuad * image, f32 a), (image, a),
     "Image_SetAlpha " + std::to_string(a).substr(0, 4), (void)0)
WRAP(u32, _Z10Image_DrawP9ImageQuadjPKfj, (ImageQuad * image, u32 a, const f32* r, u32 b), (image, a, r, b),
     "Image_Draw", 0)
WRAP(void, _Z16Image_DrawScaledP9ImageQuadffj, (ImageQuad * image, f32 x, f32 y, u32 anchor), (image, x, y, anchor),
     "Image_DrawScaled", (void)0)

extern "C" u32 __real__Z15Input_IsPressedPK11InputDevicet(const InputDevice* device, u16 channel);
extern "C" u32 __wrap__Z15Input_IsPressedPK11InputDevicet(const InputDevice* device, u16 channel) {
    // Once the hook is set it answers for the doubles' keyboard, and any other device, null
    // included, counts as not pressed.
    if (g_doubles.keyPressed) return device == &g_keyboard ? g_doubles.keyPressed(channel) : 0;
    return __real__Z15Input_IsPressedPK11InputDevicet(device, channel);
}

extern "C" InputDevice* __real__Z15Input_GetDevicejj(u32 type, u32 index);
extern "C" InputDevice* __wrap__Z15Input_GetDevicejj(u32 type, u32 index) {
    // The same hook also decides which devices exist: only keyboard 0 is found, so code that looks
    // for a pad gets null.
    if (g_doubles.keyPressed) return type == INPUT_KEYBOARD && index == 0 ? &g_keyboard : nullptr;
    return __real__Z15Input_GetDevicejj(type, index);
}
