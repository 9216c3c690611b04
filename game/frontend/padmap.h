#pragma once
// Pad mapping: each of the four pads is bound to an input device and maps 14
// actions to codes of that device, from built-in layouts (three controller
// types for joysticks, three per pad for the shared keyboard).
#include "base/types.h"

struct InputDevice;

constexpr u32 PAD_COUNT = 4;
constexpr u32 PAD_ACTIONS = 14;
constexpr u32 PAD_CONTROLLER_TYPES = 3;

enum : u32 {
    PAD_ACTION_UP = 0,
    PAD_ACTION_DOWN = 1,
    PAD_ACTION_LEFT = 2,
    PAD_ACTION_RIGHT = 3,
    PAD_ACTION_ACCEPT = 4,
    PAD_ACTION_5 = 5,
    PAD_ACTION_6 = 6,
    PAD_ACTION_BACK = 7,
    PAD_ACTION_KEYBOARD_BACK = 10,
};

// Binds the joysticks to the first pads and the keyboard to the rest.
void PadMap_Init();
// Binds the device (null: none) to the pad; pads out of range are ignored.
void PadMap_SetDevice(i32 pad, InputDevice* device);
// Null for a pad without a device or out of range.
InputDevice* Pad_GetDevice(i32 pad);
// The same device, as the default-button lookup asks for it.
InputDevice* PadMap_GetPadDevice(i32 pad);
// No step of the game sets a single code (a pad's map only ever comes whole
// from a layout); tests set one to show the layouts win it back.
void PadMap_SetButton(u32 pad, u32 action, u16 code);
u16 PadMap_GetButton(u32 pad, u32 action);
void PadMap_LoadJoystickDefaults(u32 pad, u8 type);
void PadMap_LoadKeyboardDefaults(u32 pad, u8 type);
// Types above 2 are refused.
void PadMap_SetControllerType(u8 pad, u8 type);
u8 PadMap_GetControllerType(u8 pad);
// The key of the pad's keyboard layout of that type for the action, whatever
// device the pad is bound to; 0 out of range.
u16 PadMap_GetKeyboardKey(u32 pad, u32 action, u8 type);
// The type-0 code of the pad's device kind, whatever its map and type.
u16 PadMap_GetDefaultButton(u32 pad, u32 action);
// The localised name "LS_CONTROLLER_<pad + 1>", cut to the capacity; returns out.
char* PadMap_GetControllerName(u32 pad, char* out, u32 capacity);
