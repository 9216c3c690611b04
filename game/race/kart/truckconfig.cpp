/*
 * Fills a kart's settings from its configuration file and registers its sounds. The loaders that
 * take a configuration name open the file for themselves, read what they need into TruckData or
 * the sound bank and close it, so they do not depend on each other's order. Their result is a
 * success mark: the data pointer, or null before any field was touched. data->slot must be set
 * before the sound effects load, because it picks the bank ids. Speech needs no configuration
 * file, since its paths are built from the character's name.
 */
#include "game/race/kart/truckconfig.h"

#include <cstdio>

#include "engine/core/config.h"
#include "engine/draw/sprite3d.h"
#include "engine/objects/objectdesc.h"
#include "engine/platform/soundbank.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckspeech.h"
#include "game/race/world/effects.h"

namespace {

// Passed to SoundBank_Load for the sounds that run on while their cause lasts; one-shot sounds
// pass 0.
constexpr u32 SOUND_LOOPING = 2;

// The row's position is the sound's k, so the rows must keep the order of the TruckSound values.
struct SoundKey {
    const char* key;
    u32 flags;
};

// Indexed by k of slot x 23 + k.
constexpr SoundKey kSoundKeys[] = {
    {"Engine", SOUND_LOOPING},   {"Engine2", SOUND_LOOPING}, {"Engine3", SOUND_LOOPING}, {"Ignition", 0},
    {"Idle", SOUND_LOOPING},     {"IdleSwitch", 0},          {"Pass", 0},                {"Win", 0},
    {"Hit", 0},                  {"HitTruck0", 0},           {"HitTruck1", 0},           {"HitTruck2", 0},
    {"HitGround0", 0},           {"HitGround1", 0},          {"HitGround2", 0},          {"HitLand0", 0},
    {"HitLand1", 0},             {"HitLand2", 0},            {"Scrape", SOUND_LOOPING},  {"Brake", SOUND_LOOPING},
    {"Horn", SOUND_LOOPING},     {"Skid", SOUND_LOOPING},
};

// The number is part of the file name, not a position: "Lose" has just number 4 and "Win" just
// number 3.
struct SpeechFile {
    const char* kind;
    u32 number;
};

// Indexed by k of 216 + 16 x slot + k.
constexpr SpeechFile kSpeech[TRUCK_SPEECH_PER_SLOT] = {
    {"Fall", 1},    {"Fall", 2},    {"Fall", 3},    {"Impact", 1},  {"Impact", 2},   {"Impact", 3},
    {"Lose", 4},    {"Power", 1},   {"Power", 2},   {"Power", 3},   {"Success", 1},  {"Success", 2},
    {"Success", 3}, {"TakeOver", 1}, {"TakeOver", 2}, {"Win", 3},
};

// Opens the file at section "VhRaycastVehicle", sub-section sub.
ConfigFile* OpenSection(const char* configName, const char* sub) {
    // A null name counts as a file that does not open. On success the caller owns the open file
    // and must close it.
    ConfigFile* cfg = configName ? Cfg_Open(configName) : nullptr;
    if (!cfg) return nullptr;
    Cfg_SetSection(cfg, "VhRaycastVehicle");
    Cfg_SetSubSection(cfg, sub);
    return cfg;
}

// The fallback is returned explicitly when the read fails, so the result does not depend on what a
// failed read leaves in value.
f32 FloatOr(ConfigFile* cfg, const char* key, f32 fallback) {
    f32 value = fallback;
    return Cfg_GetFloat(cfg, key, &value) ? value : fallback;
}

}  // namespace

void* Truck_LoadDamage(TruckData* data, const char* configName) {
    ConfigFile* cfg = OpenSection(configName, "Damage");
    if (!cfg) return nullptr;
    data->damageReduceSpeed = FloatOr(cfg, "DamageReduceSpeed", 1000.0f);
    // The file gives a percentage and the kart keeps a fraction: 30 becomes 0.3. Without the key
    // the effect is 0.
    data->damageReduceSpeedEffect = FloatOr(cfg, "DamageReduceSpeedEffect", 0.0f) * 0.01f;
    Cfg_Close(cfg);
    return data;
}

// The percentages shift a base of 24000 plus tweak. With -20, 20, no tweak and rpm 1000 to 4000,
// low is 19200, high is 28800 and the span is 4500, so the slope is about 2.13 per rpm and the
// high pitch is reached at 5500 rpm.
void Truck_SetEnginePitch(TruckData* data, u32 n, f32 minPercent, f32 maxPercent, f32 tweak, f32 minimumRpm,
                          f32 optimumRpm) {
    // n indexes engineBase and engineSlope, so a loop number past their end is ignored.
    if (n >= TRUCK_ENGINE_LOOPS) return;
    const f32 base = tweak + 24000.0f;
    const f32 low = (minPercent + 100.0f) * 0.01f * base;
    const f32 high = (maxPercent + 100.0f) * 0.01f * base;
    const f32 span = (optimumRpm + 1500.0f) - minimumRpm;
    data->engineBase[n] = low;
    // An engine without an rpm range keeps its loops at the base pitch.
    data->engineSlope[n] = span != 0.0f ? (high - low) / span : 0.0f;
}

