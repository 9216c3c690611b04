/*
 * Runs a set of menus from one pad: each update calls the current menu's callback, moves the focus
 * among its selectable items and acts on back, start or accept. Accepting an item follows its
 * link, closes the set with a selection for the caller, or goes back. Menus and items are found by
 * the hash of their names, and changes of menu end in MenuSet_GoTo, which runs the exit and enter
 * callbacks. The history holds menu indices for the way back, and an input lock set on opening and
 * closing keeps one button press from acting twice.
 */
#include "game/race/world/menuset.h"

#include <cstring>

#include "base/format.h"
#include "engine/core/hash.h"
#include "engine/platform/soundbank.h"
#include "game/frontend/padquery.h"

namespace {

// The index is signed and checked at both ends, so a focus that names no item simply counts as not
// selectable.
u32 Selectable(const Menu* menu, i32 i) {
    return i >= 0 && static_cast<u32>(i) < menu->itemCount && MenuItem_TestFlags(&menu->items[i], MENUITEM_SELECTABLE);
}

void PlaySound(const MenuSet* set, const char* name) {
    if (set->soundGroup) SoundBank_PlayByName(name, set->soundGroup, 0, 1.0f, 0, nullptr);
}

i32 FindMenu(const MenuSet* set, u32 hash) {
    for (u32 i = 0; i < set->menuCount; ++i)
        if (set->menus[i].nameHash == hash) return static_cast<i32>(i);
    // MenuSet_GoTo refuses a negative index, so callers can pass this result straight on.
    return -1;
}

MenuItem* FindItem(Menu* menu, u32 hash) {
    for (u32 i = 0; i < menu->itemCount; ++i)
        if (menu->items[i].nameHash == hash) return &menu->items[i];
    return nullptr;
}

// Back to the menu on top of the history; an empty history closes the set.
void GoBack(MenuSet* set) {
    u32 top = 0;
    if (!MenuSet_PeekHistory(set, &top)) {
        // With nowhere to go back to, the set closes as if dismissed, and MenuSet_Update answers
        // 0.
        MenuSet_SetOpen(set, 0, 1);
        return;
    }
    // No new focus is asked for, so the earlier menu shows the item it was left on. The entry is
    // popped only after the move, so the exit and enter callbacks still find it on the history.
    MenuSet_GoTo(set, static_cast<i32>(top), 0);
    MenuSet_PopHistory(set);
}

u32 Accept(MenuSet* set, Menu* menu) {
    // Heard on each accept, even when the focus is on nothing selectable.
    PlaySound(set, "select");
    if (!Selectable(menu, menu->focus)) return 0;
    const MenuItem& item = menu->items[menu->focus];
    // The kinds are tried in order: an item flagged both as link and as selection acts as a link
    // only.
    if (MenuItem_TestFlags(&item, MENUITEM_LINK)) {
        // Has to come before the move, which overwrites set->current with the target.
        if (MenuItem_TestFlags(&item, MENUITEM_ADD_TO_HISTORY))
            MenuSet_PushHistory(set, static_cast<u32>(set->current));
        if (!MenuSet_GoToByHash(set, item.linkHash, 1)) MenuSet_PopHistory(set);
    } else if (MenuItem_TestFlags(&item, MENUITEM_SELECTION)) {
        // The history is kept here, unlike when the set is dismissed. The hash travels back
        // through MenuSet_Update as its answer.
        MenuSet_SetOpen(set, 0, 0);
        return item.linkHash;
    } else if (MenuItem_TestFlags(&item, MENUITEM_BACKUP)) {
        GoBack(set);
    }
    return 0;
}

}  // namespace

Menu* MenuSet_GetCurrent(MenuSet* set) {
    if (set == nullptr || set->current < 0 || static_cast<u32>(set->current) >= set->menuCount) return nullptr;
    return &set->menus[set->current];
}

