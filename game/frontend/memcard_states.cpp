// The memory-card screens' state machine: the message states of the four
// modes, the prompts' own work (card scan, navigation, slot survey, file
// work) and what each state does with the player's answer.

#include <cctype>
#include <cstring>

#include "base/format.h"
#include "engine/core/savegame.h"
#include "engine/core/text.h"
#include "game/frontend/memcard_internal.h"
#include "game/frontend/padquery.h"

namespace {

struct StateRow {
    u32 state;
    u32 kind;
    u8 info;
    const char* message;
};

// MemCardUI_ShowState looks states up here, and the kind found decides which update functions run.
// A number without a row, such as 63, becomes a plain message with text id 0.
constexpr StateRow kStates[] = {
    {61, PROMPT_MESSAGE, 6, "LS_MEMCARD_MESSAGE_BOOTNOCARD"},
    {62, PROMPT_MESSAGE, 7, "LS_MEMCARD_MESSAGE_BOOTNOFILE"},
    {64, PROMPT_MESSAGE, 6, "LS_MEMCARD_MESSAGE_BOOTNOSPACE"},
    {67, PROMPT_CARD, 3, "LS_MEMCARD_MESSAGE_BOOTSELECTCARD"},
    {68, PROMPT_FILE, 3, "LS_MEMCARD_MESSAGE_BOOTSELECTFILE"},
    {71, PROMPT_CHECKING, 8, "LS_MEMCARD_MESSAGE_CHECKINPROGRESS"},
    {72, PROMPT_MESSAGE, 6, "LS_MEMCARD_ERROR_CHECKCARDREMOVED"},
    {74, PROMPT_MESSAGE, 6, "LS_MEMCARD_SUCCESS_LOAD"},
    {75, PROMPT_YESNO, 2, "LS_MEMCARD_MESSAGE_LOADWARNING"},
    {76, PROMPT_CARD, 3, "LS_MEMCARD_MESSAGE_LOADSELECTCARD"},
    {77, PROMPT_FILE, 3, "LS_MEMCARD_MESSAGE_LOADSELECTFILE"},
    {78, PROMPT_LOADING, 8, "LS_MEMCARD_MESSAGE_LOADINPROGRESS"},
    {79, PROMPT_MESSAGE, 6, "LS_MEMCARD_ERROR_LOADFAILED"},
    {80, PROMPT_MESSAGE, 6, "LS_MEMCARD_ERROR_LOADCARDREMOVED"},
    {83, PROMPT_MESSAGE, 6, "LS_MEMCARD_SUCCESS_SAVE"},
    {84, PROMPT_YESNO, 2, "LS_MEMCARD_MESSAGE_SAVEWARNING"},
    {85, PROMPT_CARD, 3, "LS_MEMCARD_MESSAGE_SAVESELECTCARD"},
    {86, PROMPT_FILE, 10, "LS_MEMCARD_MESSAGE_SAVESELECTFILE"},
    {87, PROMPT_SAVING, 8, "LS_MEMCARD_MESSAGE_SAVEINPROGRESS"},
    {88, PROMPT_MESSAGE, 6, "LS_MEMCARD_ERROR_SAVEFAILED"},
    {89, PROMPT_MESSAGE, 6, "LS_MEMCARD_ERROR_SAVECARDREMOVED"},
    {90, PROMPT_MESSAGE, 6, "LS_MEMCARD_ERROR_SAVENOSPACE"},
    {92, PROMPT_MESSAGE, 6, "LS_MEMCARD_SUCCESS_AUTOSAVE"},
    {94, PROMPT_YESNO, 2, "LS_MEMCARD_MESSAGE_AUTOSAVECANCEL"},
    {95, PROMPT_MESSAGE, 6, "LS_MEMCARD_ERROR_AUTOSAVEFAILED"},
    {96, PROMPT_MESSAGE, 6, "LS_MEMCARD_ERROR_AUTOSAVECARDREMOVED"},
    {97, PROMPT_MESSAGE, 6, "LS_MEMCARD_ERROR_AUTOSAVENOSPACE"},
    {98, PROMPT_MESSAGE, 5, "LS_MEMCARD_ERROR_AUTOSAVECARDCHANGED"},
    {99, PROMPT_MESSAGE, 6, "LS_MEMCARD_SUCCESS_OVERWRITE"},
    {100, PROMPT_SAVING, 8, "LS_MEMCARD_MESSAGE_OVERWRITEINPROGRESS"},
    {101, PROMPT_MESSAGE, 6, "LS_MEMCARD_ERROR_OVERWRITEFAILED"},
    {102, PROMPT_MESSAGE, 6, "LS_MEMCARD_ERROR_OVERWRITECARDREMOVED"},
    {111, PROMPT_MESSAGE, 6, "LS_MEMCARD_SUCCESS_DELETE"},
    {112, PROMPT_YESNO, 2, "LS_MEMCARD_MESSAGE_DELETEWARNING"},
    {113, PROMPT_DELETING, 8, "LS_MEMCARD_MESSAGE_DELETEINPROGRESS"},
    {114, PROMPT_MESSAGE, 6, "LS_MEMCARD_ERROR_DELETEFAILED"},
    {115, PROMPT_MESSAGE, 6, "LS_MEMCARD_ERROR_DELETECARDREMOVED"},
};

// In bytes, and only a first test before a state is chosen. MemCard_Save still compares the
// record's full size, so a save allowed here can end in MEMCARD_NO_SPACE.
constexpr u32 kMinimumFree = 1024;
constexpr f32 kScanInterval = 0.1f;
constexpr f32 kSurveyInterval = 0.0625f;
constexpr f32 kSuccessWait = 1.0f;
constexpr f32 kErrorWait = 0.25f;
constexpr u32 kNo = 1;

constexpr u32 STICK_LEFT = 1, STICK_RIGHT = 2, STICK_UP = 4, STICK_DOWN = 8;

MemCardUI& Ui() { return MemCardUI_State(); }

const StateRow* FindRow(u32 state) {
    for (const StateRow& row : kStates) {
        if (row.state == state) return &row;
    }
    return nullptr;
}

bool Accept() { return Pad_AcceptPressed(PAD_ANY) != 0; }
bool Back() { return Pad_BackPressed(PAD_ANY) != 0; }

bool SavingMode() { return Ui().mode != MEMCARD_MODE_LOAD; }

u32 CardSelectState() {
    switch (Ui().mode) {
        case MEMCARD_MODE_BOOT: return 67;
        case MEMCARD_MODE_LOAD: return 76;
        default: return 85;
    }
}

u32 FileSelectState() {
    switch (Ui().mode) {
        case MEMCARD_MODE_BOOT: return 68;
        case MEMCARD_MODE_LOAD: return 77;
        default: return 86;
    }
}

// The rescan flag makes the next update list the cards at once instead of waiting for the scan
// timer.
void ShowCardSelect() {
    MemCardUI_Show(CardSelectState());
    Ui().rescan = 1;
}

void ShowFileSelect() { MemCardUI_Show(FileSelectState()); }

void Close() { Ui().mode = MEMCARD_MODE_NONE; }

bool FreeForNewSave() { return MemCard_GetFreeSpace() >= kMinimumFree; }

// One listing for all cards and slots: the boot check runs every frame.
bool AnySaveOnAnyCard() {
    MemCardUI& ui = Ui();
    char listed[SAVEGAME_NAME_CAPACITY];
    HANDLE find = SaveGame_FindFirst(listed);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    do {
        // ui.cards must be filled beforehand, as BootCheck does. The cast keeps a negative char
        // out of toupper, for which it is undefined.
        const bool onCard = std::memchr(ui.cards, std::toupper(static_cast<unsigned char>(listed[0])), ui.cardCount);
        found = onCard && MemCardUI_IsSlotFile(listed + 1);
    } while (!found && SaveGame_FindNext(find, listed));
    SaveGame_FindClose(find);
    return found;
}

// Chooses the boot state in order: no card, a save to load, room for a new one, no room. States
// 61, 62 and 64 call it on each update, so a message is shown only when it differs from the
// current one; otherwise its timer would keep restarting.
void BootCheck() {
    MemCardUI& ui = Ui();
    ui.cardCount = static_cast<u8>(MemCard_GetCards(ui.cards));
    if (ui.cardCount == 0) {
        if (ui.state != 61) MemCardUI_Show(61);
    } else if (AnySaveOnAnyCard()) {
        MemCardUI_Show(67);
        ui.rescan = 1;
    } else if (FreeForNewSave()) {
        if (ui.state != 62) MemCardUI_Show(62);
    } else if (ui.state != 64) {
        ui.selectedCard = ui.cards[ui.cardCount - 1];
        MemCardUI_Show(64);
    }
}

// Does the file work of the three work prompts in one blocking call. The outcome travels through
// ui.result, which the file functions set and AwaitResult reads.
void RunWork() {
    MemCardUI& ui = Ui();
    char name[SAVEGAME_NAME_CAPACITY];
    u32 done = 0;
    if (ui.kind == PROMPT_SAVING) {
        MemCardUI_SlotFileName(ui.selectedSlot, name, sizeof name);
        // A slot with a file, readable or not, is being replaced, so the space for a new one is
        // not demanded.
        done = MemCard_Save(ui.selectedCard, name, ui.slotHasFile[ui.selectedSlot] || ui.slotDamaged[ui.selectedSlot]);
        if (done) {
            // Only after a successful save, so a failed one does not cost the player the older
            // copy.
            MemCardUI_RemoveTranslatedSlotFile(ui.selectedCard, ui.selectedSlot);
            // The slot holds this save now: a later autosave overwrites it.
            ui.slotHasFile[ui.selectedSlot] = 1;
            ui.slotDamaged[ui.selectedSlot] = 0;
            std::memcpy(ui.slotHeaders[ui.selectedSlot], ui.record, SAVE_HEADER_BYTES);
        }
    } else if (ui.kind == PROMPT_LOADING) {
        MemCardUI_SlotFileOnCard(ui.selectedCard, ui.selectedSlot, name, sizeof name);
        done = MemCard_Load(ui.selectedCard, name);
    } else {
        // The fixed name's save, then any left under the translated name,
        // so that no older copy comes back in the slot.
        MemCardUI_SlotFileName(ui.selectedSlot, name, sizeof name);
        u32 deleted = MemCard_DeleteSlot(ui.selectedCard, name);
        // With the fixed name gone, this gives the translated name if such a save exists, else the
        // fixed name again, whose deletion counts as success because nothing is there.
        MemCardUI_SlotFileOnCard(ui.selectedCard, ui.selectedSlot, name, sizeof name);
        deleted = deleted && MemCard_DeleteSlot(ui.selectedCard, name);
        if (deleted) ui.slotHasFile[ui.selectedSlot] = 0;
        return;
    }
    if (!done) return;
    // A finished save or load makes its card and slot the autosave's target. cardPresent starts at
    // 1 so that the next listing does not report a change for a card that stayed in.
    ui.autosaveArmed = 1;
    ui.autosaveCard = ui.selectedCard;
    ui.autosaveSlot = static_cast<u8>(ui.selectedSlot);
    ui.cardPresent = 1;
}

// The work's step: nothing on the state's first update, the work at step 1,
// then step 2.
void ProgressStep(f32 dt) {
    MemCardUI& ui = Ui();
    // MemCardUI_ShowState starts cursor and timer at 0. The cursor then goes 0, 1, 2 on successive
    // updates, so RunWork is reached at most once per state and not repeated while the dialogue
    // waits.
    if (ui.timer <= dt || ui.cursor >= 2) return;
    ++ui.cursor;
    if (ui.cursor == 1 && ui.result == MEMCARD_OK) RunWork();
}

// One slot an update, no sooner than one per 1/16 s.
void SurveyStep(f32 dt) {
    MemCardUI& ui = Ui();
    // Slot n waits until the timer passes n / 16 s: slot 3 is read after 0.1875 s and slot 7 after
    // 0.4375 s.
    if (ui.timer <= dt || ui.cursor >= MEMCARD_SLOTS || ui.timer <= ui.cursor * kSurveyInterval) return;
    const u32 slot = ui.cursor;
    char name[SAVEGAME_NAME_CAPACITY];
    MemCardUI_SlotFileOnCard(ui.selectedCard, slot, name, sizeof name);
    // Both flags are cleared first, so an absent file leaves both 0 and a present one sets exactly
    // one.
    ui.slotHasFile[slot] = 0;
    ui.slotDamaged[slot] = 0;
    const u32 before = ui.result;
    if (MemCard_FileExists(ui.selectedCard, name)) {
        if (MemCard_ReadHeader(ui.selectedCard, name, ui.slotHeaders[slot])) {
            ui.slotHasFile[slot] = 1;
        } else {
            ui.slotDamaged[slot] = 1;
            // MemCard_ReadHeader has set a failure code; left in place, it would make AwaitResult
            // end the whole survey for one bad slot.
            ui.result = before;
        }
    }
    ++ui.cursor;
    if (ui.cursor < MEMCARD_SLOTS || !SavingMode()) return;
    bool any = false;
    for (u32 s = 0; s < MEMCARD_SLOTS; ++s) any = any || ui.slotHasFile[s];
    // A full card is still usable if one readable save can be overwritten. Damaged slots do not
    // count here.
    if (!any && !FreeForNewSave()) ui.result = MEMCARD_NO_SPACE;
}

// One step per deflection over two rows of four.
void Navigate() {
    MemCardUI& ui = Ui();
    const u32 held = (Pad_StickLeft(PAD_ANY) ? STICK_LEFT : 0u) | (Pad_StickRight(PAD_ANY) ? STICK_RIGHT : 0u) |
                     (Pad_StickUp(PAD_ANY) ? STICK_UP : 0u) | (Pad_StickDown(PAD_ANY) ? STICK_DOWN : 0u);
    // The stick must return to rest before another step counts, so holding it does not run through
    // the slots.
    if (!held) {
        ui.stickLatch = 0;
        return;
    }
    if (ui.stickLatch) return;
    ui.stickLatch = 1;
    u32& c = ui.cursor;
    // Cells 0 to 3 lie above 4 to 7 and the edges do not wrap: right from 6 gives 7 and stops
    // there, up from 7 gives 3. On a diagonal, left or right wins. UpdateFileSelect indexes the
    // slot arrays with this cursor, so it must stay below 8.
    if (held & STICK_LEFT) {
        if (c != 0 && c != 4) --c;
    } else if (held & STICK_RIGHT) {
        if (c < 3 || (c >= 4 && c <= 6)) ++c;
    } else if (held & STICK_UP) {
        if (c >= 4) c -= 4;
    } else if (c < 4) {
        c += 4;
    }
}

void CardSelectStep(f32 dt) {
    MemCardUI& ui = Ui();
    ui.scanTimer += dt;
    if (ui.rescan || ui.scanTimer >= kScanInterval) {
        ui.rescan = 0;
        ui.scanTimer = 0.0f;
        ui.cardCount = static_cast<u8>(MemCard_GetCards(ui.cards));
    }
    Navigate();
    // Worked out anew each update, since a rescan can move the cards under the cursor. A place
    // without a card gives 0, which UpdateCardSelect does not accept.
    ui.selectedCard = ui.cursor < ui.cardCount ? ui.cards[ui.cursor] : 0;
}

// The end of a work state: success after the work and a second, an error
// after a quarter second, each to its state; codes without one go back to
// the card select.
struct Outcome {
    u32 success, removed, noSpace, failed;
};

void AwaitResult(const Outcome& outcome) {
    MemCardUI& ui = Ui();
    if (ui.result == MEMCARD_OK) {
        const u32 steps = ui.kind == PROMPT_CHECKING ? MEMCARD_SLOTS : 2;
        if (ui.cursor >= steps && ui.timer >= kSuccessWait) {
            if (outcome.success) MemCardUI_Show(outcome.success);
            else ShowFileSelect();
        }
        return;
    }
    if (ui.timer < kErrorWait) return;
    const u32 next = ui.result == MEMCARD_NO_CARD ? outcome.removed
                     : ui.result == MEMCARD_NO_SPACE ? outcome.noSpace
                     : ui.result == MEMCARD_FAILED ? outcome.failed
                                                  : 0;
    if (next) MemCardUI_Show(next);
    else ShowCardSelect();
}

void UpdateMessageStates() {
    MemCardUI& ui = Ui();
    switch (ui.state) {
        case 61:
        case 64: {
            // BootCheck may have moved on to another state; the press is then ignored, because it
            // answered the message that has just gone.
            const u32 state = ui.state;
            BootCheck();
            if (ui.state == state && Accept()) MemCardUI_Show(94);
            break;
        }
        case 62:
            BootCheck();
            if (ui.state != 62) break;
            if (Accept()) ShowCardSelect();
            else if (Back()) MemCardUI_Show(94);
            break;
        case 74:
        case 83:
        case 92:
        case 99:
            if (Accept()) Close();
            break;
        case 98:
            if (Accept()) ShowCardSelect();
            else if (Back()) MemCardUI_Show(94);
            break;
        case 111:
        case 114:
        case 115:
            if (Accept()) ShowFileSelect();
            break;
        default:
            if (Accept()) ShowCardSelect();
            break;
    }
}

void UpdateYesNo() {
    MemCardUI& ui = Ui();
    const bool yes = ui.cursor != kNo;
    switch (ui.state) {
        case 75:
        case 84:
            if (ui.result == MEMCARD_NO_CARD || (Accept() && !yes)) ShowFileSelect();
            else if (Accept()) MemCardUI_Show(ui.state == 75 ? 78 : 100);
            break;
        case 94:
            if (!Accept()) break;
            if (yes) {
                ui.autosaveArmed = 0;
                Close();
            } else if (ui.mode == MEMCARD_MODE_BOOT) {
                BootCheck();
            } else {
                ShowCardSelect();
            }
            break;
        case 112:
            if (ui.result == MEMCARD_NO_CARD) ShowCardSelect();
            else if (Accept() && yes) MemCardUI_Show(113);
            else if (Accept() || Back()) ShowFileSelect();
            break;
        default:
            break;
    }
}

void UpdateCardSelect() {
    MemCardUI& ui = Ui();
    if (Accept() && ui.selectedCard) {
        MemCardUI_ShowState(GROUP_CHECKING, 71, "LS_MEMCARD_TITLE_CHECKING");
    } else if (Back()) {
        // Boot and in-game first ask whether to go on without autosaving; load and save just
        // close.
        if (ui.mode == MEMCARD_MODE_LOAD || ui.mode == MEMCARD_MODE_SAVE) Close();
        else MemCardUI_Show(94);
    }
}

void UpdateFileSelect() {
    MemCardUI& ui = Ui();
    const bool filled = ui.slotHasFile[ui.cursor] != 0;
    if (Accept() && ui.slotDamaged[ui.cursor]) {
        // A damaged save cannot be loaded, and is written over only when the
        // player says so.
        ui.selectedSlot = ui.cursor;
        MemCardUI_Show(ui.mode == MEMCARD_MODE_LOAD ? 79 : 84);
    } else if (Accept()) {
        if (ui.mode == MEMCARD_MODE_LOAD && !filled) return;
        ui.selectedSlot = ui.cursor;
        if (!filled) MemCardUI_Show(FreeForNewSave() ? 87 : 90);
        else if (ui.mode == MEMCARD_MODE_BOOT) MemCardUI_ShowState(GROUP_LOAD, 78, "LS_MEMCARD_TITLE_LOAD");
        else MemCardUI_Show(ui.mode == MEMCARD_MODE_LOAD ? 75 : 84);
    } else if (ui.mode == MEMCARD_MODE_INGAME && filled && Pad_Action6Pressed(PAD_ANY)) {
        // Deleting starts from the in-game mode only. A damaged slot does not get here, because
        // its slotHasFile flag is 0.
        ui.selectedSlot = ui.cursor;
        MemCardUI_Show(112);
    } else if (Back()) {
        ShowCardSelect();
    }
}

void UpdateWork() {
    MemCardUI& ui = Ui();
    const bool boot = ui.mode == MEMCARD_MODE_BOOT;
    switch (ui.state) {
        case 71:
            // The survey has no success or failure state of its own: 0 sends a success on to the
            // slots and a failure back to the cards.
            AwaitResult({0, 72, ui.mode == MEMCARD_MODE_SAVE ? 90u : 97u, 0});
            break;
        case 78:
            AwaitResult({74, 80, 0, 79});
            break;
        case 87:
            // Save mode has its own success and no-space messages, while boot alone uses the
            // autosave wording for a removed card and a failed write; in game these are 89 and 88.
            AwaitResult({ui.mode == MEMCARD_MODE_SAVE ? 83u : 92u, boot ? 96u : 89u,
                         ui.mode == MEMCARD_MODE_SAVE ? 90u : 97u, boot ? 95u : 88u});
            break;
        case 100:
            // No state for missing space: slots that come here hold a file already, so RunWork
            // skips that test.
            AwaitResult({99, 102, 0, 101});
            break;
        case 113:
            AwaitResult({111, 115, 0, 114});
            break;
        default:
            break;
    }
}

void InGameStart() {
    MemCardUI& ui = Ui();
    if (!ui.autosaveArmed) {
        Close();
        return;
    }
    // The listing must come before the test below: MemCard_GetCards is what sets cardChanged when
    // the autosave's card has gone or come back.
    ui.cardCount = static_cast<u8>(MemCard_GetCards(ui.cards));
    if (ui.cardChanged) {
        // The change is used up and the autosave disarmed, so the player has to pick a card and
        // slot again; a later save or load arms it anew.
        ui.autosaveArmed = 0;
        ui.cardChanged = 0;
        MemCardUI_Show(98);
        return;
    }
    ui.selectedCard = ui.autosaveCard;
    ui.selectedSlot = ui.autosaveSlot;
    MemCardUI_Show(87);
}

}  // namespace

