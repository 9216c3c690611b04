#pragma once
// The memory-card screens' one record, shared by their modules: the
// process, the state machine, the drawing and the file operations.
#include "base/types.h"
#include "game/frontend/saverecord.h"

struct ImageQuad;
struct Process;

constexpr u32 MEMCARD_SLOTS = 8;
constexpr u32 MEMCARD_MAX_CARDS = 32;
constexpr u32 MEMCARD_ICONS = 9;
// The panel's alpha once the dialogue has faded in.
constexpr f32 MEMCARD_PANEL_ALPHA = 0.8f;
// The dialogue's panel on the 640 x 480 screen: x, y, width, height.
constexpr f32 MEMCARD_PANEL_RECT[4] = {64.0f, 48.0f, 512.0f, 384.0f};

enum : u32 {
    MEMCARD_MODE_NONE = 0,
    MEMCARD_MODE_BOOT = 1,
    MEMCARD_MODE_LOAD = 2,
    MEMCARD_MODE_SAVE = 3,
    MEMCARD_MODE_INGAME = 4,
};

// What a state asks of the player, and what the common update does.
enum : u32 {
    PROMPT_MESSAGE = 0,
    PROMPT_YESNO = 1,
    PROMPT_CARD = 2,
    PROMPT_FILE = 3,
    PROMPT_CHECKING = 4,
    PROMPT_SAVING = 5,
    PROMPT_LOADING = 6,
    PROMPT_DELETING = 8,
};

// Title groups.
enum : u32 {
    GROUP_CHECKING = 70,
    GROUP_LOAD = 73,
    GROUP_SAVE = 82,
    GROUP_AUTOSAVE = 91,
};

struct MemCardUI {
    u32 mode;
    u32 kind;
    u32 group;
    u32 title;  // text id
    u32 state;
    u32 message;  // text id
    u8 info;
    u32 cursor;  // yes/no (0 Yes, 1 No), card or slot, or the work's step
    f32 timer;   // seconds in the state
    u32 rescan;
    f32 scanTimer;
    u32 stickLatch;
    char selectedCard;
    char cards[MEMCARD_MAX_CARDS];
    u8 cardCount;
    Process* process;
    ImageQuad* fileIcons[MEMCARD_ICONS];
    ImageQuad* fileIcon;
    ImageQuad* spaceFull;
    ImageQuad* spaceFree;
    ImageQuad* overlays[3];
    f32 overlayOpacity[3];  // the alpha of each overlay's configured colour
    f32 overlayAlpha;
    ImageQuad* panel;
    f32 panelAlpha;
    ImageQuad* progressBack;
    ImageQuad* progressBar;
    f32 titleSize, messageSize, infoSize;
    u32 selectedSlot;
    u32 slotHasFile[MEMCARD_SLOTS];
    // A slot whose file is there but unreadable (cut short, or its header's
    // checksum wrong): shown as damaged and written over only when asked.
    u32 slotDamaged[MEMCARD_SLOTS];
    u8 slotHeaders[MEMCARD_SLOTS][SAVE_HEADER_BYTES];
    u8 record[SAVE_RECORD_BYTES];
    u32 result;
    u32 autosaveArmed;
    char autosaveCard;
    u8 autosaveSlot;
    u32 cardChanged;
    u32 cardPresent;
};

MemCardUI& MemCardUI_State();

// The file name of slot 0..7, the same in every language ("Save1".."Save8").
void MemCardUI_SlotFileName(u32 slot, char* out, u32 capacity);
// The name of the slot's save on the card: the fixed name, or the slot's
// translated name when only a save of that name is there.
void MemCardUI_SlotFileOnCard(char card, u32 slot, char* out, u32 capacity);
// 1 when a save of that name (without its card letter) belongs in a slot.
u32 MemCardUI_IsSlotFile(const char* name);
// After a save under the fixed name: removes the slot's save under its
// translated name, which the new one replaces. The result code stays.
void MemCardUI_RemoveTranslatedSlotFile(char card, u32 slot);
// Enters a state with its own kind, information line and message, under the
// given title; the cursor, timer and result start again.
void MemCardUI_ShowState(u32 group, u32 state, const char* title);
// The state under the title of the current mode.
void MemCardUI_Show(u32 state);
// The mode's start operation and its update.
void MemCardUI_StartMode();
void MemCardUI_UpdateMode();
// The prompt's own work for this update (navigation, survey, file work).
void MemCardUI_UpdatePrompt(f32 dt);
void MemCardUI_Draw();
