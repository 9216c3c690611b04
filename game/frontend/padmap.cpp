/*
 * Keeps, for each pad, the input device it plays on and the button or key code for each action.
 * PadMap_Init fills both, first from the joysticks and then from the keyboard for pads that have
 * none. A later change of controller type reloads the pad's codes from one of two constant tables,
 * which are indexed by the action times the number of controller types, plus the type. Pad numbers
 * out of range are ignored by the setters, and the device, code and type getters answer them with
 * null or 0.
 */
#include "game/frontend/padmap.h"

#include "base/format.h"
#include "engine/core/text.h"
#include "engine/platform/input.h"

namespace {

// Action-major, the three controller types side by side.
constexpr u16 kJoystick[PAD_ACTIONS * PAD_CONTROLLER_TYPES] = {
    2,  2,  2,  3,  3,  3,  0,  0,  0,  1,  1,  1,  18, 20, 18, 17, 17, 16, 19, 16, 19,
    16, 18, 20, 20, 19, 17, 22, 22, 22, 24, 24, 24, 25, 25, 25, 21, 21, 21, 23, 23, 23,
};

// One table a pad, in keyboard scan codes: arrows, W A S D, I J K L, the
// numeric pad.
constexpr u16 kKeyboard[PAD_COUNT][PAD_ACTIONS * PAD_CONTROLLER_TYPES] = {
    {200, 200, 200, 208, 208, 208, 203, 203, 203, 205, 205, 205, 28, 28, 14, 54, 54, 28, 157, 157, 54,
     14, 14, 157, 53, 201, 201, 209, 209, 209, 1, 1, 1, 59, 59, 59, 211, 211, 211, 207, 207, 207},
    {17, 17, 17, 31, 31, 31, 30, 30, 30, 32, 32, 32, 57, 29, 29, 42, 42, 42, 58, 58, 58,
     15, 15, 15, 16, 16, 16, 18, 18, 18, 1, 1, 1, 59, 59, 59, 44, 44, 44, 46, 46, 46},
    {23, 23, 23, 37, 37, 37, 36, 36, 36, 38, 38, 38, 184, 184, 184, 50, 50, 50, 49, 49, 49,
     48, 48, 48, 22, 22, 22, 24, 24, 24, 1, 1, 1, 59, 59, 59, 51, 51, 51, 52, 52, 52},
    {72, 72, 72, 76, 76, 76, 75, 75, 75, 77, 77, 77, 74, 74, 74, 55, 55, 55, 78, 78, 78,
     181, 181, 181, 156, 156, 156, 82, 82, 82, 1, 1, 1, 59, 59, 59, 71, 71, 71, 73, 73, 73},
};

struct PadMapState {
    InputDevice* device[PAD_COUNT];
    // Joystick buttons or keyboard scan codes, depending on the device; the code itself does not
    // tell which.
    u16 map[PAD_COUNT][PAD_ACTIONS];
    u8 type[PAD_COUNT];
};

PadMapState g_pads;

// Whether the pad plays on the joystick of its own number.
bool OnOwnJoystick(u32 pad) {
    // The joystick is tested for null first, as two missing devices would otherwise compare equal.
    const InputDevice* joystick = Input_GetDevice(INPUT_PAD, pad);
    return joystick && PadMap_GetPadDevice(static_cast<i32>(pad)) == joystick;
}

}  // namespace

void PadMap_Init() {
    const u32 joysticks = Input_GetDeviceCount(INPUT_PAD);
    const u32 keyboards = Input_GetDeviceCount(INPUT_KEYBOARD);
    for (u32 pad = 0; pad < PAD_COUNT; ++pad) {
        g_pads.type[pad] = 0;
        PadMap_SetDevice(static_cast<i32>(pad), Input_GetDevice(INPUT_PAD, pad));
        PadMap_LoadJoystickDefaults(pad, 0);
    }
    if (joysticks == PAD_COUNT) return;
    // With one joystick, pad 0 keeps it and the pads from 1 on share keyboard 0, each with its own
    // row of keys. Without a keyboard they get no device and keep the joystick codes.
    for (u32 pad = joysticks; pad < PAD_COUNT; ++pad) {
        PadMap_SetDevice(static_cast<i32>(pad), keyboards ? Input_GetDevice(INPUT_KEYBOARD, 0) : nullptr);
        if (g_pads.device[pad]) PadMap_LoadKeyboardDefaults(pad, 0);
    }
}

