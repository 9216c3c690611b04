/*
 * Runs modal dialogs from a module's resource tables and keeps the focus and enabled state of
 * windows. DialogBoxParamA builds a DialogState and a child window for each template item, sends
 * WM_INITDIALOG, then lets a script, the default button or the user's message loop drive the
 * dialog until EndDialog marks it ended. Clicks and selections go through Dialog_Click and
 * Dialog_Select, which change the control first and then send WM_COMMAND to the dialog procedure.
 * State is looked up by window handle in the global lists, so messages that arrive before a handle
 * is registered there get default handling.
 */
#include "os/win32/dialog.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "os/win32/dialog_internal.h"
#include "os/win32/errors.h"
#include "os/win32/message.h"
#include "os/win32/window.h"
#include "os/win32/window_internal.h"

namespace {

constexpr const char* kDialogClass = "OrxDialog";
constexpr const char* kControlClass = "OrxDialogControl";
constexpr int kComboHeight = 20;
// The longest an idle loop pass leaves the picture alone: after this time it is painted again even
// if nothing marked it dirty.
constexpr auto kRepaintPeriod = std::chrono::milliseconds(250);

// Held by pointer because DialogBoxParamA keeps a reference to its state while a nested dialog may
// grow the vector and move its elements.
std::vector<std::unique_ptr<DialogState>> g_dialogs;  // live dialogs, innermost last
// Owns the controls; DialogState::controls holds plain pointers to the same objects, in template
// order.
std::map<HWND, std::unique_ptr<DialogControl>> g_controls;
// Holds disabled windows that are not dialog controls; a control keeps the state in its own
// enabled flag.
std::set<HWND> g_disabledWindows;
HWND g_focus = nullptr;

// A resource number travels in the pointer itself and fits in 16 bits, so any higher bit means a
// real string. Test this before reading the name as text.
bool IsIntResource(LPCSTR name) { return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0; }
WORD ResourceId(LPCSTR name) { return static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)); }

const DialogTemplate* FindTemplate(const ModuleResources* resources, LPCSTR name) {
    if (!resources || !IsIntResource(name)) return nullptr;
    for (int i = 0; i < resources->dialogCount; ++i)
        if (resources->dialogs[i].id == ResourceId(name)) return resources->dialogs[i].dialog;
    return nullptr;
}

const BitmapResource* FindBitmap(const ModuleResources* resources, LPCSTR name) {
    if (!resources || !IsIntResource(name)) return nullptr;
    for (int i = 0; i < resources->bitmapCount; ++i)
        if (resources->bitmaps[i].id == ResourceId(name)) return &resources->bitmaps[i];
    return nullptr;
}

// The button type is a number under BS_TYPEMASK, not a set of flags, so it is compared whole: 0x9
// is an automatic radio button, although it also contains bit 0x1 of a default push button. A
// missing or unknown class is treated as a static control.
ControlKind KindOf(const DialogItemTemplate& item) {
    if (item.className && strcasecmp(item.className, "COMBOBOX") == 0) return ControlKind::ComboBox;
    if (item.className && strcasecmp(item.className, "BUTTON") == 0) {
        switch (item.style & BS_TYPEMASK) {
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX: return ControlKind::CheckBox;
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON: return ControlKind::RadioButton;
            case BS_GROUPBOX: return ControlKind::GroupBox;
            default: return ControlKind::PushButton;
        }
    }
    return (item.style & SS_TYPEMASK) == SS_BITMAP ? ControlKind::Picture : ControlKind::Text;
}

DialogState* DialogOf(const DialogControl& control) { return Dialog_Find(control.dialog); }

void MarkDirty(const DialogControl& control) {
    if (DialogState* d = DialogOf(control)) d->dirty = true;
}

