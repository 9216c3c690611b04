/*
 * Shares DirectInput devices among numbered slots and turns their raw state into integer channels.
 * DInput_Init fills the device table in a fixed order, keyboard at 0, mouse at 1, controllers from
 * 2, and DInput_OpenSlot relies on those places. The table owns the devices and counts their
 * users, while a slot borrows a device and keeps its own channel values. DInput_Poll refreshes a
 * slot, and the queries read the stored result. Button states build on the slot's previous poll,
 * so an extra poll in a frame can swallow a release.
 */
#include "engine/platform/dinputdev.h"

#include <cstring>

#include "engine/core/host.h"
#include "engine/core/memory.h"
#include "os/dinput/dinput.h"

namespace {

// Keyboard and mouse take two places, which leaves six for controllers.
constexpr u32 kTableSize = 8;
constexpr u32 kMaxKeyboardUsers = 6;
// Set for a controller's X and Y only; its other axes keep the range the device already has, so
// users must scale them differently.
constexpr LONG kAxisMin = -128, kAxisMax = 127;
// DirectInput counts the dead zone in ten-thousandths of the travel from the centre, so 2500 is 25
// percent.
constexpr DWORD kDeadZone = 2500;
constexpr DWORD kMouseBuffer = 16;

// kInUse marks an opened slot and kValid a successful last poll; the queries need both.
enum : u32 { kInUse = 1, kValid = 2, kAcquired = 4 };

struct DeviceEntry {
    LPDIRECTINPUTDEVICE7 device;
    u32 kind;
    u32 users;
    GUID instance;
};

struct Slot {
    u32 flags;
    u32 kind;
    u8 deviceIndex;
    LPDIRECTINPUTDEVICE7 device;
    i32 channels[DINPUT_CHANNELS];
};

struct State {
    LPDIRECTINPUT7 di = nullptr;
    DeviceEntry table[kTableSize] = {};
    u32 tableCount = 0;
    Slot* slots = nullptr;
    u32 slotCount = 0;
};
State g_di;

HWND Window() { return Host_Window(); }

// Returns a configured but unacquired device, or null. DirectInput rejects a new data format on an
// acquired device, so acquiring is left to AddDevice.
LPDIRECTINPUTDEVICE7 CreateDevice(const GUID& guid, LPCDIDATAFORMAT format) {
    LPDIRECTINPUTDEVICE7 d = nullptr;
    if (FAILED(g_di.di->CreateDeviceEx(guid, IID_IDirectInputDevice7, reinterpret_cast<LPVOID*>(&d), nullptr)))
        return nullptr;
    if (FAILED(d->SetDataFormat(format)) ||
        FAILED(d->SetCooperativeLevel(Window(), DISCL_FOREGROUND | DISCL_NONEXCLUSIVE))) {
        d->Release();
        return nullptr;
    }
    return d;
}

void AddDevice(LPDIRECTINPUTDEVICE7 d, u32 kind, const GUID& instance) {
    // Acquisition may fail while the window is inactive; polls retry it.
    d->Acquire();
    // Has no bounds check: AddController tests for room first, and DInput_Init adds its two
    // devices to an empty table.
    g_di.table[g_di.tableCount++] = DeviceEntry{d, kind, 0, instance};
}

bool SetAxisProperties(LPDIRECTINPUTDEVICE7 d, DWORD axis) {
    DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), axis, DIPH_BYOFFSET}, kAxisMin, kAxisMax};
    DIPROPDWORD zone{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), axis, DIPH_BYOFFSET}, kDeadZone};
    return SUCCEEDED(d->SetProperty(DIPROP_RANGE, &range.diph)) &&
           SUCCEEDED(d->SetProperty(DIPROP_DEADZONE, &zone.diph));
}

// A controller listed by both enumeration passes is added once.
BOOL CALLBACK AddController(LPCDIDEVICEINSTANCEA info, LPVOID) {
    for (u32 i = 0; i < g_di.tableCount; ++i)
        if (std::memcmp(&g_di.table[i].instance, &info->guidInstance, sizeof(GUID)) == 0) return DIENUM_CONTINUE;
    if (g_di.tableCount >= kTableSize) return DIENUM_STOP;
    LPDIRECTINPUTDEVICE7 d = CreateDevice(info->guidInstance, &c_dfDIJoystick);
    if (!d) return DIENUM_CONTINUE;
    // Must precede AddDevice, since the range cannot be changed once the device is acquired. A
    // controller that refuses is skipped and the enumeration goes on.
    if (!SetAxisProperties(d, DIJOFS_X) || !SetAxisProperties(d, DIJOFS_Y)) {
        d->Release();
        return DIENUM_CONTINUE;
    }
    AddDevice(d, DINPUT_KIND_PAD, info->guidInstance);
    return g_di.tableCount < kTableSize ? DIENUM_CONTINUE : DIENUM_STOP;
}

