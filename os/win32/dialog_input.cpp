// The mouse and the keyboard in a dialog.
#include <cctype>

#include "os/win32/dialog_internal.h"
#include "os/win32/message.h"

namespace {

constexpr UINT kF4 = 0x73;

// Shared by all dialogs: KeyDown sets it and WM_KEYUP clears it, so that Tab can tell its
// direction.
bool g_shift = false;

// The right and bottom edges are outside: a rect from 10 to 20 holds 10 to 19, so controls that
// touch never both match.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

bool TakesInput(const DialogControl& c) {
    return c.enabled && c.kind != ControlKind::Text && c.kind != ControlKind::GroupBox &&
           c.kind != ControlKind::Picture;
}

DialogControl* ControlAt(DialogState& d, int x, int y) {
    for (DialogControl* c : d.controls)
        if (TakesInput(*c) && Inside(c->rect, x, y)) return c;
    return nullptr;
}

DialogControl* Focused(DialogState& d) { return Dialog_Control(d.focus); }

// Scrolls the open list just far enough to show the highlight. With 4 rows visible from item 0,
// moving to item 6 makes the top 6 - 4 + 1 = 3, which shows items 3 to 6. A list must be open,
// since d.dropped is dereferenced.
void KeepHighlightShown(DialogState& d) {
    int visible = 0;
    Dialog_DropRect(d, *d.dropped, &visible);
    if (d.highlight < d.top) d.top = d.highlight;
    if (d.highlight >= d.top + visible) d.top = d.highlight - visible + 1;
    if (d.top < 0) d.top = 0;
}

void OpenList(DialogState& d, DialogControl& c) {
    if (c.itemTexts.empty()) return;
    // Must be set before KeepHighlightShown, which measures the list through it.
    d.dropped = &c;
    d.highlight = c.selection >= 0 ? c.selection : 0;
    d.top = 0;
    KeepHighlightShown(d);
    d.dirty = true;
    Dialog_Notify(d, c, CBN_DROPDOWN);
}

// Takes the list out of the state before notifying, so a handler finds it already closed.
// CBN_CLOSEUP comes before any CBN_SELCHANGE, and the latter is sent only if the choice differs
// from the selection.
void CloseList(DialogState& d, bool choose) {
    DialogControl* c = d.dropped;
    const int chosen = d.highlight;
    d.dropped = nullptr;
    d.dirty = true;
    if (!c) return;
    Dialog_Notify(d, *c, CBN_CLOSEUP);
    if (choose) Dialog_Select(d, *c, chosen);
}

int ItemAt(const DialogState& d, int x, int y) {
    RECT r = Dialog_DropRect(d, *d.dropped, nullptr);
    if (!Inside(r, x, y)) return -1;
    // Skips the one-pixel border, then adds the scroll offset: with top at 3, a point in the
    // second row is item 4.
    const int index = d.top + (y - r.top - 1) / DIALOG_ITEM_HEIGHT;
    return index < static_cast<int>(d.dropped->itemTexts.size()) ? index : -1;
}

void MoveFocus(DialogState& d, int step) {
    const int n = static_cast<int>(d.controls.size());
    if (n == 0) return;
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (d.controls[i]->hwnd == d.focus) at = i;
    // Without a focused control the start is chosen so that the first step lands on an end: the
    // first control going forwards, the last going backwards.
    const int start = at >= 0 ? at : (step > 0 ? n - 1 : 0);
    for (int k = 1; k <= n; ++k) {
        // The remainder of a negative number is negative in C++, so n is added before the second
        // one: from 0 of 5 controls, a step back gives -1, then 4.
        const int i = ((start + step * k) % n + n) % n;
        DialogControl* c = d.controls[i];
        if ((c->style & WS_TABSTOP) && TakesInput(*c)) {
            Dialog_SetFocus(d, c);
            return;
        }
    }
}

// The next radio button of the focused one's group, forwards or backwards.
void MoveInGroup(DialogState& d, DialogControl& from, int step) {
    const int n = static_cast<int>(d.controls.size());
    int at = 0;
    while (at < n && d.controls[at] != &from) ++at;
    for (int i = at + step; i >= 0 && i < n; i += step) {
        DialogControl* c = d.controls[i];
        // Going forwards, a control with WS_GROUP already belongs to the next group, so the search
        // stops before trying it.
        if (step > 0 && (c->style & WS_GROUP)) return;
        if (c->kind == ControlKind::RadioButton && c->enabled) {
            Dialog_SetFocus(d, c);
            Dialog_Click(d, *c);
            return;
        }
        // Going backwards, the control with WS_GROUP is the first member of the group, so it is
        // tried above before the search stops.
        if (step < 0 && (c->style & WS_GROUP)) return;
    }
}

bool Mnemonic(DialogState& d, char key) {
    const char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
    for (size_t i = 0; i < d.controls.size(); ++i) {
        DialogControl* c = d.controls[i];
        const std::string& t = c->text;
        for (size_t k = 0; k + 1 < t.size(); ++k) {
            if (t[k] != '&') continue;
            // A doubled ampersand is a literal one. In "Save && E&xit" the pair is skipped and x
            // is the letter that counts.
            if (t[k + 1] == '&') {
                ++k;
                continue;
            }
            // Only the first marked letter of a text counts; if it differs, the search goes on
            // with the next control.
            if (std::tolower(static_cast<unsigned char>(t[k + 1])) != wanted) break;
            // A label hands the focus to the control after it.
            if (c->kind == ControlKind::Text && i + 1 < d.controls.size()) c = d.controls[i + 1];
            // A match that cannot take input ends the search, even if a later control has the same
            // letter.
            if (!TakesInput(*c)) return false;
            Dialog_SetFocus(d, c);
            // A combo box only receives the focus; the others are also clicked.
            if (c->kind != ControlKind::ComboBox) Dialog_Click(d, *c);
            return true;
        }
    }
    return false;
}

bool ListKey(DialogState& d, UINT key) {
    const int count = static_cast<int>(d.dropped->itemTexts.size());
    switch (key) {
        case VK_UP:
            if (d.highlight > 0) --d.highlight;
            break;
        case VK_DOWN:
            if (d.highlight + 1 < count) ++d.highlight;
            break;
        case VK_PRIOR: d.highlight = 0; break;
        case VK_NEXT: d.highlight = count - 1; break;
        // Returns at once because CloseList clears d.dropped, which KeepHighlightShown below would
        // dereference.
        case VK_RETURN: CloseList(d, true); return true;
        case VK_ESCAPE:
        case kF4: CloseList(d, false); return true;
        // An open list swallows other keys, so Tab cannot move the focus away while it is shown.
        default: return true;
    }
    KeepHighlightShown(d);
    d.dirty = true;
    return true;
}

bool KeyDown(DialogState& d, UINT key) {
    // Recorded before the open list takes the key, so the state is right once the list closes.
    if (key == VK_SHIFT) g_shift = true;
    if (d.dropped) return ListKey(d, key);
    DialogControl* focused = Focused(d);
    switch (key) {
        case VK_TAB: MoveFocus(d, g_shift ? -1 : 1); return true;
        case VK_ESCAPE: SendMessageA(d.hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); return true;
        case VK_RETURN: {
            // A focused push button takes Enter ahead of the default button.
            DialogControl* target = focused && focused->kind == ControlKind::PushButton ? focused
                                                                                         : Dialog_DefaultButton(d);
            if (target) Dialog_Click(d, *target);
            return true;
        }
        default: break;
    }
    if (!focused) return false;
    if (focused->kind == ControlKind::ComboBox) {
        switch (key) {
            case VK_UP:
            case VK_LEFT: Dialog_Select(d, *focused, focused->selection - 1); return true;
            case VK_DOWN:
            case VK_RIGHT: Dialog_Select(d, *focused, focused->selection + 1); return true;
            case VK_SPACE:
            case kF4: OpenList(d, *focused); return true;
            default: return false;
        }
    }
    if (key == VK_SPACE) {
        Dialog_Click(d, *focused);
        return true;
    }
    if (focused->kind == ControlKind::RadioButton && (key == VK_UP || key == VK_LEFT)) MoveInGroup(d, *focused, -1);
    if (focused->kind == ControlKind::RadioButton && (key == VK_DOWN || key == VK_RIGHT)) MoveInGroup(d, *focused, 1);
    // Arrow keys count as handled even where they moved nothing.
    return key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT;
}

}  // namespace

