/*
 * Keeps the game's pads, keyboard and mouse as devices with float channels for this frame and the
 * previous one. Input_UpdateDevices moves current to previous, clears current and refills it, so
 * it has to run once per frame for presses and releases to show. Pads read through a mapping plus
 * raw axes, the keyboard through its own DirectInput slot, and the mouse through the window's
 * cursor and host buttons. A device that cannot be read stays at 0 for that frame.
 */
#include "engine/platform/input.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/blockpool.h"
#include "engine/core/host.h"
#include "engine/platform/dinputdev.h"
#include "engine/platform/mapping.h"
#include "os/dinput/dinput.h"
#include "os/win32/cursor.h"

namespace {

constexpr u32 kDefaultPadLimit = 8;
constexpr u32 kPadChannels = 30;
constexpr u32 kKeyChannels = 238;
// About 1/255, so a mapping value of 255 becomes 1 and 51 becomes 0.2.
constexpr f32 kMappedScale = 0.003921569f;

// Pad channel <- DirectInput controller channel.
constexpr struct {
    // Channels 0 to 3 start from the direction buttons, but UpdatePad then overwrites them with
    // the analogue X and Y values.
    u32 channel, source;
} kPadMapping[] = {{0, 45},  {1, 46},  {2, 48},  {3, 47},  {16, 1},  {17, 2},  {18, 3},
                   {19, 4},  {20, 5},  {22, 6},  {21, 7},  {23, 8},  {25, 11}, {24, 12}};

// DirectInput controller channels of the axes.
enum : u32 { kAxisX = 33, kAxisY = 34, kAxisZ = 35, kAxisRz = 38 };

struct State {
    bool initialised = false;
    BlockPool* pool = nullptr;
    // Indexed by device type; INPUT_NONE serves as the upper bound in the queries.
    std::vector<InputDevice*> devices[3];
    u32 padLimit = kDefaultPadLimit;
    bool padLimitSet = false;
};
State g_input;

InputDevice* NewDevice(u32 type) {
    InputDevice* d = static_cast<InputDevice*>(BlockPool_Alloc(g_input.pool));
    if (d) d->type = type;
    return d;
}

void FreeDevice(InputDevice* d) {
    Mapping_Destroy(d->mapping);
    BlockPool_Free(g_input.pool, d);
}

void DropPads() {
    for (InputDevice* d : g_input.devices[INPUT_PAD]) FreeDevice(d);
    g_input.devices[INPUT_PAD].clear();
}

// -128..127 to -1..1.
f32 SignedAxis(i32 v) { return std::clamp(v > 0 ? v / 127.0f : v / 128.0f, -1.0f, 1.0f); }

// 0..65535 to -1..1.
f32 UnsignedAxis(i32 v) {
    f32 d = static_cast<f32>(v - 32768);
    // The centre 32768 gives 0, the ends 0 and 65535 give -1 and 1.
    return std::clamp(d > 0 ? d / 32767.0f : d / 32768.0f, -1.0f, 1.0f);
}

// A pad without fresh data reads all channels 0 rather than a fully turned
// Z axis.
void UpdatePad(InputDevice* d, f32 dt) {
    // Leaving early keeps the zeros that Input_UpdateDevices has just written.
    if (!Mapping_Update(d->mapping, dt)) return;
    for (u32 i = 0; i < kPadChannels; ++i)
        d->current[i] = std::max(0.0f, static_cast<f32>(Mapping_GetValue(d->mapping, i)) * kMappedScale);
    u8 slot = d->mapping->slot;
    f32* c = d->current;
    c[4] = SignedAxis(DInput_GetChannel(slot, kAxisX));
    c[14] = UnsignedAxis(DInput_GetChannel(slot, kAxisZ));
    // Splits the signed axis into two one-sided channels: c[4] = -0.5 gives c[0] = 0.5 and c[1] =
    // 0. c[4] must be set first.
    c[0] = std::clamp(-c[4], 0.0f, 1.0f);
    c[1] = std::clamp(c[4], 0.0f, 1.0f);
    c[5] = SignedAxis(DInput_GetChannel(slot, kAxisY));
    c[15] = UnsignedAxis(DInput_GetChannel(slot, kAxisRz));
    c[3] = std::clamp(-c[5], 0.0f, 1.0f);
    c[2] = std::clamp(c[5], 0.0f, 1.0f);
}

void UpdateKeyboard(InputDevice* d) {
    // After a failed poll the keys stay 0, so held keys look released for that frame.
    if (!DInput_Poll(d->slot)) return;
    for (u32 i = 0; i < kKeyChannels; ++i)
        if (DInput_IsDown(d->slot, i)) d->current[i] = 1.0f;
}

void UpdateMouse(InputDevice* d) {
    POINT p{0, 0};
    GetCursorPos(&p);
    ScreenToClient(Host_Window(), &p);
    // Client pixels, not a 0..1 range. A cursor left of the window, say at -20, reads 0.
    d->current[0] = static_cast<f32>(std::clamp<i64>(p.x, 0, Host_ScreenWidth()));
    d->current[1] = static_cast<f32>(std::clamp<i64>(p.y, 0, Host_ScreenHeight()));
    d->current[2] = Host_MouseButton(0) ? 1.0f : 0.0f;
    d->current[3] = Host_MouseButton(1) ? 1.0f : 0.0f;
}

}  // namespace