u32 MenuSet_Update(MenuSet* set) {
    if (set == nullptr || !set->open) return 0;
    Menu* menu = MenuSet_GetCurrent(set);
    if (menu == nullptr) return 0;
    // Runs before the input is looked at, and also while the input is locked.
    if (menu->update) menu->update(menu, set, 0);
    const u8 pad = set->pad;
    // Read once up front, because the unlock test at the end needs all three even when the
    // branches above it are skipped.
    const u32 back = Pad_BackPressed(pad), accept = Pad_AcceptPressed(pad), start = Pad_StartPressed(pad);
    u32 answer = 0;
    // Keeps the press that opened the set from also choosing an item in it.
    if (!(set->inputFlags & MENUSET_INPUT_LOCKED)) {
        const i32 focus = menu->focus;
        if (Pad_UpPressed(pad)) MenuSet_FocusPrevious(set);
        if (Pad_DownPressed(pad)) MenuSet_FocusNext(set, 0, 0);
        // Sounds only if the focus really moved, so pressing against either end of the list is
        // silent.
        if (menu->focus != focus) PlaySound(set, "moveFocus");
        // Back wins over start, and start over accept. With an empty history back does nothing,
        // and start closes only menus flagged for it.
        if (back && set->historyCount > 0) {
            PlaySound(set, "back");
            GoBack(set);
        } else if (start && (menu->flags & MENU_START_CLOSES) && set->historyCount == 0) {
            PlaySound(set, "back");
            MenuSet_SetOpen(set, 0, 1);
        } else if (accept) {
            answer = Accept(set, menu);
        }
    }
    // The lock falls in a frame with none of the three pressed. If this update closed the set, its
    // button still counts as pressed, so the lock just set survives.
    if (!back && !accept && !start) set->inputFlags &= ~MENUSET_INPUT_LOCKED;
    return answer;
}

u32 MenuSet_IsOpen(const MenuSet* set) { return set && set->open ? 1 : 0; }

void MenuSet_SetOpen(MenuSet* set, u32 open, u32 clearHistory) {
    // Asking for the state the set is already in changes nothing: the history is not cleared and
    // the input is not locked.
    if (set == nullptr || (set->open != 0) == (open != 0)) return;
    set->open = open ? 1 : 0;
    if (clearHistory) MenuSet_ClearHistory(set);
    set->inputFlags |= MENUSET_INPUT_LOCKED;
    if (!open) set->pad = MENUSET_ANY_PAD;
}

u32 MenuSet_GoToByName(MenuSet* set, const char* name, u32 focusFirst) {
    return set && name ? MenuSet_GoToByHash(set, Hash_String(name, 1, 1), focusFirst) : 0;
}

u32 MenuSet_GoToByHash(MenuSet* set, u32 hash, u32 focusFirst) {
    return set ? MenuSet_GoTo(set, FindMenu(set, hash), focusFirst) : 0;
}

u32 MenuSet_GoTo(MenuSet* set, i32 index, u32 focusFirst) {
    if (set == nullptr || index < 0 || static_cast<u32>(index) >= set->menuCount) return 0;
    Menu* previous = MenuSet_GetCurrent(set);
    Menu* next = &set->menus[index];
    // Going to the menu already shown runs neither callback. The exit callback still sees the old
    // menu as current.
    if (previous != next && previous && previous->exit) previous->exit(previous, set, 0);
    set->current = index;
    // MenuSet_FocusNext works on the current menu, so this has to follow the change of index. It
    // also precedes the enter callback, which can therefore override the focus.
    if (focusFirst) MenuSet_FocusNext(set, 1, 1);
    if (previous != next && next->enter) next->enter(next, set, 0);
    return 1;
}

void MenuSet_FocusPrevious(MenuSet* set) {
    Menu* menu = MenuSet_GetCurrent(set);
    if (menu == nullptr) return;
    // There is no wrap-around: if nothing selectable lies above, the focus stays.
    for (i32 i = menu->focus - 1; i >= 0; --i) {
        if (Selectable(menu, i)) {
            menu->focus = i;
            return;
        }
    }
}

