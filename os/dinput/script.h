#pragma once
// Scripted input: the devices' states frame by frame from a text file (the
// format is described in dinput.h).
#include "base/types.h"
#include "os/dinput/source.h"

constexpr u32 kScriptMaxPads = 16;

// Reads a script and starts its clock at frame 0; false when the file cannot
// be read (no script is then active).
bool Script_Load(const char* path);
void Script_Unload();
bool Script_IsActive();
void Script_AdvanceFrame();
u32 Script_GetFrame();

void Script_ReadKeyboard(u8 keys[256]);
// Cursor position, wheel notches turned since the last call, eight buttons.
void Script_ReadMouse(i32* x, i32* y, i32* wheelNotches, u8 buttons[8]);
u32 Script_GetPadCount();
bool Script_IsPadForceFeedback(u32 pad);
void Script_ReadPad(u32 pad, JoystickState* out);