// Answers the list messages from the two parallel vectors, which must grow and shrink together
// because one index serves both. Nothing here sends a notification; the dialog procedure hears of
// a changed selection only when it goes through Dialog_Select.
LRESULT ComboMessage(DialogControl& c, UINT message, WPARAM wParam, LPARAM lParam) {
    const int count = static_cast<int>(c.itemTexts.size());
    // WPARAM is unsigned, so an index of -1 becomes a huge value and fails this one test along
    // with those past the end.
    const bool valid = wParam < static_cast<WPARAM>(count);
    switch (message) {
        case CB_ADDSTRING:
            c.itemTexts.emplace_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
            c.itemData.push_back(0);
            MarkDirty(c);
            // The count was taken before the insertion, so it is the new item's index: the third
            // string added returns 2.
            return count;
        case CB_RESETCONTENT:
            c.itemTexts.clear();
            c.itemData.clear();
            c.selection = -1;
            MarkDirty(c);
            return TRUE;
        case CB_GETCOUNT: return count;
        case CB_GETCURSEL: return c.selection;
        case CB_SETCURSEL:
            // An index out of range, such as -1, clears the selection; the CB_ERR returned for it
            // then reports the cleared state too.
            c.selection = valid ? static_cast<int>(wParam) : -1;
            MarkDirty(c);
            return valid ? c.selection : CB_ERR;
        case CB_GETITEMDATA: return valid ? c.itemData[wParam] : CB_ERR;
        case CB_SETITEMDATA:
            if (!valid) return CB_ERR;
            c.itemData[wParam] = lParam;
            return TRUE;
        case CB_GETLBTEXTLEN: return valid ? static_cast<LRESULT>(c.itemTexts[wParam].size()) : CB_ERR;
        case CB_GETLBTEXT:
            if (!valid) return CB_ERR;
            // Copies the terminator as well, so the caller's buffer needs one byte more than
            // CB_GETLBTEXTLEN reports: "abc" has length 3 and writes 4 bytes.
            if (lParam) std::memcpy(reinterpret_cast<char*>(lParam), c.itemTexts[wParam].c_str(), c.itemTexts[wParam].size() + 1);
            return static_cast<LRESULT>(c.itemTexts[wParam].size());
        default: return 0;
    }
}

LRESULT CALLBACK ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = g_controls.find(hwnd);
    if (it == g_controls.end()) return DefWindowProcA(hwnd, message, wParam, lParam);
    DialogControl& c = *it->second;
    switch (message) {
        case WM_DESTROY:
            if (g_focus == hwnd) g_focus = nullptr;
            // This frees the control, so c must not be used after it. The focus is dropped first
            // so that g_focus does not keep the handle of a destroyed window.
            g_controls.erase(it);
            return 0;
        case BM_GETCHECK: return c.checked ? BST_CHECKED : BST_UNCHECKED;
        case BM_SETCHECK:
            // Sets this one control and sends no notification; unlike a click on an automatic
            // radio button, it leaves the rest of the group as it was.
            c.checked = wParam == BST_CHECKED;
            MarkDirty(c);
            return 0;
        case BM_CLICK:
            if (DialogState* d = DialogOf(c)) Dialog_Click(*d, c);
            return 0;
        default:
            if (c.kind == ControlKind::ComboBox && message >= CB_ADDSTRING && message <= CB_SETITEMDATA)
                return ComboMessage(c, message, wParam, lParam);
            return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// The dialog procedure sees each message first, and a nonzero answer ends the handling. What it
// declines goes to the built-in mouse and keyboard handling, and last to the few cases below.
LRESULT CALLBACK DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* d = Dialog_Find(hwnd);
    if (!d) return DefWindowProcA(hwnd, message, wParam, lParam);
    if (d->proc && d->proc(hwnd, message, wParam, lParam)) return 0;
    if (Dialog_HandleInput(*d, message, wParam, lParam)) return 0;
    switch (message) {
        case WM_CLOSE:
            // Closing is only a request: the window stays until the dialog procedure answers
            // IDCANCEL with EndDialog.
            SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return 0;
        case WM_ACTIVATE:
        case WM_SIZE:
        case WM_SHOWWINDOW:
            d->dirty = true;
            return 0;
        default: return 0;
    }
}

void RegisterClasses() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSA dialogClass{};
    dialogClass.lpfnWndProc = DialogWindowProc;
    dialogClass.lpszClassName = kDialogClass;
    WNDCLASSA controlClass{};
    controlClass.lpfnWndProc = ControlProc;
    controlClass.lpszClassName = kControlClass;
    RegisterClassA(&dialogClass);
    RegisterClassA(&controlClass);
    registered = true;
}