void Input_Init() {
    if (g_input.initialised) return;
    g_input.pool = BlockPool_Create(sizeof(InputDevice), 4);
    if (!g_input.pool) return;
    g_input.initialised = true;
    // Becomes 0 below if DirectInput cannot start: then there are no pads and no keyboard slot,
    // but the mouse device is still made.
    u32 limit = Input_GetPadLimit();
    // One slot more than the pads, so that the keyboard always has one.
    if (!DInput_Init(static_cast<u8>(std::min<u32>(limit + 1, 255)))) limit = 0;
    for (u32 i = 0; i < limit; ++i) {
        InputMapping* mapping = Mapping_Create(kPadChannels, DINPUT_KIND_PAD);
        if (!mapping) break;
        InputDevice* pad = NewDevice(INPUT_PAD);
        if (!pad) {
            // The pad would have owned the mapping, so without a pad it is destroyed here.
            Mapping_Destroy(mapping);
            break;
        }
        for (const auto& m : kPadMapping) Mapping_SetSource(mapping, m.channel, m.source);
        pad->mapping = mapping;
        g_input.devices[INPUT_PAD].push_back(pad);
    }
    u8 slot = DInput_OpenSlot(DINPUT_KIND_KEYBOARD);
    if (slot != DINPUT_NO_SLOT) {
        if (InputDevice* keyboard = NewDevice(INPUT_KEYBOARD)) {
            keyboard->slot = slot;
            g_input.devices[INPUT_KEYBOARD].push_back(keyboard);
        } else {
            DInput_CloseSlot(slot);
        }
    }
    if (InputDevice* mouse = NewDevice(INPUT_MOUSE)) g_input.devices[INPUT_MOUSE].push_back(mouse);
}

// Devices and their mappings go before the pool that holds them and before DirectInput. The pad
// limit is carried over the reset, so it still applies at the next Input_Init.
void Input_Shutdown() {
    if (!g_input.initialised) return;
    for (auto& list : g_input.devices)
        for (InputDevice* d : list) FreeDevice(d);
    BlockPool_Release(g_input.pool);
    DInput_Shutdown();
    bool limitSet = g_input.padLimitSet;
    u32 limit = g_input.padLimit;
    g_input = State();
    g_input.padLimitSet = limitSet;
    g_input.padLimit = limit;
}

void Input_SetPadLimit(u32 n) {
    g_input.padLimit = n;
    g_input.padLimitSet = true;
    // Zero removes the pads at once. Other limits take effect only in Input_Init, so raising the
    // limit again does not bring pads back by itself.
    if (n == 0) DropPads();
}

u32 Input_GetPadLimit() { return g_input.padLimitSet ? g_input.padLimit : kDefaultPadLimit; }

u32 Input_GetDeviceCount(u32 type) {
    return type < INPUT_NONE ? static_cast<u32>(g_input.devices[type].size()) : 0;
}

InputDevice* Input_GetDevice(u32 type, u32 index) {
    if (type >= INPUT_NONE || index >= g_input.devices[type].size()) return nullptr;
    if (type == INPUT_PAD && Input_GetPadLimit() == 0) return nullptr;
    return g_input.devices[type][index];
}

u32 Input_GetDeviceType(const InputDevice* device) { return device ? device->type : INPUT_NONE; }

void Input_UpdateDevices(f32 dt) {
    // All devices are shifted and cleared before the first read, because the update functions
    // write only what they could read.
    for (auto& list : g_input.devices)
        for (InputDevice* d : list) {
            std::memcpy(d->previous, d->current, sizeof d->current);
            std::memset(d->current, 0, sizeof d->current);
        }
    for (InputDevice* d : g_input.devices[INPUT_PAD]) UpdatePad(d, dt);
    for (InputDevice* d : g_input.devices[INPUT_KEYBOARD]) UpdateKeyboard(d);
    for (InputDevice* d : g_input.devices[INPUT_MOUSE]) UpdateMouse(d);
    DInput_ScriptAdvanceFrame();
}

f32 Input_GetValue(const InputDevice* device, u16 channel) {
    return device && channel < INPUT_CHANNELS ? device->current[channel] : 0.0f;
}

u32 Input_IsDown(const InputDevice* device, u16 channel) { return Input_GetValue(device, channel) > 0.0f; }

// Needs an exact 0 in the previous frame, so a signed axis going from -0.3 to 0.5 is no press.
// Input_IsReleased likewise needs an exact 0 now.
u32 Input_IsPressed(const InputDevice* device, u16 channel) {
    return device && channel < INPUT_CHANNELS && device->current[channel] > 0.0f && device->previous[channel] == 0.0f;
}

u32 Input_IsReleased(const InputDevice* device, u16 channel) {
    return device && channel < INPUT_CHANNELS && device->current[channel] == 0.0f && device->previous[channel] > 0.0f;
}