Slot* ValidSlot(u8 slot) {
    // The range test comes first; with slotCount 0 it also keeps the null slots pointer from being
    // read.
    if (slot >= g_di.slotCount || !(g_di.slots[slot].flags & kInUse)) return nullptr;
    return &g_di.slots[slot];
}

Slot* SlotWithData(u8 slot) {
    Slot* s = ValidSlot(slot);
    return s && (s->flags & kValid) ? s : nullptr;
}

void SetButton(Slot* s, u32 channel, bool down) {
    i32& v = s->channels[channel];
    // The old value decides what "up" gives: 1 becomes -1 once, anything else 0. Polls of down,
    // down, up, up give 1, 1, -1, 0.
    v = down ? 1 : v == 1 ? -1 : 0;
}

// Call only after channels 33 and 34 are stored, as the four directions derive from them.
void SetDirections(Slot* s) {
    SetButton(s, 45, s->channels[33] < 0);
    SetButton(s, 46, s->channels[33] > 0);
    SetButton(s, 47, s->channels[34] < 0);
    SetButton(s, 48, s->channels[34] > 0);
}

HRESULT ReadKeyboard(Slot* s) {
    BYTE keys[256];
    HRESULT hr = s->device->GetDeviceState(sizeof keys, keys);
    if (FAILED(hr)) return hr;
    for (u32 i = 0; i < 256; ++i) SetButton(s, i, keys[i] & 0x80);
    return hr;
}

HRESULT ReadMouse(Slot* s) {
    DIMOUSESTATE2 m;
    HRESULT hr = s->device->GetDeviceState(sizeof m, &m);
    if (FAILED(hr)) return hr;
    // Nine channels are filled from eight buttons: testing i < 8 first keeps rgbButtons[8] from
    // being read, and channel 9 stays 0.
    for (u32 i = 0; i < 9; ++i) SetButton(s, 1 + i, i < 8 && (m.rgbButtons[i] & 0x80));
    s->channels[33] = m.lX;
    s->channels[34] = -m.lY;
    s->channels[35] = m.lZ;
    SetDirections(s);
    return hr;
}

HRESULT ReadController(Slot* s) {
    HRESULT hr = s->device->Poll();
    // The failure code goes back unchanged, so that DInput_Poll can recognise a lost device.
    if (FAILED(hr)) return hr;
    DIJOYSTATE js;
    hr = s->device->GetDeviceState(sizeof js, &js);
    if (FAILED(hr)) return hr;
    for (u32 i = 0; i < 32; ++i) SetButton(s, 1 + i, js.rgbButtons[i] & 0x80);
    s->channels[33] = js.lX;
    s->channels[34] = -js.lY;
    s->channels[35] = js.lZ;
    s->channels[36] = js.lRx;
    s->channels[37] = -js.lRy;
    s->channels[38] = js.lRz;
    s->channels[39] = js.rglSlider[0];
    s->channels[40] = js.rglSlider[1];
    // Only the low word is tested for the centre, so 0xFFFF and 0xFFFFFFFF both give 0, while 9000
    // (right) is stored as it is.
    for (u32 i = 0; i < 4; ++i)
        s->channels[41 + i] = (js.rgdwPOV[i] & 0xFFFF) == 0xFFFF ? 0 : static_cast<i32>(js.rgdwPOV[i]);
    SetDirections(s);
    return hr;
}

}  // namespace

u32 DInput_Init(u8 slotCount) {
    // A call while DirectInput already exists is refused and changes nothing.
    if (slotCount == 0 || g_di.di) return 0;
    g_di.slots = static_cast<Slot*>(Mem_CallocAligned(slotCount * sizeof(Slot), 4));
    if (!g_di.slots) return 0;
    g_di.slotCount = slotCount;
    // Our DirectInput layer needs no program instance.
    if (FAILED(DirectInputCreateEx(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput7,
                                   reinterpret_cast<LPVOID*>(&g_di.di), nullptr))) {
        DInput_Shutdown();
        return 0;
    }
    LPDIRECTINPUTDEVICE7 keyboard = CreateDevice(GUID_SysKeyboard, &c_dfDIKeyboard);
    if (!keyboard) {
        DInput_Shutdown();
        return 0;
    }
    AddDevice(keyboard, DINPUT_KIND_KEYBOARD, GUID_SysKeyboard);
    LPDIRECTINPUTDEVICE7 mouse = CreateDevice(GUID_SysMouse, &c_dfDIMouse2);
    DIPROPDWORD buffer{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, kMouseBuffer};
    if (!mouse || FAILED(mouse->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph))) {
        // Not in the table yet, so DInput_Shutdown would miss it.
        if (mouse) mouse->Release();
        DInput_Shutdown();
        return 0;
    }
    AddDevice(mouse, DINPUT_KIND_MOUSE, GUID_SysMouse);
    // Controllers with force feedback are listed first and so get the free places first; the
    // second pass adds the rest.
    g_di.di->EnumDevices(DIDEVTYPE_JOYSTICK, AddController, nullptr, DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK);
    g_di.di->EnumDevices(DIDEVTYPE_JOYSTICK, AddController, nullptr, DIEDFL_ATTACHEDONLY);
    return 1;
}

