#pragma once
// The list of sound devices found at start-up.
#include "base/types.h"
#include "os/win32/windef.h"

struct SoundDeviceEntry {
    GUID guid;
    char description[128];
    u32 primary;  // 1 for the default device (enumerated without a GUID)
};

// The enumeration callback: appends the device to the list and counts it.
BOOL CALLBACK Sound_EnumDeviceCallback(GUID* guid, LPCSTR description, LPCSTR module, LPVOID context);

// Lists the devices anew; the list lives until SoundDevice_ForgetAll.
void SoundDevice_Enumerate();
void SoundDevice_ForgetAll();
