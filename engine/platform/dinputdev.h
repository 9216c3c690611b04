#pragma once
// DirectInput devices handed out through numbered slots. Each slot reads its
// device once per poll into 256 integer channels: buttons and keys hold 1
// while down, -1 on the first poll after release, else 0.
//   keyboard: channel = scan code
//   mouse: 1..9 buttons, 33 X motion, 34 Y motion negated, 35 wheel
//   game controller: 1..32 buttons, 33 X, 34 Y negated (up positive), 35 Z,
//     36 X rotation, 37 Y rotation negated, 38 Z rotation, 39, 40 sliders,
//     41..44 points of view (0 when centred)
//   mouse and controller: 45/46 channel 33 below/above 0, 47/48 channel 34
//     below/above 0, as buttons.
#include "base/types.h"

enum : u32 { DINPUT_KIND_NONE = 0, DINPUT_KIND_KEYBOARD = 1, DINPUT_KIND_MOUSE = 2, DINPUT_KIND_PAD = 3 };

constexpr u8 DINPUT_NO_SLOT = 255;
constexpr u32 DINPUT_CHANNELS = 256;

// Creates DirectInput, the keyboard, the mouse and the attached controllers
// (at most six, each once), with slotCount slots. 0 when slotCount is 0 or
// DirectInput, the keyboard or the mouse cannot be set up.
u32 DInput_Init(u8 slotCount);
void DInput_Shutdown();
// Every device acquired (active) or released.
void DInput_SetActive(u32 active);
// A free slot bound to a device of that kind, or DINPUT_NO_SLOT.
u8 DInput_OpenSlot(u32 kind);
void DInput_CloseSlot(u8 slot);
// Reads the slot's device; 0 when it could not (a lost device is
// re-acquired for the next poll).
u32 DInput_Poll(u8 slot);
// 0 for channels >= 256 and for slots without valid data.
u32 DInput_IsDown(u8 slot, u32 channel);
// No step of the game asks for up or released channels (these two); kept with the channel queries, tests check them.
u32 DInput_IsUp(u8 slot, u32 channel);
u32 DInput_IsReleased(u8 slot, u32 channel);
i32 DInput_GetChannel(u8 slot, u32 channel);
