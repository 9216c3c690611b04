/*
 * Loads the weapon settings the karts share and answers questions about the turbo. Weapons_Load
 * reads one config file into g_weapons, fills the sound bank and passes the three model file names
 * on to the mine and missile code. The speed getters add an engine class bonus at each call, so
 * g_weapons holds the file's plain values.
 */
#include "game/race/kart/weaponsdata.h"

#include <cstdio>

#include "engine/core/config.h"
#include "engine/platform/soundbank.h"
#include "game/frontend/racesetup.h"
#include "game/race/kart/mine.h"
#include "game/race/kart/missile.h"

namespace {

constexpr u32 LEVELS = 3;
constexpr u32 SOUND_LOOPING = 2;

struct WeaponsData {
    f32 turboDuration[LEVELS];
    f32 turboSpeed[LEVELS];
    f32 defaultSpeed;
    f32 shieldDuration[LEVELS];
};

WeaponsData g_weapons;

struct SoundKey {
    const char* key;
    u32 flags;
};

// Indexed by id - 184.
constexpr SoundKey kSounds[] = {
    {"Explosion", 0}, {"Pickup", 0},        {"Star", 0},          {"Turbo", SOUND_LOOPING},
    {"Shield", SOUND_LOOPING}, {"Invincible", SOUND_LOOPING}, {"Missile", 0}, {"homingMissile", 0},
    {"Mine", 0},      {"MissileFlying", SOUND_LOOPING}, {"HomingMissileFlying", SOUND_LOOPING},
    {"MineFizzing", SOUND_LOOPING},
};

// Each pattern takes the level number, so "Level%uSpeed" reads Level0Speed, Level1Speed and
// Level2Speed.
void ReadLevels(ConfigFile* cfg, const char* pattern, f32 out[LEVELS]) {
    char key[32];
    for (u32 level = 0; level < LEVELS; ++level) {
        std::snprintf(key, sizeof(key), pattern, level);
        Cfg_GetFloat(cfg, key, &out[level]);
    }
}

// The documented turbo speeds add 100 for each engine class above 50cc; here
// they add 20, because the speeds are in mph: karts top out between about 65
// (50cc) and 110 (150cc), and a turbo that pushes a 150cc kart on to 260 mph
// throws it off the road at the next bend.
constexpr f32 kClassTurboBonus = 20.0f;
// Engine class 2 adds 2 * 20 = 40 to a speed.
f32 ClassBonus() { return static_cast<f32>(RaceSetup_GetEngineClass()) * kClassTurboBonus; }

}  // namespace

void Weapons_Load() {
    // Clears an earlier load's values, so a file that cannot be opened leaves zeros instead of
    // stale settings.
    g_weapons = {};
    ConfigFile* cfg = Cfg_Open("WeaponsData.cfg");
    char mine[256] = {}, missile[256] = {}, homing[256] = {};
    if (cfg) {
        Cfg_SetSection(cfg, "WeaponsData");
        Cfg_SetSubSection(cfg, "Weapons");
        Cfg_GetString(cfg, "MineFile", mine, sizeof(mine));
        Cfg_GetString(cfg, "MissileFile", missile, sizeof(missile));
        Cfg_GetString(cfg, "HomingMissileFile", homing, sizeof(homing));
        Cfg_SetSubSection(cfg, "Turbo");
        ReadLevels(cfg, "Level%uDuration", g_weapons.turboDuration);
        ReadLevels(cfg, "Level%uSpeed", g_weapons.turboSpeed);
        Cfg_GetFloat(cfg, "DefaultSpeed", &g_weapons.defaultSpeed);
        Cfg_SetSubSection(cfg, "Shield");
        ReadLevels(cfg, "Level%uDuration", g_weapons.shieldDuration);
        Cfg_SetSubSection(cfg, "SoundFX");
        for (u32 i = 0; i < sizeof(kSounds) / sizeof(kSounds[0]); ++i) {
            char path[256];
            // The bank id comes from the position in kSounds, so its order must match WeaponSound:
            // entry 7, "homingMissile", becomes 184 + 7 = 191. A missing key does not shift the
            // others.
            if (Cfg_GetString(cfg, kSounds[i].key, path, sizeof(path)))
                SoundBank_Load(path, kSounds[i].flags, WEAPON_SOUND_EXPLOSION + i);
        }
    } else {
        std::fprintf(stderr, "weapons: \"WeaponsData.cfg\" cannot be read\n");
    }
    // The loaders run without the config file too, with empty names.
    Mine_LoadModel(mine);
    Missile_LoadModel(missile);
    HomingMissile_LoadModel(homing);
    Cfg_Close(cfg);
}

void Weapons_Unload() {
    HomingMissile_FreeModel();
    Missile_FreeModel();
    Mine_FreeModel();
}

f32 Weapons_GetTurboDuration(u32 level) { return level < LEVELS ? g_weapons.turboDuration[level] : 0.0f; }
// A level out of range still gets the class bonus, whereas its duration is 0.
f32 Weapons_GetTurboSpeed(u32 level) {
    return ClassBonus() + (level < LEVELS ? g_weapons.turboSpeed[level] : 0.0f);
}
f32 Weapons_GetDefaultSpeed() { return ClassBonus() + g_weapons.defaultSpeed; }