void MemCardUI_ShowState(u32 group, u32 state, const char* title) {
    MemCardUI& ui = Ui();
    const StateRow* row = FindRow(state);
    ui.group = group;
    ui.state = state;
    ui.title = Text_HashId(title);
    ui.message = row ? Text_HashId(row->message) : 0;
    ui.info = row ? row->info : 0;
    ui.kind = row ? row->kind : PROMPT_MESSAGE;
    // Yes/no prompts start on No, so a repeated press of accept cannot confirm an overwrite or a
    // deletion.
    ui.cursor = ui.kind == PROMPT_YESNO ? kNo : 0;
    ui.timer = 0.0f;
    // An error left from the last state would otherwise be taken by AwaitResult or UpdateYesNo as
    // the new state's.
    ui.result = MEMCARD_OK;
}

void MemCardUI_Show(u32 state) {
    switch (Ui().mode) {
        case MEMCARD_MODE_LOAD: MemCardUI_ShowState(GROUP_LOAD, state, "LS_MEMCARD_TITLE_LOAD"); break;
        case MEMCARD_MODE_SAVE: MemCardUI_ShowState(GROUP_SAVE, state, "LS_MEMCARD_TITLE_SAVE"); break;
        default: MemCardUI_ShowState(GROUP_AUTOSAVE, state, "LS_MEMCARD_TITLE_AUTOSAVE"); break;
    }
}