void PadMap_SetDevice(i32 pad, InputDevice* device) {
    if (pad >= 0 && pad < static_cast<i32>(PAD_COUNT)) g_pads.device[pad] = device;
}

InputDevice* Pad_GetDevice(i32 pad) {
    return pad >= 0 && pad < static_cast<i32>(PAD_COUNT) ? g_pads.device[pad] : nullptr;
}

InputDevice* PadMap_GetPadDevice(i32 pad) { return Pad_GetDevice(pad); }

void PadMap_SetButton(u32 pad, u32 action, u16 code) {
    if (pad < PAD_COUNT && action < PAD_ACTIONS) g_pads.map[pad][action] = code;
}

u16 PadMap_GetButton(u32 pad, u32 action) {
    return pad < PAD_COUNT && action < PAD_ACTIONS ? g_pads.map[pad][action] : 0;
}

void PadMap_LoadJoystickDefaults(u32 pad, u8 type) {
    if (pad >= PAD_COUNT || type >= PAD_CONTROLLER_TYPES) return;
    // Action 4 with type 1 reads entry 4 * 3 + 1 = 13.
    for (u32 a = 0; a < PAD_ACTIONS; ++a) g_pads.map[pad][a] = kJoystick[a * PAD_CONTROLLER_TYPES + type];
}

void PadMap_LoadKeyboardDefaults(u32 pad, u8 type) {
    if (pad >= PAD_COUNT || type >= PAD_CONTROLLER_TYPES) return;
    for (u32 a = 0; a < PAD_ACTIONS; ++a) g_pads.map[pad][a] = kKeyboard[pad][a * PAD_CONTROLLER_TYPES + type];
}

// Replaces all the pad's codes, including those set with PadMap_SetButton.
void PadMap_SetControllerType(u8 pad, u8 type) {
    if (pad >= PAD_COUNT || type >= PAD_CONTROLLER_TYPES) return;
    g_pads.type[pad] = type;
    if (OnOwnJoystick(pad)) PadMap_LoadJoystickDefaults(pad, type);
    else PadMap_LoadKeyboardDefaults(pad, type);
}

u8 PadMap_GetControllerType(u8 pad) { return pad < PAD_COUNT ? g_pads.type[pad] : 0; }

// Reads the constant table, so codes changed with PadMap_SetButton do not show here.
u16 PadMap_GetKeyboardKey(u32 pad, u32 action, u8 type) {
    if (pad >= PAD_COUNT || action >= PAD_ACTIONS || type >= PAD_CONTROLLER_TYPES) return 0;
    return kKeyboard[pad][action * PAD_CONTROLLER_TYPES + type];
}

// Gives the default for type 0, whatever type the pad is set to, from the table that suits its
// present device.
u16 PadMap_GetDefaultButton(u32 pad, u32 action) {
    if (pad >= PAD_COUNT || action >= PAD_ACTIONS) return 0;
    return OnOwnJoystick(pad) ? kJoystick[action * PAD_CONTROLLER_TYPES] : kKeyboard[pad][action * PAD_CONTROLLER_TYPES];
}

char* PadMap_GetControllerName(u32 pad, char* out, u32 capacity) {
    char key[32];
    // The text keys count from 1: pad 0 is LS_CONTROLLER_1.
    Fmt_Print(key, sizeof key, "LS_CONTROLLER_%u", pad + 1);
    return Text_Get(key, 0, out, capacity);
}
