#pragma once
// The in-race pause menu: Start (or Escape) pauses the race and its sounds
// under a framed menu of continue, restart, music and effects volume and
// quit, restart and quit asking first. The same module shows the race's other
// modal questions (replay the level after a race, a time trial that took too
// long), and owns the darkening overlay and the blinking info line that the
// race screens share.
#include "base/types.h"

struct Vector3d;

enum PauseState : u32 {
    PAUSE_HIDDEN = 0,
    PAUSE_MENU = 1,
    PAUSE_ARE_YOU_SURE = 2,
    PAUSE_REPLAY_LEVEL = 3,
    PAUSE_LAP_TOO_LONG = 4,
};

enum PauseSelection : u32 {
    PAUSE_CONTINUE = 1,
    PAUSE_RESTART = 2,
    PAUSE_MUSIC_VOLUME = 3,
    PAUSE_EFFECTS_VOLUME = 4,
    PAUSE_QUIT = 5,
};

// What the race does after an update.
enum PauseResult : u32 {
    PAUSE_RESULT_NONE = 0,
    PAUSE_RESULT_RESTART = 2,
    PAUSE_RESULT_QUIT = 5,
    PAUSE_RESULT_END_RACE = 6,
};

// Race start and end: the record and the images of "PauseMenu.cfg".
void Pause_Init();
void Pause_Shutdown();
// Every frame: the pads drive the state; one of PauseResult.
u32 Pause_Update();
// After the HUD.
void Pause_Render();
// 1 while any pause screen shows.
u32 Pause_IsActive();
// The screen shown, the focused line and the yes / no choice of a question
// (1 yes). No step of the game asks (the menu answers through
// Pause_Update); tests do.
u32 Pause_GetState();
u32 Pause_GetSelection();
u32 Pause_GetChoice();
void Pause_SetState(u32 state);
// The darkener over the whole screen.
void Pause_DimScreen();
// The info line: position (x, y) or the foot of the screen; which 0, 1 or 2
// chooses the text (others draw only the band); colour or white.
void Pause_DrawInfoText(const f32* position, u32 which, const u8* colour);
// The name of the pad that paused, ending at the right of the info line.
void Pause_DrawControllerName();