// Gets the messages the dialog procedure declined; true means handled, and DialogWindowProc then
// stops.
bool Dialog_HandleInput(DialogState& d, UINT message, WPARAM wParam, LPARAM lParam) {
    // The casts through short keep the sign, so a pointer left of the window reads as -1 and not
    // as 65535.
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    switch (message) {
        case WM_LBUTTONDOWN: {
            if (d.dropped) {
                const int item = ItemAt(d, x, y);
                if (item >= 0) d.highlight = item;
                // A click outside the open list closes it without choosing and is used up by that;
                // a control under the pointer does not get it.
                CloseList(d, item >= 0);
                return true;
            }
            DialogControl* c = ControlAt(d, x, y);
            if (!c) return true;
            if (c->style & WS_TABSTOP || c->kind == ControlKind::ComboBox) Dialog_SetFocus(d, c);
            if (c->kind == ControlKind::ComboBox) {
                OpenList(d, *c);
            } else {
                // The press only arms the control. The click happens on release, and only if the
                // pointer is inside again, so dragging off cancels it.
                d.pressed = c;
                d.pressedInside = true;
                d.dirty = true;
            }
            return true;
        }
        case WM_MOUSEMOVE:
            if (d.dropped) {
                const int item = ItemAt(d, x, y);
                if (item >= 0 && item != d.highlight) {
                    d.highlight = item;
                    d.dirty = true;
                }
            }
            if (d.pressed) {
                const bool inside = Inside(d.pressed->rect, x, y);
                if (inside != d.pressedInside) d.dirty = true;
                d.pressedInside = inside;
            }
            return true;
        case WM_LBUTTONUP: {
            DialogControl* c = d.pressed;
            const bool inside = d.pressedInside && c && Inside(c->rect, x, y);
            // Cleared before the click, because the handler may run for long or open another
            // dialog and must not find the button still pressed.
            d.pressed = nullptr;
            d.dirty = true;
            if (inside) Dialog_Click(d, *c);
            return true;
        }
        case WM_KEYDOWN: return KeyDown(d, static_cast<UINT>(wParam));
        case WM_KEYUP:
            if (wParam == VK_SHIFT) g_shift = false;
            return true;
        case WM_SYSKEYDOWN:
            if (wParam == VK_DOWN || wParam == VK_UP) {
                DialogControl* focused = Focused(d);
                if (d.dropped) {
                    // Alt with an up or down arrow closes an open list and keeps the highlighted
                    // item, unlike Escape.
                    CloseList(d, true);
                } else if (focused && focused->kind == ControlKind::ComboBox) {
                    OpenList(d, *focused);
                }
                return true;
            }
            if ((wParam >= 'A' && wParam <= 'Z') || (wParam >= '0' && wParam <= '9'))
                return Mnemonic(d, static_cast<char>(wParam));
            return false;
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR: return true;
        default: return false;
    }
}
