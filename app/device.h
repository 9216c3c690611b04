#pragma once
// Choosing the rendering sub-system, the video mode and the input device,
// from the command line ("quiet", "fullscreen" with "Width" and "Height") or
// through the "Device Selection" dialog and its "Advanced Settings".
#include "base/types.h"

enum : int {
    DLG_DEVICE_SELECTION = 104,
    DLG_ADVANCED_SETTINGS = 105,
    BMP_DEVICE_SELECTION = 104,
    IDC_OUTPUT_DEVICE = 1000,
    IDC_SCREEN_MODE = 1001,
    IDC_EXIT = 1002,
    IDC_USE_KEYBOARD = 1008,
    IDC_USE_CONTROLLER = 1009,
    IDC_ALL_MODES = 1012,
    IDC_ADVANCED = 1017,
    IDC_DYNAMIC_CONTENT = 1018,
    IDC_ANISOTROPIC = 1020,
    IDC_ANTIALIASING = 1021,
    IDC_ADVANCED_LIGHTING = 1022,
    IDC_OKAY = 1023,
    IDC_REFLECTIONS = 1024,
};

// 1 when a sub-system and a video mode were set; 0 when there is none, the
// dialog was left with "E&xit", or the rendering core refused them. Runs
// between opening and starting the rendering core.
u32 Device_Select();
