#pragma once
// In-race menu sets: menus of items read from one configuration (such as a
// track's mission screens). Items carry text and image properties, may be
// selectable, and may link to another menu, return a selection or go back.
// The set keeps a history of menus for going back and is driven by one pad.
#include "base/types.h"
#include "engine/objects/callback.h"

struct BitmapFont;
struct ImageQuad;
struct Menu;
struct MenuSet;

// Named menu callbacks, called as (menu, set, value).
using MenuCallback = void (*)(Menu* menu, MenuSet* set, u32 value);
template <>
struct CallbackKindOf<MenuCallback> {
    static constexpr CallbackKind value = CALLBACK_MENU;
};

constexpr u32 MENUSET_HISTORY = 16;
constexpr u32 MENU_TEXT_CAPACITY = 1024;
constexpr u8 MENUSET_ANY_PAD = 255;

// Item flags.
enum : u32 {
    MENUITEM_LINK = 1,
    MENUITEM_SELECTION = 2,
    MENUITEM_SELECTABLE = 4,
    MENUITEM_ADD_TO_HISTORY = 8,
    MENUITEM_INIT_SELECTED = 16,
    MENUITEM_BACKUP = 32,
};
// Text property flags.
enum : u32 { MENUTEXT_CENTRED = 1, MENUTEXT_SECONDARY_FONT = 2 };
// Image property flags.
enum : u32 { MENUIMAGE_SUBTRACTIVE = 1, MENUIMAGE_ADDITIVE = 2 };
// Menu flags.
enum : u32 { MENU_START_CLOSES = 2 };
// Set input flags.
enum : u32 { MENUSET_INPUT_LOCKED = 1 };

struct MenuTextProps {
    u32 flags;
    u32 textId;     // 0: the own text
    char* ownText;  // MENU_TEXT_CAPACITY characters, when there is no text id
    i32 occurrence;
    BitmapFont* font;
    f32 position[2];
    f32 scale, selScale, rateToSel, rateFromSel;
    u8 colour[4], selColour[4];
    f32 currentScale;
};

struct MenuImageProps {
    u32 flags;
    ImageQuad* image;
    f32 position[2];
    f32 size[2];  // -1, -1: the image's own
    f32 selSize[2];
    f32 rates[4];  // to the selected size per axis, then from it
    f32 currentSize[2];
};

struct MenuItem {
    u32 nameHash;
    MenuImageProps* image;
    MenuTextProps* text;
    f32* values;  // two, when the item has any
    u32 flags;
    u32 linkHash;  // target menu or selection
    u32* selectionLinks;
    u32 selectionLinkCount;
};

struct Menu {
    i32 focus;
    u32 nameHash;
    MenuCallback initialise, shutdown, update, enter, exit, render;
    MenuItem* items;
    u32 itemCount;
    u32 flags;
};

struct MenuSet {
    u32 menuCount;
    Menu* menus;
    u32 historyCount;
    u32 history[MENUSET_HISTORY];
    i32 current;
    u32 open;
    u8 pad;
    u32 inputFlags;
    u32 soundGroup;
};

// Null when the file is missing.
MenuSet* MenuSet_Load(const char* configName);
// 0, or the hash of the selection chosen this frame.
u32 MenuSet_Update(MenuSet* set);
void MenuSet_Render(MenuSet* set);
void MenuSet_Destroy(MenuSet* set);
u32 MenuSet_IsOpen(const MenuSet* set);
// On a change: the history cleared when asked and the input locked until the
// buttons are released; closing hands the set back to any pad.
void MenuSet_SetOpen(MenuSet* set, u32 open, u32 clearHistory);
// Make a menu current; 0 when there is none of that name or index. With
// focusFirst the focus goes to the first selectable item marked selected
// first, else to the first selectable item.
u32 MenuSet_GoToByName(MenuSet* set, const char* name, u32 focusFirst);
u32 MenuSet_GoToByHash(MenuSet* set, u32 hash, u32 focusFirst);
u32 MenuSet_GoTo(MenuSet* set, i32 index, u32 focusFirst);
Menu* MenuSet_GetCurrent(MenuSet* set);
void MenuSet_FocusPrevious(MenuSet* set);
void MenuSet_FocusNext(MenuSet* set, u32 fromStart, u32 preferInitSelected);
// A full history forgets its oldest entry.
void MenuSet_PushHistory(MenuSet* set, u32 menuIndex);
u32 MenuSet_PopHistory(MenuSet* set);
u32 MenuSet_PeekHistory(const MenuSet* set, u32* out);
void MenuSet_ClearHistory(MenuSet* set);
// Copies the text (cut to the buffer) into that item's own text.
void MenuSet_SetItemText(MenuSet* set, const char* menuName, const char* itemName, const char* text);

// The hash of an item's name, with or without its braces: "{fare}" and
// "fare" name the same item.
u32 MenuItem_HashName(const char* name);

// An item's flags (MENUITEM_*) and a text's or image's property flags
// (MENUTEXT_*, MENUIMAGE_*): the test answers 1 when any of the flags is
// set; the set turns them on or off. A null item or flag word reads 0 and
// takes no write.
u32 MenuItem_TestFlags(const MenuItem* item, u32 flags);
void MenuItem_SetFlags(MenuItem* item, u32 flags, u32 on);
u32 MenuProps_TestFlags(u32 propsFlags, u32 flags);
void MenuProps_SetFlags(u32* propsFlags, u32 flags, u32 on);
