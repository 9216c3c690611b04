/*
 * Chooses the output device and video mode, from the command line or from a dialog, and starts
 * them in the engine. Device_Select resets g_selection and lists the devices; the dialog
 * procedures then write the user's choice into the same record. The lists carry engine indices as
 * item data, and these indices go to the engine once the dialog has ended. A full-screen choice
 * puts up the blank window before the mode is set.
 */
#include "app/device.h"

#include "app/appframe.h"
#include "app/appstate.h"
#include "app/blankwindow.h"
#include "engine/core/engineflags.h"
#include "base/format.h"
#include "engine/core/cmdline.h"
#include "engine/platform/input.h"
#include "os/win32/dialog.h"
#include "os/win32/window.h"
#include "renderlib/src/device.h"

namespace {

constexpr i32 kMaxSubSystems = 16;

// Shared by the dialog procedures and Device_Select, which resets it on every call. The two index
// members are engine indices, while defaultPosition is a position in the mode list.
struct Selection {
    i32 subSystemCount;
    SubSystemInfo subSystems[kMaxSubSystems];
    i32 subSystemIndex;
    i32 modeIndex;
    u32 allModes;
    i32 defaultPosition;  // list position of 800 x 600 at 32 bits
    u32 useKeyboard;
};

Selection g_selection;

bool Listed(const VideoMode& mode) {
    if (g_selection.allModes) return true;
    // Guards the division below against a height of 0.
    if (mode.height <= 0) return false;
    const f32 ratio = static_cast<f32>(mode.width) / static_cast<f32>(mode.height);
    // The narrow band around 4/3 allows for float rounding. 1024 x 768 gives about 1.33333 and
    // passes, while 1280 x 1024 gives 1.25 and is left out although its size is within the limits.
    return ratio >= 1.3333234f && ratio <= 1.3333434f && mode.width >= 640 && mode.width <= 1280 &&
           mode.height >= 480 && mode.height <= 1024 && mode.depth == 32;
}

// Stores an engine index with each entry, because the filter and the two passes make list
// positions differ from engine indices.
LRESULT AddItem(HWND dialog, int list, const char* text, i32 data) {
    const LRESULT position = SendDlgItemMessageA(dialog, list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageA(dialog, list, CB_SETITEMDATA, static_cast<WPARAM>(position), data);
    return position;
}

// Full-screen modes first (those that pass the filter unless all modes are
// shown), then the windowed modes.
void FillModeList(HWND dialog) {
    SendDlgItemMessageA(dialog, IDC_SCREEN_MODE, CB_RESETCONTENT, 0, 0);
    const i32 count = EngineGetNumVideoModes();
    char text[96];
    VideoMode mode{};
    for (i32 i = 0; i < count; ++i) {
        if (!EngineGetVideoModeInfo(&mode, i) || !(mode.flags & VideoModeExclusive) || !Listed(mode)) continue;
        Fmt_Print(text, sizeof(text), "%d x %d - %d bit %s", mode.width, mode.height, mode.depth, "(Fullscreen)");
        const LRESULT position = AddItem(dialog, IDC_SCREEN_MODE, text, i);
        if (mode.width == 800 && mode.height == 600 && mode.depth == 32)
            g_selection.defaultPosition = static_cast<i32>(position);
    }
    // The second pass takes the modes that are not exclusive; neither the size filter nor the
    // all-modes box applies to them.
    for (i32 i = 0; i < count; ++i) {
        if (!EngineGetVideoModeInfo(&mode, i) || (mode.flags & VideoModeExclusive)) continue;
        Fmt_Print(text, sizeof(text), "%d x %d - %s", mode.width, mode.height, "(Window)");
        AddItem(dialog, IDC_SCREEN_MODE, text, i);
    }
}

i32 ItemData(HWND dialog, int list, LRESULT position) {
    return static_cast<i32>(SendDlgItemMessageA(dialog, list, CB_GETITEMDATA, static_cast<WPARAM>(position), 0));
}

// Setting the selection by message sends no CBN_SELCHANGE, so the mode index has to be updated by
// hand.
void SelectDefaultMode(HWND dialog) {
    SendDlgItemMessageA(dialog, IDC_SCREEN_MODE, CB_SETCURSEL, static_cast<WPARAM>(g_selection.defaultPosition), 0);
    g_selection.modeIndex = ItemData(dialog, IDC_SCREEN_MODE, g_selection.defaultPosition);
}

void OutputDeviceChanged(HWND dialog) {
    const LRESULT position = SendDlgItemMessageA(dialog, IDC_OUTPUT_DEVICE, CB_GETCURSEL, 0, 0);
    const i32 chosen = ItemData(dialog, IDC_OUTPUT_DEVICE, position);
    // The dialog procedure calls this for every notification of the device list, such as opening
    // or closing it. Without this check each of them would rebuild the mode list and lose the
    // chosen mode.
    if (chosen == g_selection.subSystemIndex) return;
    g_selection.subSystemIndex = chosen;
    // The engine is switched first, since FillModeList reads the modes from it.
    EngineSetSubSystem(chosen);
    FillModeList(dialog);
    SelectDefaultMode(dialog);
}

INT_PTR InitDeviceSelection(HWND dialog) {
    SetForegroundWindow(dialog);
    g_selection.allModes = IsDlgButtonChecked(dialog, IDC_ALL_MODES);
    char text[SubSystemNameLength + 1];
    for (i32 i = 0; i < g_selection.subSystemCount; ++i) {
        Fmt_Print(text, sizeof(text), "%s", g_selection.subSystems[i].name);
        AddItem(dialog, IDC_OUTPUT_DEVICE, text, i);
    }
    SendDlgItemMessageA(dialog, IDC_OUTPUT_DEVICE, CB_SETCURSEL, 0, 0);
    // Position 0 is the fallback when the list has no 800 x 600 mode at 32 bits.
    g_selection.defaultPosition = 0;
    FillModeList(dialog);
    SelectDefaultMode(dialog);
    SetFocus(GetDlgItem(dialog, IDC_OUTPUT_DEVICE));

    // The input layer is started before its pads are counted. Without a pad the controller choice
    // is disabled and the keyboard preselected.
    Input_Init();
    if (Input_GetDeviceCount(INPUT_PAD) == 0) {
        CheckDlgButton(dialog, IDC_USE_KEYBOARD, BST_CHECKED);
        CheckDlgButton(dialog, IDC_USE_CONTROLLER, BST_UNCHECKED);
        EnableWindow(GetDlgItem(dialog, IDC_USE_CONTROLLER), FALSE);
        g_selection.useKeyboard = 1;
    } else {
        CheckDlgButton(dialog, IDC_USE_CONTROLLER, BST_CHECKED);
        EnableWindow(GetDlgItem(dialog, IDC_USE_CONTROLLER), TRUE);
        g_selection.useKeyboard = 0;
    }
    // FALSE tells the dialog manager to keep the focus set above.
    return FALSE;
}

// Showing all modes or not: the list is made again and the mode index taken
// from the position chosen before; a position the shorter list no longer has
// gives the default position.
void AllModesClicked(HWND dialog) {
    // Read before the list is rebuilt, because the reset drops the selection.
    const LRESULT before = SendDlgItemMessageA(dialog, IDC_SCREEN_MODE, CB_GETCURSEL, 0, 0);
    g_selection.allModes = IsDlgButtonChecked(dialog, IDC_ALL_MODES);
    // No device has index -1, so OutputDeviceChanged gets past its equality check and refills the
    // list even though the device is the same.
    g_selection.subSystemIndex = -1;
    OutputDeviceChanged(dialog);
    const LRESULT count = SendDlgItemMessageA(dialog, IDC_SCREEN_MODE, CB_GETCOUNT, 0, 0);
    // With position 12 chosen before and 5 entries left, the default position is used; position 3
    // would be kept.
    const LRESULT position = before >= 0 && before < count ? before : g_selection.defaultPosition;
    g_selection.modeIndex = ItemData(dialog, IDC_SCREEN_MODE, position);
}

INT_PTR CALLBACK AdvancedSettingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    struct Box {
        int id;
        u32 flag;
    };
    // One table serves both directions: the boxes are set from the flags when the dialog opens,
    // and the flags from the boxes on the okay button. A new option needs just another row.
    static constexpr Box kBoxes[] = {
        {IDC_DYNAMIC_CONTENT, ENGINEFLAG_DYNAMICCONTENT}, {IDC_ANISOTROPIC, ENGINEFLAG_ANISOTROPIC},
        {IDC_ANTIALIASING, ENGINEFLAG_ANTIALIASING},      {IDC_ADVANCED_LIGHTING, ENGINEFLAG_HDRBLOOM},
        {IDC_REFLECTIONS, ENGINEFLAG_FULLREFLECT},
    };
    if (message == WM_INITDIALOG) {
        // Whether the user may change the dynamic content option is governed by a flag of its own.
        EnableWindow(GetDlgItem(dialog, IDC_DYNAMIC_CONTENT), EngineFlags_Test(ENGINEFLAG_CHANGEDYNAMICCONTENT));
        for (const Box& box : kBoxes)
            CheckDlgButton(dialog, box.id, EngineFlags_Test(box.flag) ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_OKAY && HIWORD(wParam) == BN_CLICKED) {
        for (const Box& box : kBoxes) EngineFlags_Set(box.flag, IsDlgButtonChecked(dialog, box.id) == BST_CHECKED);
        // This procedure turns the viewport effects on but does not turn them off again when the
        // boxes are cleared.
        if (EngineFlags_Test(ENGINEFLAG_HDRBLOOM | ENGINEFLAG_FULLREFLECT))
            EngineFlags_Set(ENGINEFLAG_VIEWPORTEFFECTS, 1);
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}

// Ends the dialog with 1 to go on or 0 to leave, which Device_Select tests. Choices are written to
// g_selection as they are made, so the OK button has no mode or device left to collect.
INT_PTR CALLBACK DeviceSelectionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return InitDeviceSelection(dialog);
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_OUTPUT_DEVICE) {
        OutputDeviceChanged(dialog);
        return TRUE;
    }
    if (id == IDC_SCREEN_MODE) {
        // Other notifications of the mode list carry no new choice and are left to the default
        // handling.
        if (code != CBN_SELCHANGE) return FALSE;
        const LRESULT position = SendDlgItemMessageA(dialog, IDC_SCREEN_MODE, CB_GETCURSEL, 0, 0);
        g_selection.modeIndex = ItemData(dialog, IDC_SCREEN_MODE, position);
        return TRUE;
    }
    if (code != BN_CLICKED) return FALSE;
    switch (id) {
        case IDC_ALL_MODES: AllModesClicked(dialog); return TRUE;
        case IDC_USE_KEYBOARD: g_selection.useKeyboard = 1; return TRUE;
        case IDC_USE_CONTROLLER: g_selection.useKeyboard = 0; return TRUE;
        case IDOK:
            EndDialog(dialog, 1);
            // EndDialog only marks the dialog to close and returns, so this still runs. The limit
            // of 0 is set just when the keyboard was chosen.
            if (g_selection.useKeyboard == 1) Input_SetPadLimit(0);
            return TRUE;
        case IDC_EXIT: EndDialog(dialog, 0); return TRUE;
        case IDC_ADVANCED:
            DialogBoxParamA(App_GetRecord()->instance, MAKEINTRESOURCEA(DLG_ADVANCED_SETTINGS), dialog,
                            AdvancedSettingsProc, 0);
            return TRUE;
        default: return FALSE;
    }
}

// The last full-screen mode of that size (any depth), else mode 0.
i32 FullScreenMode(i32 width, i32 height) {
    i32 found = 0;
    const i32 count = EngineGetNumVideoModes();
    VideoMode mode{};
    for (i32 i = 0; i < count; ++i)
        if (EngineGetVideoModeInfo(&mode, i) && (mode.flags & VideoModeExclusive) && mode.width == width &&
            mode.height == height)
            found = i;
    // The loop does not stop at the first match: with matching modes 3 and 7, the result is 7.
    return found;
}

}  // namespace