// Devices are released once each through the table, before the DirectInput object that made them.
// Resetting the state lets DInput_Init run again.
void DInput_Shutdown() {
    Mem_FreeAligned(g_di.slots);
    for (u32 i = 0; i < g_di.tableCount; ++i) {
        g_di.table[i].device->Unacquire();
        g_di.table[i].device->Release();
    }
    if (g_di.di) g_di.di->Release();
    g_di = State();
}

void DInput_SetActive(u32 active) {
    for (u32 i = 0; i < g_di.tableCount; ++i) {
        if (active) g_di.table[i].device->Acquire();
        else g_di.table[i].device->Unacquire();
    }
    if (!active)
        for (u32 i = 0; i < g_di.slotCount; ++i) g_di.slots[i].flags &= ~kAcquired;
}

// Changes nothing until both a free slot and a device are found. The keyboard serves up to six
// slots, the mouse and each controller one. slotCount is a byte, so indices end at 254 and cannot
// collide with DINPUT_NO_SLOT.
u8 DInput_OpenSlot(u32 kind) {
    u32 free = 0;
    while (free < g_di.slotCount && (g_di.slots[free].flags & kInUse)) ++free;
    if (free >= g_di.slotCount) return DINPUT_NO_SLOT;
    int entry = -1;
    if (kind == DINPUT_KIND_KEYBOARD || kind == DINPUT_KIND_MOUSE) {
        u32 index = kind == DINPUT_KIND_KEYBOARD ? 0 : 1;
        u32 limit = kind == DINPUT_KIND_KEYBOARD ? kMaxKeyboardUsers : 1;
        if (index < g_di.tableCount && g_di.table[index].users < limit) entry = static_cast<int>(index);
    } else if (kind == DINPUT_KIND_PAD) {
        for (u32 i = 2; i < g_di.tableCount && entry < 0; ++i)
            if (g_di.table[i].users == 0) entry = static_cast<int>(i);
    }
    if (entry < 0) return DINPUT_NO_SLOT;
    DeviceEntry& e = g_di.table[entry];
    ++e.users;
    Slot& s = g_di.slots[free];
    std::memset(&s, 0, sizeof s);
    s.flags = kInUse;
    s.kind = kind;
    s.deviceIndex = static_cast<u8>(entry);
    s.device = e.device;
    return static_cast<u8>(free);
}

void DInput_CloseSlot(u8 slot) {
    Slot* s = ValidSlot(slot);
    if (!s) return;
    --g_di.table[s->deviceIndex].users;
    // Clears kInUse too, which frees the slot; the device stays in the table for the next opener.
    std::memset(s, 0, sizeof *s);
}

u32 DInput_Poll(u8 slot) {
    Slot* s = ValidSlot(slot);
    if (!s) return 0;
    // Cleared up front so that a failed read leaves the queries at 0. The channels keep their old
    // values, from which the next good poll works out releases.
    s->flags &= ~kValid;
    HRESULT hr = s->kind == DINPUT_KIND_KEYBOARD ? ReadKeyboard(s)
                 : s->kind == DINPUT_KIND_MOUSE  ? ReadMouse(s)
                                                 : ReadController(s);
    if (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED) {
        s->device->Acquire();
        s->flags &= ~kAcquired;
        return 0;
    }
    if (FAILED(hr)) return 0;
    s->flags |= kValid | kAcquired;
    return 1;
}

u32 DInput_IsDown(u8 slot, u32 channel) { return DInput_GetChannel(slot, channel) >= 1; }

u32 DInput_IsUp(u8 slot, u32 channel) {
    // The slot is tested separately because DInput_GetChannel gives 0 without data, which would
    // otherwise count as up.
    return channel < DINPUT_CHANNELS && SlotWithData(slot) && DInput_GetChannel(slot, channel) < 1;
}

u32 DInput_IsReleased(u8 slot, u32 channel) { return DInput_GetChannel(slot, channel) == -1; }

i32 DInput_GetChannel(u8 slot, u32 channel) {
    Slot* s = SlotWithData(slot);
    return s && channel < DINPUT_CHANNELS ? s->channels[channel] : 0;
}
