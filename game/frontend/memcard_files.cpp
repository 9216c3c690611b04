// The save record's file operations on the cards' save slots.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "base/format.h"
#include "engine/core/savegame.h"
#include "game/frontend/memcard_internal.h"

namespace {

constexpr u32 kNameCapacity = SAVEGAME_NAME_CAPACITY;

// Source of the free space in bytes. MemCard_SetFreeSpaceSource turns null into the disk's own
// function, so this can be called without a test.
MemCardFreeSpace g_freeSpace = Save_GetFreeDiskSpace;

// Asks MemCard_GetCards, so while an autosave is armed this test also refreshes cardPresent and
// may set cardChanged.
bool HasCard(char card) {
    char cards[MEMCARD_MAX_CARDS];
    const u32 count = MemCard_GetCards(cards);
    return std::find(cards, cards + count, card) != cards + count;
}

u32 Fail(u32 code) {
    MemCardUI_State().result = code;
    return 0;
}

// Steps common to load and header read: the card, the save, its folder.
bool OpenSlot(char card, const char* fileName, char* name, char* folder) {
    MemCardUI_State().result = MEMCARD_OK;
    if (!HasCard(card)) return Fail(MEMCARD_NO_CARD);
    if (!MemCard_FileExists(card, fileName)) return Fail(MEMCARD_FAILED);
    // MemCard_FileExists has already refused a null name and one too long for this buffer, so
    // nothing is cut off here.
    Fmt_Print(name, kNameCapacity, "%c%s", card, fileName);
    if (!SaveGame_MakeFolder(card, name, folder)) return Fail(MEMCARD_FAILED);
    return true;
}

}  // namespace

u32 MemCard_Save(char card, const char* fileName, u32 skipSpaceCheck) {
    MemCardUI& ui = MemCardUI_State();
    ui.result = MEMCARD_OK;
    if (!HasCard(card)) return Fail(MEMCARD_NO_CARD);
    // The record's size in KB is turned back into bytes for the comparison. RunWork skips the test
    // when the slot's file is being replaced.
    if (!skipSpaceCheck && MemCard_GetFreeSpace() < SaveGame_SizeInKB(SAVE_RECORD_BYTES) * 1024) {
        return Fail(MEMCARD_NO_SPACE);
    }
    char name[kNameCapacity], folder[SAVEGAME_PATH_CAPACITY];
    // No existence check came before, so the length is tested here: a result as large as the
    // buffer means the name did not fit.
    if (Fmt_Print(name, sizeof name, "%c%s", card, fileName) >= sizeof name) return Fail(MEMCARD_FAILED);
    if (!SaveGame_MakeFolder(card, name, folder)) return Fail(MEMCARD_FAILED);
    // Bytes the builder leaves alone are then zero, not remains of the record last saved or
    // loaded.
    std::memset(ui.record, 0, sizeof ui.record);
    SaveRecord_Build(ui.record, ui.record + SAVE_PROGRESS_OFFSET, ui.record + SAVE_OPTIONS_OFFSET);
    SaveRecord_SetHeaderChecksum(ui.record);
    SaveRecord_SetChecksum(ui.record);  // after the header's: it covers it
    if (!SaveGame_WriteFile(folder, name, ui.record, SAVE_RECORD_BYTES)) return Fail(MEMCARD_FAILED);
    return 1;
}

u32 MemCard_Load(char card, const char* fileName) {
    MemCardUI& ui = MemCardUI_State();
    char name[kNameCapacity], folder[SAVEGAME_PATH_CAPACITY];
    if (!OpenSlot(card, fileName, name, folder)) return 0;
    // Read into a copy: the buffer keeps the last good record when this one
    // is refused.
    u8 record[SAVE_RECORD_BYTES];
    // The size is compared first, so a file cut short or too long is refused before its bytes are
    // read; the total is checked only after a full read.
    if (SaveGame_GetFileSize(folder, name) != SAVE_RECORD_BYTES ||
        !SaveGame_ReadFile(folder, name, record, SAVE_RECORD_BYTES) || !SaveRecord_CheckTotal(record)) {
        return Fail(MEMCARD_FAILED);
    }
    std::memcpy(ui.record, record, sizeof record);
    SaveRecord_Restore(ui.record, ui.record + SAVE_PROGRESS_OFFSET, ui.record + SAVE_OPTIONS_OFFSET);
    return 1;
}

