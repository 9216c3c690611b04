#pragma once
// The race's shared weapon settings from "WeaponsData.cfg": the projectile
// models, the turbo and shield tables and the weapon sounds (sound-bank
// entries 184 to 195).
#include "base/types.h"

enum WeaponSound : u32 {
    WEAPON_SOUND_EXPLOSION = 184,
    WEAPON_SOUND_PICKUP = 185,
    WEAPON_SOUND_STAR = 186,
    WEAPON_SOUND_TURBO = 187,
    WEAPON_SOUND_SHIELD = 188,
    WEAPON_SOUND_INVINCIBLE = 189,
    WEAPON_SOUND_MISSILE = 190,
    WEAPON_SOUND_HOMING_MISSILE = 191,
    WEAPON_SOUND_MINE = 192,
    WEAPON_SOUND_MISSILE_FLYING = 193,
    WEAPON_SOUND_HOMING_MISSILE_FLYING = 194,
    WEAPON_SOUND_MINE_FIZZING = 195,
};

// Reads the file and loads the mine, missile and homing-missile models.
void Weapons_Load();
void Weapons_Unload();
// Seconds of turbo of a turbo level (0..2).
f32 Weapons_GetTurboDuration(u32 level);
// The turbo speed of a level with the engine class's bonus (100 per class).
f32 Weapons_GetTurboSpeed(u32 level);
f32 Weapons_GetDefaultSpeed();
