#pragma once
// Where the devices' states come from: the script named by ORX_INPUT, or the
// real keyboard, mouse and game controllers through SDL2.
#include "base/types.h"
#include "os/win32/windef.h"

struct JoystickInfo {
    GUID instance;
    GUID product;
    char name[MAX_PATH];
    bool forceFeedback;
};

struct JoystickState {
    f32 axes[8];  // X, Y, Z, Rx, Ry, Rz, slider 0, slider 1: -1.0 .. 1.0
    i32 pov[4];   // hundredths of a degree, -1 centred
    u8 buttons[32];
};

// Opened by each DirectInput object, closed by its release; the first open
// reads the script or starts SDL's controllers. False when a named script
// cannot be read.
bool Source_Open();
void Source_Close();

// Activation of the application: foreground devices lose their acquisition
// whenever it goes inactive; the loss count tells them that it happened.
bool Source_IsAppActive();
u32 Source_GetLossCount();
void Source_SetAppActive(bool active);

u32 Source_GetJoystickCount();
const JoystickInfo* Source_GetJoystick(u32 index);  // null when out of range
int Source_FindJoystick(const GUID& instance);     // index or -1

void Source_ReadKeyboard(u8 keys[256]);
// Motion since the last read, wheel in 1/120 notches, eight buttons.
void Source_ReadMouse(i32* dx, i32* dy, i32* wheel, u8 buttons[8]);
// False when the controller is gone.
bool Source_ReadJoystick(u32 index, JoystickState* out);
