#pragma once
// The announcer and the crowd: their sound-bank lines, loaded when a race
// starts, and the announcer's comments on explosions near running karts.
// The countdown, lap and place lines are played by id by the race and the
// karts.
#include "base/types.h"
#include "engine/objects/vector.h"

enum AnnouncerLine : u32 {
    ANNOUNCER_START_ENGINES = 196,
    ANNOUNCER_321GO = 197,
    ANNOUNCER_LAP_2ND = 198,
    ANNOUNCER_LAP_3RD = 199,
    ANNOUNCER_LAP_4TH = 200,
    ANNOUNCER_LAP_FINAL = 201,
    ANNOUNCER_PLACE_FIRST = 202,  // three lines a place: 202..204 first, ... 211..213 fourth
    ANNOUNCER_EXPLOSION_1 = 214,
    ANNOUNCER_EXPLOSION_2 = 215,
    CROWD_CHEER_FIRST = 280,  // 280..282
};

constexpr u32 ANNOUNCER_LINES = 23;
constexpr f32 ANNOUNCER_COOLDOWN = 20.0f;

struct AnnouncerEntry {
    u32 id;
    const char* file;
    u32 flags;
};
// The sound-bank entries the race loads, in loading order. No step of the
// game reads it (the loader walks it itself); tests do.
const AnnouncerEntry* Announcer_GetTable();

void Announcer_Load();

// The lines for a human kart that has just completed lap newLap (of
// lapCount) in race position place (0 first): at the finish in the first
// four places a crowd cheer for the winner and the place call, then the
// final-lap call, then the number of the lap starting. cheerPick and
// placePick (0..2) choose among the cheers and the place's three lines.
// Returns how many of lines (room for 2) are filled.
u32 Announcer_ChooseLapLines(u32 newLap, u32 lapCount, u32 place, u32 cheerPick, u32 placePick, u32 lines[2]);
// Plays them, picking at random.
void Announcer_CallLap(u32 newLap, u32 lapCount, u32 place);
// Racing frames: the explosion comments.
void Announcer_Update();

// One kart as the announcer sees it.
struct AnnouncerKart {
    Vector3d position;
    Vector3d facing;  // unit
    u32 out;
    u32 exploding;
};
// The lines to start this frame (each 214 or 215) into lines (room for
// count x count), cooldown updated; returns how many.
u32 Announcer_Decide(const AnnouncerKart* karts, u32 count, f32 dt, f32* cooldown, u32* lines);
