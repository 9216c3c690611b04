/*
 * Carries pickup effects from a kart's TruckData to its shield, speech, damage model and player
 * record. Firing a held turbo goes from Truck_UseHeldPickup through Truck_StartTurbo, and the time
 * it adds runs down in Truck_UpdatePickupTimers. Hit-mode pickups take their own path, matched by
 * the hashes in the shared race controls, so they give nothing before Truck_Register.
 */
#include "game/race/kart/truckpickupuse.h"

#include <algorithm>

#include "engine/physics/vehicle.h"
#include "game/frontend/gamestate.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdamage.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckdirt.h"
#include "game/race/kart/truckorder.h"
#include "game/race/kart/truckpickup.h"
#include "game/race/kart/truckshields.h"
#include "game/race/kart/truckspeech.h"
#include "game/race/kart/weaponsdata.h"
#include "game/race/players.h"
#include "game/race/world/effects.h"
#include "game/race/world/hitmode.h"
#include "game/race/world/pausemenu.h"

void Truck_SetHealth(GameObject* truck, f32 value) {
    TruckData* data = Truck_GetData(truck);
    if (data == nullptr) return;
    data->health = value;
    if (!GameData_GetUseDirt()) Vehicle_RecoverDamage(data->vehicle, value);
}

void Truck_LowerShield(GameObject* truck) {
    TruckData* data = Truck_GetData(truck);
    if (data == nullptr) return;
    Truck_SetShield(truck, 0);
    Effects_HideShield(data->slot);
}

u32 Truck_StartTurbo(GameObject* truck, u32 pressed) {
    TruckData* data = Truck_GetData(truck);
    if (data == nullptr || !pressed) return 0;
    Truck_StartTurboData(data, 1, Weapons_GetTurboDuration(data->turboLevel), Weapons_GetTurboSpeed(data->turboLevel));
    // The data step has already cleared shieldUp; this call also hides the effect.
    Truck_LowerShield(truck);
    return 1;
}

void Truck_UseHeldPickup(GameObject* truck, u32 pressed) {
    TruckData* data = Truck_GetData(truck);
    if (data == nullptr || Pause_IsActive() || Truck_IsWreckedData(data) || data->heldPickup != PICKUP_TURBO) return;
    if (!Truck_StartTurbo(truck, pressed)) return;
    Truck_SayPower(truck, 0);
    // Cleared only after the start, which reads the turbo level for its duration and speed. An
    // unpressed button returns above and keeps the pickup.
    Truck_SetHeldPickup(truck, PICKUP_NONE);
    Truck_SetTurboLevel(truck, 0);
}

void Truck_UpdatePickupTimers(GameObject* truck) {
    TruckData* data = Truck_GetData(truck);
    if (data == nullptr) return;
    Truck_ShowProtection(truck, Truck_UpdatePickupTimersData(data, Game_GetFrameTime(), Weapons_GetDefaultSpeed()));
}

u32 Truck_TakeHitModePickup(GameObject* truck, GameObject* object) {
    const RaceControls* controls = Truck_GetRaceControls();
    TruckData* data = Truck_GetData(truck);
    if (controls == nullptr || data == nullptr || HitMode_GetType(object) != controls->pickupHash) return 0;
    const u32 id = HitMode_GetId(object);
    const f32 value = HitMode_GetValue(object, 0);
    PlayerRecord* r = data->playerRecord;
    if (id == controls->cleanupHash) {
        // Converting a negative float to u32 is undefined, so such values become 0.
        Truck_Clean(truck, value > 0.0f ? static_cast<u32>(value) : 0);
    } else if (id == controls->extraTimeHash && r != nullptr) {
        Player_SetTimeRemaining(r, r->timeRemaining + value);
    } else if (id == controls->nitroHash && r != nullptr) {
        // Readiness is not set here: a bar brought to 1 becomes ready at the next Truck_FillNitro.
        r->nitroLevel = std::clamp(r->nitroLevel + value, 0.0f, 1.0f);
    }
    // A pickup with an unknown id, or one needing a player record the kart lacks, still returns 1
    // but gives nothing.
    return 1;
}