void MemCardUI_StartMode() {
    MemCardUI& ui = Ui();
    // No row has the number 0, so BootCheck sees a difference and shows its first message even if
    // the same one ended the last run.
    ui.state = 0;
    switch (ui.mode) {
        case MEMCARD_MODE_BOOT: BootCheck(); break;
        case MEMCARD_MODE_LOAD:
        case MEMCARD_MODE_SAVE: ShowCardSelect(); break;
        case MEMCARD_MODE_INGAME: InGameStart(); break;
        default: break;
    }
}

void MemCardUI_UpdatePrompt(f32 dt) {
    MemCardUI& ui = Ui();
    switch (ui.kind) {
        case PROMPT_YESNO:
            if (Pad_LeftPressed(PAD_ANY)) ui.cursor = 0;
            else if (Pad_RightPressed(PAD_ANY)) ui.cursor = kNo;
            break;
        case PROMPT_CARD: CardSelectStep(dt); break;
        case PROMPT_FILE: Navigate(); break;
        case PROMPT_CHECKING: SurveyStep(dt); break;
        case PROMPT_SAVING:
        case PROMPT_LOADING:
        case PROMPT_DELETING: ProgressStep(dt); break;
        default: break;
    }
}

// Chooses by the kind, not by the mode. The checking, saving, loading and deleting prompts share
// UpdateWork, which judges the steps made by MemCardUI_UpdatePrompt.
void MemCardUI_UpdateMode() {
    switch (Ui().kind) {
        case PROMPT_MESSAGE: UpdateMessageStates(); break;
        case PROMPT_YESNO: UpdateYesNo(); break;
        case PROMPT_CARD: UpdateCardSelect(); break;
        case PROMPT_FILE: UpdateFileSelect(); break;
        default: UpdateWork(); break;
    }
}