// Returns 1 once the device and mode are set, and 0 when there is no device, the user leaves the
// dialog or the engine refuses the choice.
u32 Device_Select() {
    Selection& s = g_selection;
    s = Selection{};
    s.subSystemCount = EngineGetNumSubSystems();
    if (s.subSystemCount <= 0) return 0;
    // Devices beyond the array's 16 entries are ignored; without the limit the loop would write
    // past its end.
    if (s.subSystemCount > kMaxSubSystems) s.subSystemCount = kMaxSubSystems;
    for (i32 i = 0; i < s.subSystemCount; ++i) EngineGetSubSystemInfo(&s.subSystems[i], i);
    s.subSystemIndex = EngineGetCurrentSubSystem();

    u32 count = 0;
    char** tokens = CmdLine_GetTokens(&count);
    u32 quiet = 0, forceWindow = 0, fullscreen = 0;
    // These sizes stand unless the command line gives others, and matter only for the fullscreen
    // option.
    i32 width = 800, height = 600;
    CmdLine_GetFlags(count, tokens, 1, "quiet", &quiet, "forcewindow", &forceWindow, nullptr);
    CmdLine_GetFlags(count, tokens, 1, "quiet", &quiet, "fullscreen", &fullscreen, nullptr);
    CmdLine_GetInts(count, tokens, 1, "Width", &width, "Height", &height, nullptr);

    u32 fullScreen = 0;
    // The fullscreen option wins over quiet, and both skip the dialog. With quiet alone the mode
    // index stays 0 from the reset above.
    if (fullscreen) {
        s.modeIndex = FullScreenMode(width, height);
        fullScreen = 1;
    } else if (!quiet) {
        AppRecord* record = App_GetRecord();
        if (DialogBoxParamA(record->instance, MAKEINTRESOURCEA(DLG_DEVICE_SELECTION), record->window,
                            DeviceSelectionProc, 0) == 0)
            return 0;
        VideoMode mode{};
        fullScreen = EngineGetVideoModeInfo(&mode, s.modeIndex) && (mode.flags & VideoModeExclusive) ? 1 : 0;
    }
    // The documented rule plays the start-up movies here; they play once the
    // file layer has started instead (App_StartupModules), as the list and
    // the movies cannot be found before it.
    if (fullScreen) {
        SetCursor(nullptr);
        BlankWindow_Create(App_GetRecord()->instance);
    }
    // The device goes first because the mode index counts within its modes; if it is refused, the
    // mode is not tried.
    if (!EngineSetSubSystem(s.subSystemIndex) || !EngineSetVideoMode(s.modeIndex)) return 0;
    VideoMode mode{};
    // The mode is looked up again because the command-line paths have not checked it:
    // FullScreenMode may have fallen back to mode 0, and quiet uses mode 0 unseen. A windowed mode
    // leaves the screen size and the fullScreen member untouched.
    if (EngineGetVideoModeInfo(&mode, s.modeIndex) && (mode.flags & VideoModeExclusive)) {
        App_SetScreenSize(static_cast<u32>(mode.width), static_cast<u32>(mode.height));
        App_GetRecord()->fullScreen = 1;
    }
    return 1;
}
