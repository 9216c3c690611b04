#pragma once
// A dialog of every control kind the dialog layer handles, as resource 7:
// a check box, two radio buttons, a drop-down list, a disabled button, a
// button with a mnemonic, OK and a label.
#include "os/win32/dialog.h"

namespace dialog_fixture {

enum : WORD { kCheck = 10, kRadioA = 11, kRadioB = 12, kList = 13, kDisabled = 14, kGo = 15 };

inline constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
inline const DialogItemTemplate kItems[] = {
    {"BUTTON", "Check", kCheck, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 5, 80, 10},
    {"BUTTON", "Radio A", kRadioA, kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 5, 20, 80, 10},
    {"BUTTON", "Radio B", kRadioB, kChild | BS_AUTORADIOBUTTON, 5, 32, 80, 10},
    {"COMBOBOX", "", kList, kChild | WS_TABSTOP | WS_GROUP | CBS_DROPDOWNLIST, 5, 46, 100, 60},
    {"BUTTON", "Off", kDisabled, kChild | WS_DISABLED | WS_TABSTOP | BS_PUSHBUTTON, 5, 120, 40, 14},
    {"BUTTON", "&Go", kGo, kChild | WS_TABSTOP | BS_PUSHBUTTON, 50, 120, 40, 14},
    {"BUTTON", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 95, 120, 40, 14},
    {"STATIC", "A label", static_cast<WORD>(IDC_STATIC), kChild | SS_LEFT, 110, 5, 60, 20},
};
inline const DialogTemplate kTemplate = {"Test", WS_POPUP | WS_CAPTION, "MS Sans Serif", 8, 180, 140, kItems,
                                  static_cast<int>(sizeof(kItems) / sizeof(kItems[0]))};
inline const DialogResource kDialogs[] = {{7, &kTemplate}};
inline const ModuleResources kResources = {kDialogs, 1, nullptr, 0};

}  // namespace dialog_fixture
