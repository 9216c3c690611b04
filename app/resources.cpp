/*
 * Holds the device dialogs and their picture as tables in memory. The tables build on each other:
 * item arrays, templates that point at them, lists that pair an id with a template or bitmap, and
 * kResources over both lists. The picture's pixels are computed, not stored: App_GetResources
 * draws them on its first call, before it hands out the tables that point at them.
 */
#include "app/resources.h"

#include "app/device.h"

namespace {

constexpr DWORD kStatic = WS_CHILD | WS_VISIBLE | SS_LEFT;
constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefault = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kCheck = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// No WS_TABSTOP here: the first radio button of a group adds it with WS_GROUP, so Tab stops at the
// group and the arrow keys move within it.
constexpr DWORD kRadio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
// A drop-down list lets the user pick an entry but not type one.
constexpr DWORD kList = WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST;

// IDC_STATIC is -1 in Win32, so the cast gives 0xFFFF, shared by the items that need no id of
// their own.
constexpr WORD kNoId = static_cast<WORD>(IDC_STATIC);

// The four numbers are x, y, width and height in dialog units; the heights of 100 and 120 for the
// combo boxes take in the opened list. Array order is also tab order, and WS_GROUP on the Advanced
// Settings button ends the radio group before it. The first item names its bitmap by number
// instead of holding text.
const DialogItemTemplate kDeviceSelectionItems[] = {
    {"STATIC", MAKEINTRESOURCEA(BMP_DEVICE_SELECTION), kNoId, WS_CHILD | WS_VISIBLE | SS_BITMAP, 7, 7, 64, 30},
    {"STATIC",
     "If you are unsure what these settings mean, just click on the 'Play the Game' button below. This will use the "
     "recommended default settings.",
     kNoId, kStatic, 80, 7, 175, 36},
    {"STATIC", "Choose your required output device: ", kNoId, kStatic, 7, 48, 248, 9},
    {"COMBOBOX", "", IDC_OUTPUT_DEVICE, kList, 7, 58, 248, 100},
    {"STATIC", "Select a screen resolution:", kNoId, kStatic, 7, 78, 248, 9},
    {"COMBOBOX", "", IDC_SCREEN_MODE, kList, 7, 88, 248, 120},
    {"BUTTON", "Display all available modes", IDC_ALL_MODES, kCheck, 7, 108, 200, 10},
    {"BUTTON", "Input device", kNoId, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 7, 122, 248, 38},
    {"BUTTON", "Play using your keyboard", IDC_USE_KEYBOARD, kRadio | WS_GROUP | WS_TABSTOP, 15, 133, 230, 10},
    {"BUTTON", "Play using game controller/joystick", IDC_USE_CONTROLLER, kRadio, 15, 146, 230, 10},
    {"BUTTON", "Advanced Settings >>>", IDC_ADVANCED, kButton | WS_GROUP, 7, 168, 96, 14},
    {"BUTTON", "&Play the Game", IDOK, kDefault, 125, 168, 70, 14},
    {"BUTTON", "E&xit", IDC_EXIT, kButton, 200, 168, 55, 14},
};

// The default button, which Enter presses, carries IDC_OKAY here, while the first dialog uses IDOK
// for its own.
const DialogItemTemplate kAdvancedSettingsItems[] = {
    {"STATIC", "Options: ", kNoId, kStatic, 7, 7, 236, 9},
    {"BUTTON", "Enable dynamic content delivery. (Recommended)", IDC_DYNAMIC_CONTENT, kCheck, 15, 18, 228, 10},
    {"STATIC", "Basic Settings: ", kNoId, kStatic, 7, 34, 236, 9},
    {"STATIC", "These settings are recommended for video cards with 32 MB of video memory or more.", kNoId, kStatic,
     15, 44, 228, 18},
    {"BUTTON", "Improved Texture Filtering. (Anisotropic filtering)", IDC_ANISOTROPIC, kCheck, 15, 64, 228, 10},
    {"BUTTON", "Enhanced Edge Smoothing. (Anti-aliasing)", IDC_ANTIALIASING, kCheck, 15, 76, 228, 10},
    {"STATIC", "Advanced Settings", kNoId, kStatic, 7, 92, 236, 9},
    {"STATIC",
     "These settings are recommended for a Pentium 4 class processor with a video card with 128 MB of video memory.",
     kNoId, kStatic, 15, 102, 228, 18},
    {"BUTTON", "Advanced Lighting Techniques.", IDC_ADVANCED_LIGHTING, kCheck, 15, 122, 228, 10},
    {"BUTTON", "Realtime World Reflections.", IDC_REFLECTIONS, kCheck, 15, 134, 228, 10},
    {"STATIC",
     "Warning: these settings may have unexpected results on some configurations. If they do, launch the game again "
     "and keep the default settings.",
     kNoId, kStatic, 7, 150, 236, 26},
    {"BUTTON", "&Okay", IDC_OKAY, kDefault, 193, 176, 50, 14},
};

// DS_CENTER places the dialogs, so the templates give only a size, 262 x 189 and 250 x 197 units.
constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;

const DialogTemplate kDeviceSelection = {
    "Device Selection", kDialogStyle, "MS Sans Serif", 8, 262, 189, kDeviceSelectionItems,
    static_cast<int>(sizeof(kDeviceSelectionItems) / sizeof(kDeviceSelectionItems[0])),
};

const DialogTemplate kAdvancedSettings = {
    "Advanced Settings", kDialogStyle, "MS Sans Serif", 8, 250, 197, kAdvancedSettingsItems,
    static_cast<int>(sizeof(kAdvancedSettingsItems) / sizeof(kAdvancedSettingsItems[0])),
};

const DialogResource kDialogs[] = {
    {DLG_DEVICE_SELECTION, &kDeviceSelection},
    {DLG_ADVANCED_SETTINGS, &kAdvancedSettings},
};

// The picture: a chequered flag on a blue sky.
constexpr int kPictureWidth = 96;
// With a dialog font of 6 x 13 pixels, the item's 64 x 30 units come to 64 * 6 / 4 = 96 by 30 * 13
// / 8 = 48.75 pixels, close to this size.
constexpr int kPictureHeight = 48;
// One 0xRRGGBB value per pixel, row after row. Not constant, as DrawPicture fills it at run time;
// kBitmaps needs only its address.
DWORD g_picture[kPictureWidth * kPictureHeight];

void DrawPicture() {
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            // Each row adds 2 to green and to blue. Row 47 adds 0x5E and brings blue to 0xFE; a
            // row 48 would carry into green, so the height cannot grow with this step.
            DWORD c = 0x3060A0 + static_cast<DWORD>(y) * 0x000202;
            // Every second strip of 12 columns sits one row lower.
            const int fx = x - 16, fy = y - 8 - (x / 12) % 2;  // the cloth waves
            // Squares of 8 pixels, eight across and four down. At x 24, y 8, fx is 8 and fy is 0,
            // so (1 + 0) % 2 picks the dark colour.
            if (fx >= 0 && fx < 64 && fy >= 0 && fy < 32) c = ((fx / 8 + fy / 8) % 2) ? 0x101010 : 0xF0F0F0;
            if (x >= 12 && x < 15 && y >= 6) c = 0x604020;  // the pole
            g_picture[y * kPictureWidth + x] = c;
        }
    }
}

const BitmapResource kBitmaps[] = {
    {BMP_DEVICE_SELECTION, kPictureWidth, kPictureHeight, g_picture},
};

const ModuleResources kResources = {
    kDialogs, static_cast<int>(sizeof(kDialogs) / sizeof(kDialogs[0])),
    kBitmaps, static_cast<int>(sizeof(kBitmaps) / sizeof(kBitmaps[0])),
};

}  // namespace

const ModuleResources* App_GetResources() {
    // A local static is initialised once, so later calls skip the drawing; the comma expression
    // only gives it a value.
    static const bool drawn = (DrawPicture(), true);
    (void)drawn;
    return &kResources;
}
