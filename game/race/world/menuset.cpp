#include "game/race/world/menuset.h"

// PLACEHOLDER (issue 53): no menu sets are read yet.
MenuSet* MenuSet_Load(const char*) { return nullptr; }
// PLACEHOLDER (issue 53)
u32 MenuSet_Update(MenuSet*) { return 0; }
// PLACEHOLDER (issue 53)
void MenuSet_Render(MenuSet*) {}
// PLACEHOLDER (issue 53)
void MenuSet_Destroy(MenuSet*) {}
// PLACEHOLDER (issue 53)
u32 MenuSet_IsOpen(const MenuSet*) { return 0; }
// PLACEHOLDER (issue 53)
void MenuSet_SetOpen(MenuSet*, u32, u32) {}
// PLACEHOLDER (issue 53)
u32 MenuSet_GoToByName(MenuSet*, const char*, u32) { return 0; }
// PLACEHOLDER (issue 53)
void MenuSet_SetItemText(MenuSet*, const char*, const char*, const char*) {}