void CreateControls(DialogState& d, const DialogTemplate& t, HINSTANCE instance) {
    const auto* resources = reinterpret_cast<const ModuleResources*>(instance);
    for (int i = 0; i < t.itemCount; ++i) {
        const DialogItemTemplate& item = t.items[i];
        auto c = std::make_unique<DialogControl>();
        c->dialog = d.hwnd;
        // The id is an unsigned WORD, so IDC_STATIC (-1) arrives as 0xFFFF. It is turned back into
        // -1 to let lookups by IDC_STATIC match.
        c->id = static_cast<WORD>(item.id) == 0xFFFF ? -1 : item.id;
        c->kind = KindOf(item);
        c->style = item.style;
        c->enabled = !(item.style & WS_DISABLED);
        c->isDefault = c->kind == ControlKind::PushButton && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        if (c->kind == ControlKind::Picture) {
            // For a picture the text field carries a resource number, not a string; a number with
            // no entry leaves the bitmap null.
            c->bitmap = FindBitmap(resources, item.text);
        } else if (item.text && !IsIntResource(item.text)) {
            c->text = item.text;
        }
        const int x = DialogUnitsToX(item.x), y = DialogUnitsToY(item.y);
        const int w = DialogUnitsToX(item.cx);
        // A combo box ignores the template's height: closed it is kComboHeight pixels tall, and
        // Dialog_DropRect works out the open list separately.
        const int h = c->kind == ControlKind::ComboBox ? kComboHeight : DialogUnitsToY(item.cy);
        c->rect = RECT{x, y, x + w, y + h};
        HWND hwnd = CreateWindowExA(0, kControlClass, nullptr, WS_CHILD | WS_VISIBLE | item.style, x, y, w, h, d.hwnd,
                                    reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id)), instance, nullptr);
        // Without a window the control is dropped: the unique_ptr frees it here and the dialog
        // goes on without that item.
        if (!hwnd) continue;
        c->hwnd = hwnd;
        // The plain pointer has to be taken before the move below empties c. The order of this
        // vector decides the tab order and the extent of radio groups.
        d.controls.push_back(c.get());
        g_controls[hwnd] = std::move(c);
    }
}

DialogControl* FirstTabStop(DialogState& d) {
    for (DialogControl* c : d.controls)
        if ((c->style & WS_TABSTOP) && c->enabled) return c;
    return nullptr;
}

void Present(DialogState& d) {
    std::vector<DWORD> pixels;
    Dialog_Paint(d, pixels);
    // The row pitch is in bytes, four for each DWORD pixel.
    Os_WindowPresent(d.hwnd, pixels.data(), d.width * 4, d.width, d.height, OS_PIXELS_XRGB8888);
    d.dirty = false;
}

// The user's turn: messages until the dialog ends or the program quits.
void RunInteractive(DialogState& d) {
    ShowWindow(d.hwnd, SW_SHOW);
    // Dated one period back so that the first pass with an empty queue paints at once.
    auto lastPaint = std::chrono::steady_clock::now() - kRepaintPeriod;
    while (!d.ended) {
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Posts the quit again so that the message loop outside this dialog sees it too.
                // The dialog has not ended then, and DialogBoxParamA returns 0.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        // Reached only with the queue empty, so a burst of messages is handled before one repaint.
        // The window may have been destroyed by one of them.
        if (!IsWindow(d.hwnd)) return;
        const auto now = std::chrono::steady_clock::now();
        if (d.dirty || now - lastPaint >= kRepaintPeriod) {
            Present(d);
            lastPaint = now;
        }
        WaitMessage();
    }
}

bool IsVisible(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) != 0; }

}  // namespace

HINSTANCE Os_ModuleInstance(const ModuleResources* resources) {
    return reinterpret_cast<HINSTANCE>(const_cast<ModuleResources*>(resources));
}

DialogState* Dialog_Find(HWND dialog) {
    for (auto& d : g_dialogs)
        if (d->hwnd == dialog) return d.get();
    return nullptr;
}

DialogControl* Dialog_Control(HWND control) {
    auto it = g_controls.find(control);
    return it == g_controls.end() ? nullptr : it->second.get();
}

DialogControl* Dialog_Item(DialogState& dialog, int id) {
    for (DialogControl* c : dialog.controls)
        if (c->id == id) return c;
    return nullptr;
}

// SendMessageA returns after the handler has run, so callers change their state before notifying.
// The id goes in the low word and the code in the high one: id 5 with CBN_SELCHANGE gives
// 0x00010005.
void Dialog_Notify(DialogState& dialog, const DialogControl& control, int code) {
    SendMessageA(dialog.hwnd, WM_COMMAND, MAKEWPARAM(control.id, code), reinterpret_cast<LPARAM>(control.hwnd));
}

