// The save slots' file names. A slot's file has one name in every language,
// "Save1" to "Save8" (the names the English texts gave the slots), so that a
// player who changes the game's language still finds his saves. A save
// written under a translated slot name by an earlier version is still found
// while the game shows that language, and the next save into its slot moves
// it to the fixed name.
#include <strings.h>

#include "base/format.h"
#include "engine/core/savegame.h"
#include "engine/core/text.h"
#include "game/frontend/memcard_internal.h"

namespace {

// The slot's name in the texts of the language shown; empty when the texts
// have none or it is the fixed name.
void TranslatedName(u32 slot, char* out, u32 capacity) {
    char key[32], fixed[SAVEGAME_NAME_CAPACITY];
    Fmt_Print(key, sizeof key, "LS_MEMCARD_FILENAME%u", slot + 1);
    out[0] = '\0';
    if (Text_CountByHash(Text_HashId(key)) == 0) return;
    Text_Get(key, 0, out, capacity);
    MemCardUI_SlotFileName(slot, fixed, sizeof fixed);
    if (strcasecmp(out, fixed) == 0) out[0] = '\0';
}

}  // namespace

void MemCardUI_SlotFileName(u32 slot, char* out, u32 capacity) { Fmt_Print(out, capacity, "Save%u", slot + 1); }

void MemCardUI_SlotFileOnCard(char card, u32 slot, char* out, u32 capacity) {
    char translated[SAVEGAME_NAME_CAPACITY];
    TranslatedName(slot, translated, sizeof translated);
    MemCardUI_SlotFileName(slot, out, capacity);
    if (translated[0] && !MemCard_FileExists(card, out) && MemCard_FileExists(card, translated)) {
        Fmt_Copy(out, capacity, translated);
    }
}

u32 MemCardUI_IsSlotFile(const char* name) {
    for (u32 slot = 0; slot < MEMCARD_SLOTS; ++slot) {
        char fixed[SAVEGAME_NAME_CAPACITY], translated[SAVEGAME_NAME_CAPACITY];
        MemCardUI_SlotFileName(slot, fixed, sizeof fixed);
        TranslatedName(slot, translated, sizeof translated);
        if (strcasecmp(name, fixed) == 0 || (translated[0] && strcasecmp(name, translated) == 0)) return 1;
    }
    return 0;
}

void MemCardUI_RemoveTranslatedSlotFile(char card, u32 slot) {
    char translated[SAVEGAME_NAME_CAPACITY];
    TranslatedName(slot, translated, sizeof translated);
    if (!translated[0]) return;
    // The save under the fixed name is written: a failure to remove the old
    // copy leaves it unseen behind the new one, and the save stands.
    MemCardUI& ui = MemCardUI_State();
    const u32 result = ui.result;
    MemCard_DeleteSlot(card, translated);
    ui.result = result;
}
