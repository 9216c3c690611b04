#pragma once
// Modal dialogs built from the program's own dialog templates, with push
// buttons, check boxes, radio buttons, drop-down lists, static texts, group
// boxes and pictures. A dialog is drawn in its own window with a built-in
// bitmap font and answers the mouse and the keyboard: Tab and Shift+Tab move
// the focus, Space presses the focused button, Enter the default button,
// Escape and closing the window send IDCANCEL, the arrow keys move through
// a drop-down list or a group of radio buttons, Alt with an underlined
// letter presses that control.
//
// Resources: an instance handle names a module's resource table; make one
// with Os_ModuleInstance. Dialog and bitmap resources are found by number
// (MAKEINTRESOURCEA).
//
// Scripted answers (environment variable ORX_DIALOG=FILE, read when a dialog
// starts and the variable names another file than before): the file holds
// blocks, each headed by a line
//     dialog ID
// and answers the runs of the dialog with that template number in order: the
// first run of dialog 104 takes the first block of 104, the second run the
// second one. The lines of a block act like the user, in order:
//     click ID             presses the button (a check box toggles, a radio
//                          button is checked)
//     check ID 0|1         a check box or radio button clicked when its state
//                          differs
//     select ID N          list position N of a drop-down list is chosen
//     select ID "TEXT"     the item with exactly that text is chosen
// '#' starts a comment; blank lines are skipped. Lines that name no control,
// a disabled control or a missing item are reported on stderr and skipped.
// When a block is used up (or a dialog has none) and the dialog is still
// open, its default button is pressed. Without a script the dialog waits for
// the user, except when video runs off-screen (ORX_VIDEO=offscreen, or no
// display): then the default button is pressed at once. A dialog that is
// still open after that ends with 0.
#include <cstdint>

#include "os/win32/message.h"
#include "os/win32/window.h"

typedef std::intptr_t INT_PTR;
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// One control of a dialog template. Coordinates are dialog units. The class
// is "BUTTON", "COMBOBOX" or "STATIC"; for a static picture (SS_BITMAP) the
// text is the bitmap resource (MAKEINTRESOURCEA).
struct DialogItemTemplate {
    LPCSTR className;
    LPCSTR text;
    WORD id;
    DWORD style;
    short x, y, cx, cy;
};

struct DialogTemplate {
    LPCSTR title;
    DWORD style;
    LPCSTR fontName;
    WORD pointSize;
    short cx, cy;
    const DialogItemTemplate* items;
    int itemCount;
};

struct DialogResource {
    WORD id;
    const DialogTemplate* dialog;
};

// A picture of width x height 0x00RRGGBB pixels, rows top down.
struct BitmapResource {
    WORD id;
    int width;
    int height;
    const DWORD* pixels;
};

struct ModuleResources {
    const DialogResource* dialogs;
    int dialogCount;
    const BitmapResource* bitmaps;
    int bitmapCount;
};

// The instance handle of a module with these resources.
HINSTANCE Os_ModuleInstance(const ModuleResources* resources);

// Messages.
#define WM_INITDIALOG 0x0110
#define WM_NEXTDLGCTL 0x0028

// Control ids of the standard answers.
#define IDOK 1
#define IDCANCEL 2

// Button styles, notifications and messages.
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_GROUPBOX 0x00000007L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_TYPEMASK 0x0000000FL
#define BN_CLICKED 0
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_CLICK 0x00F5
#define BST_UNCHECKED 0
#define BST_CHECKED 1

// Drop-down list styles, notifications and messages.
#define CBS_DROPDOWNLIST 0x0003L
#define CBN_SELCHANGE 1
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_ADDSTRING 0x0143
#define CB_RESETCONTENT 0x014B
#define CB_SETCURSEL 0x014E
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_ERR (-1)

// Static styles.
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_BITMAP 0x0000000EL
#define SS_TYPEMASK 0x0000001FL
#define IDC_STATIC (-1)

// Dialog and control styles.
#define DS_MODALFRAME 0x80L
#define DS_CENTER 0x0800L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L

#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))

#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

// Runs the dialog modally over owner and returns the value given to
// EndDialog; -1 when the template does not exist or the window cannot be
// made.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);

// Enabling applies to dialog controls; other windows keep taking input.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
// The keyboard focus: a dialog control, or a window.
HWND SetFocus(HWND window);
HWND GetFocus();
BOOL SetForegroundWindow(HWND window);