// Only the automatic button types change their own check mark; for the others the dialog procedure
// must do it when it gets BN_CLICKED. A disabled control neither changes nor notifies.
void Dialog_Click(DialogState& dialog, DialogControl& control) {
    if (!control.enabled) return;
    const DWORD type = control.style & BS_TYPEMASK;
    if (control.kind == ControlKind::CheckBox && type == BS_AUTOCHECKBOX) control.checked = !control.checked;
    if (control.kind == ControlKind::RadioButton && type == BS_AUTORADIOBUTTON) {
        // The group runs from a control with WS_GROUP to the next one.
        auto self = std::find(dialog.controls.begin(), dialog.controls.end(), &control);
        // Walks back to the nearest control with WS_GROUP, or to the first control. With radio
        // buttons A (WS_GROUP), B, C and then a button with WS_GROUP, a click on C goes back to A,
        // clears A and B, checks C and stops at the button.
        auto first = self;
        while (first != dialog.controls.begin() && !((*first)->style & WS_GROUP)) --first;
        for (auto it = first; it != dialog.controls.end(); ++it) {
            if (it != first && ((*it)->style & WS_GROUP)) break;
            if ((*it)->kind == ControlKind::RadioButton) (*it)->checked = *it == &control;
        }
    }
    dialog.dirty = true;
    Dialog_Notify(dialog, control, BN_CLICKED);
}

void Dialog_Select(DialogState& dialog, DialogControl& control, int index) {
    // The range check lets callers pass the selection plus or minus one without testing for the
    // ends of the list.
    if (!control.enabled || index < 0 || index >= static_cast<int>(control.itemTexts.size())) return;
    // Choosing the current item again is no change, so no CBN_SELCHANGE is sent.
    if (index == control.selection) return;
    control.selection = index;
    dialog.dirty = true;
    Dialog_Notify(dialog, control, CBN_SELCHANGE);
}

void Dialog_SetFocus(DialogState&, DialogControl* control) {
    if (control) SetFocus(control->hwnd);
}

DialogControl* Dialog_DefaultButton(DialogState& dialog) {
    for (DialogControl* c : dialog.controls)
        if (c->isDefault) return c;
    return nullptr;
}

// Places the open list below the control, or above it when fewer than four rows (or than the whole
// list, if shorter) fit below and more fit above. With 10 items, room for 2 below and 6 above, it
// opens upwards with 6 rows. At least one row is given even if none fits; the 2 extra pixels are
// the border.
RECT Dialog_DropRect(const DialogState& dialog, const DialogControl& control, int* visible) {
    const int count = static_cast<int>(control.itemTexts.size());
    const int below = (dialog.height - control.rect.bottom - 2) / DIALOG_ITEM_HEIGHT;
    const int above = (control.rect.top - 2) / DIALOG_ITEM_HEIGHT;
    const bool up = below < std::min(count, 4) && above > below;
    const int shown = std::max(1, std::min(count, up ? above : below));
    if (visible) *visible = shown;
    const int height = shown * DIALOG_ITEM_HEIGHT + 2;
    if (up) return RECT{control.rect.left, control.rect.top - height, control.rect.right, control.rect.top};
    return RECT{control.rect.left, control.rect.bottom, control.rect.right, control.rect.bottom + height};
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
    const DialogTemplate* t = FindTemplate(reinterpret_cast<const ModuleResources*>(instance), templateName);
    if (!t) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    RegisterClasses();
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const int width = DialogUnitsToX(t->cx), height = DialogUnitsToY(t->cy);
    // The template gives the client size; the frame is added here so that the drawing area comes
    // out at exactly width by height.
    RECT outer{0, 0, width, height};
    AdjustWindowRectEx(&outer, style, FALSE, WS_EX_DLGMODALFRAME);
    UINT desktopWidth = 0, desktopHeight = 0;
    Os_DesktopSize(&desktopWidth, &desktopHeight, nullptr);
    const int outerWidth = outer.right - outer.left, outerHeight = outer.bottom - outer.top;
    // Centres the window but keeps its top left corner on the desktop: an outer width of 900 on a
    // desktop of 800 would give -50 and is set to 0.
    const int x = std::max(0, (static_cast<int>(desktopWidth) - outerWidth) / 2);
    const int y = std::max(0, (static_cast<int>(desktopHeight) - outerHeight) / 2);

    auto state = std::make_unique<DialogState>();
    DialogState& d = *state;
    d.owner = owner;
    d.proc = proc;
    d.width = width;
    d.height = height;
    g_dialogs.push_back(std::move(state));
    // The handle is stored only when this call returns, so messages sent during creation do not
    // find the dialog and never reach proc.
    d.hwnd = CreateWindowExA(WS_EX_DLGMODALFRAME, kDialogClass, t->title, style, x, y, outerWidth, outerHeight,
                             owner, nullptr, instance, nullptr);
    if (!d.hwnd) {
        g_dialogs.pop_back();
        return -1;
    }
    const WORD templateId = ResourceId(templateName);
    CreateControls(d, *t, instance);
    // Remembered so that an owner that was already disabled stays disabled after this dialog.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (owner) EnableWindow(owner, FALSE);

    DialogControl* first = FirstTabStop(d);
    // The controls exist by now, so the handler can fill them. A nonzero answer asks for the focus
    // on the first tab stop.
    if (proc(d.hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first ? first->hwnd : nullptr), param) && first)
        SetFocus(first->hwnd);
    // Gives the focus to the first tab stop also when the handler returned zero without focusing a
    // control itself.
    if (!d.focus && !d.ended) Dialog_SetFocus(d, first);

    bool interactive = false;
    // A true result from the script skips both the off-screen press and the user's loop.
    if (!d.ended && !Dialog_RunScript(d, templateId)) {
        if (Os_VideoOffscreen()) {
            if (DialogControl* def = Dialog_DefaultButton(d)) Dialog_Click(d, *def);
        } else {
            interactive = true;
            RunInteractive(d);
        }
    }
    const INT_PTR result = d.ended ? d.result : 0;

    if (owner && ownerWasEnabled) EnableWindow(owner, TRUE);
    // ControlProc frees the controls on WM_DESTROY, so the plain pointers go first. The state
    // itself stays listed until the window is gone, because Dialog_Find still needs it for
    // messages sent meanwhile.
    d.controls.clear();
    DestroyWindow(d.hwnd);
    g_dialogs.erase(std::find_if(g_dialogs.begin(), g_dialogs.end(), [&](auto& s) { return s.get() == &d; }));
    if (interactive && owner && IsWindow(owner) && IsVisible(owner)) Os_WindowActivate(owner, true);
    return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogState* d = Dialog_Find(dialog);
    if (!d) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Only marks the end; the window and the state live on until DialogBoxParamA cleans up, so a
    // handler may keep using the dialog after this call.
    d->ended = true;
    d->result = result;
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
    DialogState* d = Dialog_Find(dialog);
    DialogControl* c = d ? Dialog_Item(*d, id) : nullptr;
    return c ? c->hwnd : nullptr;
}

