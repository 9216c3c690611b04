#pragma once
// In-race menu sets: menus of items read from a configuration, such as the
// mission screens of a track.
#include "base/types.h"

struct MenuSet;

// Null when the file is missing.
MenuSet* MenuSet_Load(const char* configName);
// 0, or the hash of the selection chosen this frame.
u32 MenuSet_Update(MenuSet* set);
void MenuSet_Render(MenuSet* set);
void MenuSet_Destroy(MenuSet* set);
u32 MenuSet_IsOpen(const MenuSet* set);
void MenuSet_SetOpen(MenuSet* set, u32 open, u32 clearHistory);
// 0 when there is no menu of that name.
u32 MenuSet_GoToByName(MenuSet* set, const char* name, u32 focusFirst);
void MenuSet_SetItemText(MenuSet* set, const char* menuName, const char* itemName, const char* text);
