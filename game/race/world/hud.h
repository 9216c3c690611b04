#pragma once
// The HUD of every human view: gauges, lap and time counters, place,
// weapon, messages, mission texts, the standings bar and the minimap with
// the blips that the race adds each frame. Its layout comes from
// "HudData.cfg" (one human), "HudData2.cfg" (two) or "HudData4.cfg" (three
// or four); positions are in a 640 x 480 frame of each view.
#include "base/types.h"

struct BitmapFont;
struct FrameNode;
struct ImageQuad;

constexpr u32 HUD_PLAYERS = 4;
constexpr u32 HUD_MAX_BLIPS = 64;

// Level load and each race of a cup: the state and the layout for the
// human count.
void Hud_Init();
// Reads the layout file for every human player.
void Hud_LoadConfig(const char* fileName);
// Race restart: the speedometers back to 0.
void Hud_ResetSpeedo();
void Hud_Shutdown();
// Releases every player's layout, the minimap's level data, the separator
// and the fonts.
void Hud_Unload();
// Once a frame after the views: every player's gauges and minimap drawn
// into the player's view, then the 2D HUD over them.
void Hud_Draw();

void Hud_FlashTime(u32 playerSlot, f32 seconds);
void Hud_DrawWrongWay(u32 playerSlot);

// "%s%02d:%02d:%02d": sign, minutes, seconds, hundredths, each truncated.
void Hud_FormatTime(char* out, u32 capacity, f32 seconds);
// A gauge's scene time moved toward the target by at most dt, never below 0.
f32 Hud_StepGauge(f32 current, f32 target, f32 dt);
// The lap a racer with completedLaps behind him is on, counted from 1; one
// who has finished the race's laps stays on the last (laps 0: no limit).
u32 Hud_LapShown(u32 completedLaps, u32 laps);

// Player 0's layout, which the results, the wrong-way message and the
// standings bar are drawn from: the two positions (x, y, scale), the
// character icon of a selectable character and the standings images; null
// without a layout (or for an index past the 24 characters). The wrong-way
// position and the icons are read by the HUD's own drawing; no step of the
// game reads the others (the results screen lays out its own panel); tests
// do.
const f32* Hud_GetWrongWayPos();
const f32* Hud_GetStandingsPos();
ImageQuad* Hud_GetCharacterIcon(u32 index);
ImageQuad* Hud_GetTitleImage();
ImageQuad* Hud_GetTimeImage();
ImageQuad* Hud_GetStandingsStarImage();

// The HUD's font (null before the HUD is set up).
BitmapFont* Hud_GetFont();
void Hud_SetFont(BitmapFont* font);

// Minimap feeds, taken only while a minimap is on. The blip list holds the
// first 64 blips of a frame; later ones are dropped.
void Hud_TrackMinimapKart(u32 playerSlot, FrameNode* node);
void Hud_AddMinimapBlip(u32 icon, FrameNode* node);
void Hud_AddMinimapMarker(u32 icon, FrameNode* node);
// Blips and markers added this frame. No step of the game asks; tests do.
u32 Hud_GetBlipCount();