int GetDlgCtrlID(HWND control) {
    DialogControl* c = Dialog_Control(control);
    return c ? c->id : 0;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return FALSE;
    SendMessageA(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    // A missing control gives 0, which reads the same as BST_UNCHECKED.
    return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

// Returns the state before the call, TRUE if the window was disabled, and not whether the call
// succeeded.
BOOL EnableWindow(HWND window, BOOL enable) {
    if (DialogControl* c = Dialog_Control(window)) {
        const BOOL wasDisabled = c->enabled ? FALSE : TRUE;
        c->enabled = enable != FALSE;
        MarkDirty(*c);
        return wasDisabled;
    }
    const BOOL wasDisabled = g_disabledWindows.count(window) ? TRUE : FALSE;
    if (enable) {
        g_disabledWindows.erase(window);
    } else if (IsWindow(window)) {
        g_disabledWindows.insert(window);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
    if (DialogControl* c = Dialog_Control(window)) return c->enabled ? TRUE : FALSE;
    return IsWindow(window) && !g_disabledWindows.count(window) ? TRUE : FALSE;
}

HWND SetFocus(HWND window) {
    const HWND previous = g_focus;
    if (window == previous) return previous;
    DialogControl* old = Dialog_Control(previous);
    DialogControl* now = Dialog_Control(window);
    if (window && !now && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Set before the notifications, so a handler that calls GetFocus already sees the new window.
    // The old control's dialog is cleared before the new one's focus is set, which keeps the
    // result right when both are in the same dialog.
    g_focus = window;
    if (old) {
        if (DialogState* d = DialogOf(*old)) {
            d->focus = nullptr;
            d->dirty = true;
            if (old->kind == ControlKind::ComboBox) Dialog_Notify(*d, *old, CBN_KILLFOCUS);
        }
    }
    if (now) {
        if (DialogState* d = DialogOf(*now)) {
            d->focus = window;
            d->dirty = true;
            if (now->kind == ControlKind::ComboBox) Dialog_Notify(*d, *now, CBN_SETFOCUS);
        }
    }
    return previous;
}

HWND GetFocus() { return g_focus; }

BOOL SetForegroundWindow(HWND window) {
    if (DialogControl* c = Dialog_Control(window)) window = c->dialog;
    if (!IsWindow(window)) return FALSE;
    // A window that is not shown yet is brought forward when it is shown.
    if (IsVisible(window)) Os_WindowActivate(window, true);
    return TRUE;
}