void MenuSet_FocusNext(MenuSet* set, u32 fromStart, u32 preferInitSelected) {
    Menu* menu = MenuSet_GetCurrent(set);
    if (menu == nullptr) return;
    const i32 first = fromStart ? 0 : menu->focus + 1;
    // The marked items get a pass of their own first: if items 1 and 2 are selectable and only 2
    // is marked, the focus goes to 2, while the pass below would have stopped at 1.
    if (preferInitSelected) {
        for (i32 i = first; i < static_cast<i32>(menu->itemCount); ++i) {
            if (Selectable(menu, i) && MenuItem_TestFlags(&menu->items[i], MENUITEM_INIT_SELECTED)) {
                menu->focus = i;
                return;
            }
        }
    }
    // If this finds nothing either, the focus is left unchanged.
    for (i32 i = first; i < static_cast<i32>(menu->itemCount); ++i) {
        if (Selectable(menu, i)) {
            menu->focus = i;
            return;
        }
    }
}

void MenuSet_PushHistory(MenuSet* set, u32 menuIndex) {
    if (set == nullptr) return;
    // Moves the entries down by one to make room: with 16 held, entry 0 is dropped and the new
    // index goes into place 15.
    if (set->historyCount == MENUSET_HISTORY) {
        for (u32 i = 1; i < MENUSET_HISTORY; ++i) set->history[i - 1] = set->history[i];
        --set->historyCount;
    }
    set->history[set->historyCount++] = menuIndex;
}

u32 MenuSet_PopHistory(MenuSet* set) {
    if (set == nullptr || set->historyCount == 0) return 0;
    --set->historyCount;
    return 1;
}

u32 MenuSet_PeekHistory(const MenuSet* set, u32* out) {
    if (set == nullptr || set->historyCount == 0) return 0;
    if (out) *out = set->history[set->historyCount - 1];
    return 1;
}

void MenuSet_ClearHistory(MenuSet* set) {
    if (set) set->historyCount = 0;
}

void MenuSet_SetItemText(MenuSet* set, const char* menuName, const char* itemName, const char* text) {
    if (set == nullptr || menuName == nullptr || itemName == nullptr) return;
    const i32 index = FindMenu(set, Hash_String(menuName, 1, 1));
    if (index < 0) return;
    MenuItem* item = FindItem(&set->menus[index], MenuItem_HashName(itemName));
    // Items without a text buffer of their own are left alone. A null text empties the buffer.
    if (item && item->text && item->text->ownText) Fmt_Copy(item->text->ownText, MENU_TEXT_CAPACITY, text ? text : "");
}

u32 MenuItem_HashName(const char* name) {
    char bare[MENU_TEXT_CAPACITY];
    // Works on a copy, so the caller's name stays untouched. The name itself must not be null, as
    // its first character is read at once.
    Fmt_Copy(bare, name[0] == '{' ? name + 1 : name);
    const size_t length = std::strlen(bare);
    // The length test covers an empty name and a lone "{", which leave nothing to look at.
    if (length > 0 && bare[length - 1] == '}') bare[length - 1] = '\0';
    return Hash_String(bare, 1, 1);
}

u32 MenuItem_TestFlags(const MenuItem* item, u32 flags) { return item && (item->flags & flags) ? 1 : 0; }
void MenuItem_SetFlags(MenuItem* item, u32 flags, u32 on) {
    if (item) item->flags = on ? item->flags | flags : item->flags & ~flags;
}
u32 MenuProps_TestFlags(u32 propsFlags, u32 flags) { return propsFlags & flags ? 1 : 0; }
void MenuProps_SetFlags(u32* propsFlags, u32 flags, u32 on) {
    if (propsFlags) *propsFlags = on ? *propsFlags | flags : *propsFlags & ~flags;
}
