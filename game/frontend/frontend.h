#pragma once
// The front end: one process that shows the configured menu screens, moves
// the focus, fades between screens and hands over to the race.
#include "base/types.h"

struct AnimInstance;
struct FrameNode;
struct FrontEndItem;
struct Process;

enum : i32 {
    SCREEN_NONE = 0,
    SCREEN_LAUNCH = 1,
    SCREEN_TITLE = 2,
    SCREEN_MAIN = 3,
    SCREEN_PLAYGAME = 4,
    SCREEN_OPTIONS = 5,
    SCREEN_LOADSAVE = 6,
    SCREEN_CREDITS = 7,
    SCREEN_ENGINE = 8,
    SCREEN_PLAYERSELECT = 9,
    SCREEN_PLAYERSELECT2 = 10,
    SCREEN_PLAYERSELECT3D = 11,
    SCREEN_PLAYERSELECT3D_2 = 12,
    SCREEN_CUPSELECT = 13,
    SCREEN_LEVELSELECT = 14,
    SCREEN_LEVELSELECT2 = 15,
    SCREEN_LEVELSELECT3 = 16,
    SCREEN_CONTROLLEROPTIONS = 17,
    SCREEN_CONTROLLEROPTIONS2 = 18,
    SCREEN_GAMEOPTIONS = 19,
    SCREEN_SOUNDOPTIONS = 20,
    SCREEN_VEHICLESETUP = 21,
    SCREEN_INFORMATION = 22,  // Information_Main; Information_Sub1..9 follow
    SCREEN_INFORMATION_LAST = 31,
    SCREEN_TUTORIAL = 32,
    SCREEN_GAMEMODES = 33,
    SCREEN_TIMEGAME = 34,
    SCREEN_MONEYGAME = 35,
    SCREEN_QUIT = 36,
    SCREEN_PODIUM = 37,
};

enum : u32 {
    ITEMSTYLE_FADE = 0,
    ITEMSTYLE_DULL = 1,
    ITEMSTYLE_DULLICON = 2,
    ITEMSTYLE_BOBHI = 3,
    ITEMSTYLE_BOBLO = 4,
    ITEMSTYLE_SCALE = 5,
    ITEMSTYLE_SCALEICON = 6,
    ITEMSTYLE_SECONDARY = 7,
    ITEMSTYLE_IGNORE = 8,
    ITEMSTYLE_TEXTLEFT = 9,
    ITEMSTYLE_TEXTRIGHT = 10,
    ITEMSTYLE_TEXTCENTRE = 11,
    ITEMSTYLE_TEXTSMALL = 12,
    ITEMSTYLE_COUNT = 13,
};

enum : i32 {
    FESOUND_SCREENCHANGE = 1,
    FESOUND_CHEAT = 2,
    FESOUND_MOVEFOCUS = 3,
    FESOUND_INVALID = 4,
    FESOUND_GENERIC = 5,
    FESOUND_BACK = 6,
    FESOUND_ANNOUNCER_CHAR1 = 11,  // Char1..Char8 follow
};

// One callback row a screen: load, free, enter, leave, update, draw, overlay.
using ScreenCallback = void (*)(void* arg);
struct ScreenCallbacks {
    ScreenCallback load, free, enter, leave, update, draw, overlay;
};
const ScreenCallbacks& FrontEnd_GetCallbacks(i32 screen);

Process* FrontEnd_CreateProcess(u32 arg);
void FrontEnd_Enter(Process* process);
void FrontEnd_Exit(Process* process);
Process* FrontEnd_Update(Process* process, f32 dt);
void FrontEnd_Render(Process* process);
void FrontEnd_LoadSounds();
void FrontEnd_FreeSounds();
void FrontEnd_ReleaseAll();

// Name to id without regard to case; -1 when unknown.
i32 FrontEnd_FindScreen(const char* name);
i32 FrontEnd_FindStyle(const char* name);
i32 FrontEnd_FindSound(const char* name);
const char* FrontEnd_GetScreenName(i32 screen);
// "Style" values: names joined by "|", each after "FrontEnd_ItemStyle_".
u32 FrontEnd_ParseStyles(const char* value);
// Which screen key a section key is, by its prefix: the SCREENKEY_ order;
// -1 for none of them.
i32 FrontEnd_MatchScreenKey(const char* key);

void FrontEnd_Navigate(f32 dt);
void FrontEnd_UpdateScene(f32 dt);
void FrontEnd_CheatEntry(f32 dt);
// The cheat buffer: the last twelve letters entered. The cheat entry matches
// it where it keeps it; no step of the game calls this, tests read it.
const char* FrontEnd_GetCheatBuffer();
void FrontEnd_DrawItemImages();
void FrontEnd_DrawTexts(f32 dt);
u32 FrontEnd_PrevPressed();
u32 FrontEnd_NextPressed();
void FrontEnd_AnimateFocusedItem(FrontEndItem* item, f32 dt);
void FrontEnd_AnimateItem(FrontEndItem* item, f32 dt);
void FrontEnd_ItemInit(FrontEndItem* item, u32 focused);
void FrontEnd_PlaySound(i32 id);
void FrontEnd_PlaySelectSound();
void FrontEnd_PlayMoveSound();
void Game_PickRandomMusic();
void FrontEnd_StartRace();
void FrontEnd_StartTestRace();
// The focused item of the current screen, or null.
FrontEndItem* FrontEnd_GetFocusedItem();

// Sets the next screen; with pushHistory the current one is remembered.
// Returns the history place used, 16 when none.
u32 FrontEnd_ChangeScreen(i32 screen, u32 pushHistory);
void FrontEnd_Back();
AnimInstance* FrontEnd_GetScreenAnim(i32 screen, i32 n);
FrameNode* FrontEnd_GetScreenAnimFrame(i32 screen, i32 n);

enum : i32 {
    SCREENKEY_INFOTEXT,
    SCREENKEY_TITLEPOS,
    SCREENKEY_TITLEUSEXPOS,
    SCREENKEY_TITLESCALE,
    SCREENKEY_TITLETEXT,
    SCREENKEY_TEXTFILE,
    SCREENKEY_STATICTEXT,
    SCREENKEY_INDEXEDTEXT,
    SCREENKEY_BACKCOLOUR,
    SCREENKEY_FADEENTRY,
    SCREENKEY_NOSCENE,
    SCREENKEY_HORIZONTAL,
    SCREENKEY_SCENE,
    SCREENKEY_STATIC,
    SCREENKEY_OVERRIDE,
};
