#pragma once
// Keyboard, mouse and pad input: per device 256 analogue channels with this
// frame's and last frame's value, updated once per frame.
//   keyboard: 0..237 1.0 while the key with that scan code is down
//   mouse: 0, 1 cursor x, y in client pixels within the screen; 2 left and
//     3 right button
//   pad: 0 left, 1 right, 2 up, 3 down: the stick's deflection 0..1; 4 X and
//     5 Y axis -1..1 (up positive); 14 Z and 15 Z rotation -1..1; 16..25
//     buttons; other channels up to 29 carry the mapping's values. Mapped
//     values are the DirectInput values x 1/255, never below 0.
#include "base/types.h"

struct InputMapping;

enum : u32 { INPUT_KEYBOARD = 0, INPUT_MOUSE = 1, INPUT_PAD = 2, INPUT_NONE = 3 };

constexpr u32 INPUT_CHANNELS = 256;

struct InputDevice {
    u32 type;
    InputMapping* mapping;  // pads
    u8 slot;                // keyboard
    f32 current[INPUT_CHANNELS];
    f32 previous[INPUT_CHANNELS];
};

// Once: DirectInput, up to pad-limit pads, the keyboard, the mouse.
void Input_Init();
void Input_Shutdown();
// n = 0 also drops the pads already open.
void Input_SetPadLimit(u32 n);
u32 Input_GetPadLimit();
u32 Input_GetDeviceCount(u32 type);
// Null out of range, and for pads while the pad limit is 0.
InputDevice* Input_GetDevice(u32 type, u32 index);
u32 Input_GetDeviceType(const InputDevice* device);
void Input_UpdateDevices(f32 dt);
// 0 for channels >= 256.
f32 Input_GetValue(const InputDevice* device, u16 channel);
u32 Input_IsDown(const InputDevice* device, u16 channel);
u32 Input_IsPressed(const InputDevice* device, u16 channel);
u32 Input_IsReleased(const InputDevice* device, u16 channel);