void* Truck_LoadSoundFx(TruckData* data, const char* configName) {
    ConfigFile* cfg = OpenSection(configName, "Engine");
    if (!cfg) return nullptr;
    // The documented loader asks the built vehicle for its minimum and
    // optimum rpm; here they are read from the same keys of the same file,
    // with the vehicle builder's defaults: the vehicle is built from this
    // file, so the values are the same, and the sound settings stay readable
    // without a vehicle.
    const f32 minimumRpm = FloatOr(cfg, "MinimumRPM", 1000.0f);
    const f32 optimumRpm = FloatOr(cfg, "OptimumRPM", 4000.0f);
    // Keys are looked up in the current sub-section, so both rpm values have to be read before
    // this switch.
    Cfg_SetSubSection(cfg, "Transmission");
    i32 gears = 0;
    Cfg_GetInt(cfg, "NumberOfGears", &gears);
    // Half the gears, rounded down: 5 gears give 2. The sign is tested before the cast, since a
    // negative count would turn into a huge unsigned one.
    data->gearShift = gears > 0 ? static_cast<u32>(gears) / 2 : 0;

    Cfg_SetSubSection(cfg, "SoundFX");
    // k is both the table row and the sound's number within the slot. The table ends at 21 while
    // slots are 23 ids apart, so slot 1 starts at 23 and cannot overlap slot 0.
    for (u32 k = 0; k < sizeof(kSoundKeys) / sizeof(kSoundKeys[0]); ++k) {
        char path[CFG_NAME_CAPACITY];
        // A missing or empty entry registers nothing for its id.
        if (Cfg_GetString(cfg, kSoundKeys[k].key, path, sizeof(path)) && path[0])
            SoundBank_Load(path, kSoundKeys[k].flags, Truck_VehicleSoundId(data->slot, k));
    }
    // The keys run from "Engine0Min" to "Engine2Tweak". Loops the file does not mention get 20
    // percent below and above the base.
    for (u32 n = 0; n < TRUCK_ENGINE_LOOPS; ++n) {
        char key[32];
        std::snprintf(key, sizeof(key), "Engine%uMin", n);
        const f32 minPercent = FloatOr(cfg, key, -20.0f);
        std::snprintf(key, sizeof(key), "Engine%uMax", n);
        const f32 maxPercent = FloatOr(cfg, key, 20.0f);
        std::snprintf(key, sizeof(key), "Engine%uTweak", n);
        const f32 tweak = FloatOr(cfg, key, 0.0f);
        Truck_SetEnginePitch(data, n, minPercent, maxPercent, tweak, minimumRpm, optimumRpm);
    }
    Cfg_Close(cfg);
    return data;
}

void* Truck_LoadDebris(TruckData* data, const char* configName, ObjectPool* pool) {
    ConfigFile* cfg = OpenSection(configName, "Debris");
    if (!cfg) return nullptr;
    for (u32 n = 0; n < TRUCK_DEBRIS; ++n) {
        char key[16], name[CFG_NAME_CAPACITY];
        std::snprintf(key, sizeof(key), "Debris%u", n);
        // An entry without a name leaves debris[n] as it was, so gaps in the numbering are
        // allowed.
        if (Cfg_GetString(cfg, key, name, sizeof(name)) && name[0])
            data->debris[n] = ObjectDesc_Load(name, nullptr, pool);
    }
    Cfg_Close(cfg);
    return data;
}

void* Truck_LoadShadow(TruckData* data, const char* configName) {
    ConfigFile* cfg = OpenSection(configName, "Shadow");
    if (!cfg) return nullptr;
    // The kart holds one reference, so the old texture is given up before its pointer is
    // overwritten. This comes after the open check, so a file that fails to open leaves the old
    // shadow in place.
    if (data->shadow) Sprite3d_Release(data->shadow);
    data->shadow = Effects_LoadSpriteEntry(cfg, "Shadow");
    Cfg_GetFloat(cfg, "ShadowWorldWidth", &data->shadowWorldWidth);
    Cfg_GetFloat(cfg, "ShadowWorldHeight", &data->shadowWorldHeight);
    f32 dir[2] = {0.0f, 0.0f};
    Cfg_GetVector2(cfg, "ShadowLightDir", dir);
    data->shadowLightDir[0] = dir[0];
    data->shadowLightDir[1] = dir[1];
    Cfg_Close(cfg);
    return data;
}

SoundBankEntry* Truck_LoadSpeech(const char* characterName, u32 slot) {
    SoundBankEntry* last = nullptr;
    // The slot is checked before any id is made, because a larger one would give ids beyond the
    // speech range.
    if (!characterName || slot >= TRUCK_SPEECH_SLOTS) return nullptr;
    for (u32 k = 0; k < TRUCK_SPEECH_PER_SLOT; ++k) {
        char path[CFG_NAME_CAPACITY];
        // For k = 3 and slot 1 the name ends in "_Impact_1.wav" and the id is 216 + 16 + 3 = 235.
        std::snprintf(path, sizeof(path), "SoundFX\\InGameSpeech\\%s_%s_%u.wav", characterName, kSpeech[k].kind,
                      kSpeech[k].number);
        last = SoundBank_Load(path, 0, Truck_SpeechId(slot, k));
    }
    return last;
}
