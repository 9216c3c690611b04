#pragma once
// What the dialog modules share: the live dialogs and their controls.
#include <string>
#include <vector>

#include "os/win32/dialog.h"

enum class ControlKind { PushButton, CheckBox, RadioButton, GroupBox, ComboBox, Text, Picture };

struct DialogControl {
    HWND hwnd = nullptr;
    HWND dialog = nullptr;
    int id = 0;
    ControlKind kind = ControlKind::Text;
    DWORD style = 0;
    std::string text;
    RECT rect{};  // in the dialog's client pixels
    bool enabled = true;
    bool checked = false;
    bool isDefault = false;
    std::vector<std::string> itemTexts;
    std::vector<LPARAM> itemData;
    int selection = -1;
    const BitmapResource* bitmap = nullptr;
};

struct DialogState {
    HWND hwnd = nullptr;
    HWND owner = nullptr;
    DLGPROC proc = nullptr;
    std::vector<DialogControl*> controls;  // template order
    bool ended = false;
    INT_PTR result = 0;
    HWND focus = nullptr;
    int width = 0;  // client size in pixels
    int height = 0;
    DialogControl* pressed = nullptr;  // a button held down with the mouse
    bool pressedInside = false;
    DialogControl* dropped = nullptr;  // an open drop-down list
    int highlight = -1;
    int top = 0;  // first item shown in the open list
    bool dirty = true;
};

// Pixels per dialog unit (the base units of an 8-point dialog font).
inline int DialogUnitsToX(int units) { return units * 3 / 2; }
inline int DialogUnitsToY(int units) { return units * 13 / 8; }

DialogState* Dialog_Find(HWND dialog);
DialogControl* Dialog_Control(HWND control);
DialogControl* Dialog_Item(DialogState& dialog, int id);

// What a user's click on the control does: a check box toggles, a radio
// button is checked and the rest of its group unchecked; then BN_CLICKED.
void Dialog_Click(DialogState& dialog, DialogControl& control);
// The user chooses item index of a drop-down list: CBN_SELCHANGE.
void Dialog_Select(DialogState& dialog, DialogControl& control, int index);
void Dialog_Notify(DialogState& dialog, const DialogControl& control, int code);
void Dialog_SetFocus(DialogState& dialog, DialogControl* control);
DialogControl* Dialog_DefaultButton(DialogState& dialog);

// The open list of a drop-down control: its rectangle and how many items fit.
RECT Dialog_DropRect(const DialogState& dialog, const DialogControl& control, int* visible);
constexpr int DIALOG_ITEM_HEIGHT = 13;

// Draws the dialog into pixels (width x height, 0x00RRGGBB).
void Dialog_Paint(const DialogState& dialog, std::vector<DWORD>& pixels);
// Mouse and keyboard messages of the dialog window; false when not handled.
bool Dialog_HandleInput(DialogState& dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Answers the dialog from the ORX_DIALOG script; false when no script is set.
bool Dialog_RunScript(DialogState& dialog, WORD templateId);
