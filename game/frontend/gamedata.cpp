/*
 * Loads the tuning values of section "GameData" into the shared game state and hands them out
 * through plain getters. GameData_Load clears the old values, opens the demo file or else the full
 * one, and reads each key through helpers that supply a fallback. Star count and vehicle limits go
 * to the surrounding state instead of the data block, so they are not cleared with it. The getters
 * read the state directly, so a load has to come first for them to give the file's values.
 */
#include "base/format.h"
#include "engine/core/config.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/gamestate_internal.h"

namespace {

// Reads a key of sub-section sub of section "GameData" when present.
const char* Key(const char* sub, const char* key) { return Cfg_MakeKey("GameData", sub, key, nullptr); }

// The fallback is stored before the read, so it stands when the read stores nothing.
void ReadInt(ConfigFile* cfg, const char* sub, const char* key, i32* out, i32 fallback) {
    *out = fallback;
    Cfg_GetInt(cfg, Key(sub, key), out);
}

// Negative values become 0 before the cast; a -3 would otherwise turn into 4294967293.
void ReadCount(ConfigFile* cfg, const char* sub, const char* key, u32* out) {
    i32 value = 0;
    Cfg_GetInt(cfg, Key(sub, key), &value);
    *out = value > 0 ? static_cast<u32>(value) : 0;
}

void ReadSwitch(ConfigFile* cfg, const char* key, u32* out, u32 fallback) {
    *out = fallback;
    Cfg_GetBool(cfg, Key("Misc", key), out);
}

void ReadReal(ConfigFile* cfg, const char* key, f32* out, f32 fallback) {
    *out = fallback;
    Cfg_GetFloat(cfg, Key("Misc", key), out);
}

// Reads "Place1".."Place24"; 1 when every one was there.
u32 ReadAwards(ConfigFile* cfg, const char* sub, f32 awards[GAME_ENTRY_COUNT]) {
    // The loop below asks for bare keys, so the section and sub-section are set on the file first.
    // They stay set on return, and the caller resets them.
    Cfg_SetSection(cfg, "GameData");
    Cfg_SetSubSection(cfg, sub);
    u32 all = 1;
    for (u32 p = 0; p < GAME_ENTRY_COUNT; ++p) {
        char key[16];
        Fmt_Print(key, sizeof key, "Place%u", p + 1);
        awards[p] = 0.0f;
        // One absent place makes the result 0, but the places that were read keep their values and
        // the absent one pays 0.
        if (!Cfg_GetFloat(cfg, key, &awards[p])) all = 0;
    }
    return all;
}

}  // namespace

void GameData_Load() {
    GameProgress& state = GameState();
    GameDataValues& data = state.data;
    // Clears what an earlier load left, so no old value survives when the new file lacks a key or
    // no file opens.
    data = GameDataValues{};
    ConfigFile* cfg = Cfg_Open("GameData_Demo.cfg");
    // The demo flag depends only on which file opened, not on a key inside it.
    data.demo = cfg != nullptr;
    if (!cfg) cfg = Cfg_Open("GameData.cfg");
    // Without a file the data block stays all zero: the fallbacks further down are not applied, so
    // even the switches that default to 1 read 0.
    if (!cfg) return;

    for (u32 e = 0; e < GAME_ENTRY_COUNT; ++e) {
        char key[16];
        Fmt_Print(key, sizeof key, "Vehicle%u", e + 1);
        ReadInt(cfg, "Unlocking", key, &data.starThreshold[e], 0);
    }
    // Read into a signed local because state.stars is unsigned; a negative count becomes 0.
    i32 stars = 0;
    ReadInt(cfg, "Unlocking", "InitialStarCount", &stars, 0);
    state.stars = stars > 0 ? static_cast<u32>(stars) : 0;
    ReadInt(cfg, "Unlocking", "NightMode", &data.nightModeStars, 0);
    ReadCount(cfg, "Unlocking", "CupCount", &data.cupCount);
    ReadCount(cfg, "Unlocking", "EngineCount", &data.engineCount);
    // The game has three engine classes; the progression tables hold no more.
    if (data.engineCount < 1) data.engineCount = 1;
    // Together with the line above this keeps the count in 1 to 3: a missing key reads as 0 and
    // becomes 1, and 5 becomes 3.
    if (data.engineCount > GAME_ENGINE_CLASSES) data.engineCount = GAME_ENGINE_CLASSES;
    ReadInt(cfg, "ExplosionPenalty", "Penalty", &data.explosionPenalty, 0);
    ReadInt(cfg, "MaxHumans", "MaxHumans", &data.maxHumans, 4);
    // Starts from the limit already in the state, so a file without the key keeps that limit.
    i32 maxVehicles = static_cast<i32>(state.maxVehicles);
    Cfg_GetInt(cfg, Key("MaxVehicles", "MaxVehicles"), &maxVehicles);
    // Read second into the same variable, so under either start-up switch this key's value
    // replaces the ordinary limit.
    if (state.wadProcess || state.testProcess) Cfg_GetInt(cfg, Key("MaxWadVehicles", "MaxWadVehicles"), &maxVehicles);
    state.maxVehicles = maxVehicles > 0 ? static_cast<u32>(maxVehicles) : 0;
    // Has to follow the store above: Game_SetVehicleCount clamps to state.maxVehicles and would
    // otherwise use the old limit.
    Game_SetVehicleCount(state.maxVehicles);

    data.hasSingleAwards = ReadAwards(cfg, "SingleRaceMoneyAwards", data.singleAwards);
    data.hasCupAwards = ReadAwards(cfg, "CupRaceMoneyAwards", data.cupAwards);
    for (u32& flag : state.flagB) flag = 0;
    state.trackTime = 0.0f;
    // Undoes the section that ReadAwards left set; the remaining reads name theirs through Key.
    Cfg_SetSection(cfg, nullptr);
    Cfg_SetSubSection(cfg, nullptr);

    ReadSwitch(cfg, "UsePodium", &data.usePodium, 1);
    ReadSwitch(cfg, "UseDamage", &data.useDamage, 1);
    ReadSwitch(cfg, "UseExplosion", &data.useExplosion, 1);
    ReadSwitch(cfg, "UseNitro", &data.useNitro, 1);
    ReadSwitch(cfg, "UseCurrentStars", &data.useCurrentStars, 0);
    ReadSwitch(cfg, "OffroadPenalty", &data.offroadPenalty, 0);
    ReadSwitch(cfg, "WaterBrakes", &data.waterBrakes, 0);
    ReadSwitch(cfg, "LapChoice", &data.lapChoice, 0);
    ReadSwitch(cfg, "DamageFlash", &data.damageFlash, 0);
    ReadSwitch(cfg, "UseTimeUnlock", &data.useTimeUnlock, 0);
    ReadSwitch(cfg, "UseRandomLoadScreens", &data.useRandomLoadScreens, 1);
    ReadReal(cfg, "VehicleResetTime", &data.vehicleResetTime, 3.0f);
    ReadReal(cfg, "VehicleResetRadius", &data.vehicleResetRadius, 5.0f);
    ReadSwitch(cfg, "UseDirt", &data.useDirt, 0);
    ReadReal(cfg, "DirtThreshold", &data.dirtThreshold, 1.0f);
    // 1e8 is the square of 10000, the distance in force when the file gives none.
    data.pickupClipDistanceSq = 1e8f;
    f32 clip = 0.0f;
    // The file holds a plain distance and the state its square, so 50 is stored as 2500 and can be
    // compared with squared distances without a root.
    if (Cfg_GetFloat(cfg, Key("Misc", "pickupClippingDistance"), &clip)) data.pickupClipDistanceSq = clip * clip;
    Cfg_Close(cfg);
}