// The caller's buffer must hold SAVE_HEADER_BYTES. It is read into directly, so it may be altered
// even when 0 is returned.
u32 MemCard_ReadHeader(char card, const char* fileName, u8* out120) {
    char name[kNameCapacity], folder[SAVEGAME_PATH_CAPACITY];
    if (!OpenSlot(card, fileName, name, folder)) return 0;
    if (SaveGame_GetFileSize(folder, name) != SAVE_RECORD_BYTES ||
        !SaveGame_ReadFile(folder, name, out120, SAVE_HEADER_BYTES) || !SaveRecord_CheckHeader(out120)) {
        return Fail(MEMCARD_FAILED);
    }
    return 1;
}

u32 MemCard_DeleteSlot(char card, const char* fileName) {
    MemCardUI_State().result = MEMCARD_OK;
    if (!HasCard(card)) return Fail(MEMCARD_NO_CARD);
    if (!MemCard_FileExists(card, fileName)) return 1;  // nothing there to remove
    char name[kNameCapacity], folder[SAVEGAME_PATH_CAPACITY];
    Fmt_Print(name, sizeof name, "%c%s", card, fileName);
    if (!SaveGame_MakeFolder(card, name, folder) || !SaveGame_DeleteFile(folder, name)) return Fail(MEMCARD_FAILED);
    return 1;
}

// Leaves the result code alone, so it can be used as a plain question. A null or overlong name
// counts as absent.
u32 MemCard_FileExists(char card, const char* fileName) {
    char wanted[kNameCapacity];
    // The listing carries the card letter in front: card C and Save1 are sought as CSave1.
    if (!fileName || Fmt_Print(wanted, sizeof wanted, "%c%s", card, fileName) >= sizeof wanted) return 0;
    char listed[kNameCapacity];
    HANDLE find = SaveGame_FindFirst(listed);
    if (find == INVALID_HANDLE_VALUE) return 0;
    // Save folders are listed upper-cased, so the names compare without case.
    u32 found = 0;
    do found = strcasecmp(listed, wanted) == 0;
    while (!found && SaveGame_FindNext(find, listed));
    SaveGame_FindClose(find);
    return found;
}

u32 MemCard_GetCards(char* out) {
    char devices[MEMCARD_MAX_CARDS];
    const u32 count = std::min(SaveGame_GetDevices(devices), MEMCARD_MAX_CARDS);
    std::sort(devices, devices + count);
    std::memcpy(out, devices, count);
    MemCardUI& ui = MemCardUI_State();
    if (ui.autosaveArmed) {
        const u32 present = std::find(devices, devices + count, ui.autosaveCard) != devices + count;
        // Both a removal and a return count as a change, and the flag stays set until the in-game
        // start clears it, so a card listed as gone and then put back is still noticed.
        if (present != ui.cardPresent) ui.cardChanged = 1;
        ui.cardPresent = present;
    }
    return count;
}

u32 MemCard_ClearResult() {
    MemCardUI_State().result = MEMCARD_OK;
    return 1;
}

u32 MemCard_GetResult() { return MemCardUI_State().result; }

const char* MemCard_GetTitle() { return "Harrowdance"; }

u32 MemCard_GetSaveSizeKB() { return SaveGame_SizeInKB(SAVE_RECORD_BYTES); }

void MemCard_SetFreeSpaceSource(MemCardFreeSpace source) { g_freeSpace = source ? source : Save_GetFreeDiskSpace; }

u32 MemCard_GetFreeSpace() { return g_freeSpace(); }