u32 GameData_IsDemo() { return GameState().data.demo; }
u32 GameData_GetCupCount() { return GameState().data.cupCount; }
u32 GameData_GetEngineCount() { return GameState().data.engineCount; }
i32 GameData_GetExplosionPenalty() { return GameState().data.explosionPenalty; }
i32 GameData_GetMaxHumans() { return GameState().data.maxHumans; }
// Comes from the state, not the data block, because Game_SetMaxVehicles can set it too and a load
// without the key leaves it alone.
u32 GameData_GetMaxVehicles() { return GameState().maxVehicles; }
u32 GameData_GetUsePodium() { return GameState().data.usePodium; }
u32 GameData_GetUseDamage() { return GameState().data.useDamage; }
u32 GameData_GetUseExplosion() { return GameState().data.useExplosion; }
u32 GameData_GetUseNitro() { return GameState().data.useNitro; }
u32 GameData_GetUseCurrentStars() { return GameState().data.useCurrentStars; }
u32 GameData_GetOffroadPenalty() { return GameState().data.offroadPenalty; }
u32 GameData_GetWaterBrakes() { return GameState().data.waterBrakes; }
u32 GameData_GetLapChoice() { return GameState().data.lapChoice; }
u32 GameData_GetDamageFlash() { return GameState().data.damageFlash; }
u32 GameData_GetUseTimeUnlock() { return GameState().data.useTimeUnlock; }
u32 GameData_GetUseRandomLoadScreens() { return GameState().data.useRandomLoadScreens; }
f32 GameData_GetVehicleResetTime() { return GameState().data.vehicleResetTime; }
f32 GameData_GetVehicleResetRadius() { return GameState().data.vehicleResetRadius; }
u32 GameData_GetUseDirt() { return GameState().data.useDirt; }
f32 GameData_GetDirtThreshold() { return GameState().data.dirtThreshold; }
f32 GameData_GetPickupClipDistanceSq() { return GameState().data.pickupClipDistanceSq; }
u32 GameData_HasSingleRaceMoneyAwards() { return GameState().data.hasSingleAwards; }
u32 GameData_HasCupRaceMoneyAwards() { return GameState().data.hasCupAwards; }
// Places count from 0 here and from 1 in the file: place 0 returns "Place1" and place 23
// "Place24". A place outside that range pays 0.
f32 GameData_GetSingleRaceMoneyAward(i32 place) {
    return place >= 0 && place < static_cast<i32>(GAME_ENTRY_COUNT) ? GameState().data.singleAwards[place] : 0.0f;
}
f32 GameData_GetCupRaceMoneyAward(i32 place) {
    return place >= 0 && place < static_cast<i32>(GAME_ENTRY_COUNT) ? GameState().data.cupAwards[place] : 0.0f;
}
