#include "game/race/kart/truckpassengers.h"

#include <cstdio>

#include "engine/core/hash.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/vehicle.h"
#include "engine/scene/animinstance.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckmission.h"
#include "game/race/missions.h"
#include "game/race/players.h"
#include "game/race/world/hitmode.h"

namespace {

u32 VisibleSeats(const TruckData* data) {
    const u32 seats = Vehicle_GetNumPassengers(data->vehicle);
    return seats < TRUCK_SEATS ? seats : TRUCK_SEATS;
}

void SetMoneyText(const char* menu, const char* item, f32 value) {
    char text[32];
    std::snprintf(text, sizeof text, "@%.2f", static_cast<double>(value));
    Truck_SetMissionMenuText(menu, item, text);
}

// A finished mission's sums and its screen: "Success", "Failure", or in the
// perfect-day game "PerfectDayFailure", which ends the day's count. While
// another player's screen is up nothing changes and the fare waits for the
// next frame (the mission and its entry are kept). The documented fare clears
// the entry and leaves the state as it is when a screen is up, so the fare
// is never shown nor paid; it waits here because a fare finished while
// another player reads a screen would otherwise be lost.
void PayFare(PlayerRecord* r) {
    const u32 success = r->state == MISSION_SUCCESS;
    const u32 perfectDay = !success && RaceSetup_GetGameType() == GAMETYPE_ALTERNATIVE;
    const char* menu = success ? "Success" : (perfectDay ? "PerfectDayFailure" : "Failure");
    const u32 shown = Truck_ShowMissionMenu(Hash_String(menu, 1, 1));
    if (shown == MISSION_MENU_BUSY) return;
    const MissionSettings* entry = r->missionSettings;
    // 0 - x rather than x * -10: no "-0.00" on the screen.
    r->angerPenalty = 0.0f - r->hitScore * 10.0f;
    r->fare = success ? entry->fare : 0.0f;
    r->tip = success ? r->timerA * entry->timeRemainingTip : 0.0f;
    r->missionSettings = nullptr;
    if (success) ++r->deliveries;
    if (perfectDay) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", static_cast<i32>(r->deliveries));
        if (shown == MISSION_MENU_SHOWN) Truck_SetMissionMenuText(menu, "missionsCompleted", text);
        Player_SetState(r, MISSION_CLEAN_UP);
        return;
    }
    r->total = r->angerPenalty + r->tip + r->fare;
    if (shown == MISSION_MENU_MISSING) {
        // No screen to pay it at: the total is paid here. The documented fare
        // goes straight to the clean-up without the screen, so that a track
        // without the screens would pay nothing; the money is the player's.
        Player_SetMoney(r, r->money + r->total);
        Player_SetState(r, MISSION_CLEAN_UP);
        return;
    }
    SetMoneyText(menu, "fare", r->fare);
    SetMoneyText(menu, "tip", r->tip);
    SetMoneyText(menu, "damage", r->angerPenalty);
    SetMoneyText(menu, "total", r->total);
    Player_SetState(r, success ? MISSION_SUCCESS_SCREEN : MISSION_FAILURE_SCREEN);
}

}  // namespace

u32 Truck_SeatPassenger(TruckData* data, GameObject* truck, GameObject* passenger) {
    if (data == nullptr || truck == nullptr || passenger == nullptr) return 0;
    // One who already rides in a kart stays there.
    const FrameNode* riding = FrameNode_GetParent(passenger->frame);
    if (riding != nullptr && Truck_IsTruck(riding->owner)) return 0;
    u32 seat = 0;
    while (seat < TRUCK_SEATS && data->passengers[seat] != nullptr) ++seat;
    if (seat == TRUCK_SEATS) return 0;
    data->passengers[seat] = passenger;
    if (passenger->animation != nullptr && AnimInstance_SetTrack(passenger->animation, "seated"))
        AnimInstance_Update(passenger->animation, 0.0f);
    FrameNode_Attach(passenger->frame, truck->frame);
    Vector3d position = {0.0f, 0.0f, 0.0f}, at = {0.0f, 0.0f, 1.0f}, up = {0.0f, 1.0f, 0.0f};
    // A seat the vehicle lacks keeps the passenger at the kart's centre
    // rather than at its old place read in the kart's frame.
    if (seat < Vehicle_GetNumPassengers(data->vehicle)) Vehicle_GetPassenger(data->vehicle, seat, &position.x, &at.x, &up.x);
    FrameNode_SetPosition(passenger->frame, &position);
    FrameNode_SetOrientation(passenger->frame, &at, &up);
    if (passenger->body != nullptr) passenger->body->frame = nullptr;
    return 1;
}

u32 Truck_DropPassenger(TruckData* data) {
    if (data == nullptr) return 0;
    for (u32 seat = TRUCK_SEATS; seat-- > 0;) {
        GameObject* passenger = data->passengers[seat];
        if (passenger == nullptr) continue;
        // It stays where it rode instead of taking its seat offset as a
        // place in the world.
        Vector3d position, at, up;
        FrameNode_UpdateWorld(passenger->frame);
        FrameNode_GetWorldPosition(passenger->frame, &position);
        FrameNode_GetWorldAxes(passenger->frame, &at, &up);
        FrameNode_Attach(passenger->frame, Object_GetRootFrame());
        FrameNode_SetWorldPosition(passenger->frame, &position);
        FrameNode_SetWorldOrientation(passenger->frame, &at, &up);
        Object_RefreshPhysics(passenger, OBJECT_REFRESH_LINK_FRAME);
        data->passengers[seat] = nullptr;
        return 1;
    }
    return 0;
}

void Truck_DropAllPassengers(TruckData* data) {
    while (Truck_DropPassenger(data)) {
    }
}

u32 Truck_CountPassengers(const TruckData* data) {
    u32 count = 0;
    if (data != nullptr)
        for (const GameObject* passenger : data->passengers) count += passenger != nullptr ? 1 : 0;
    return count;
}

void Truck_AddPassengerMessageCallback(GameObject* receiver, void*, const ObjectMessage* message) {
    if (message == nullptr || !(message->bits & HITMODE_DONE) || message->on != 1) return;
    const PlayerRecord* r = Players_GetRecord(message->slot);
    if (r != nullptr) Truck_SeatPassenger(Truck_GetData(r->kart), r->kart, receiver);
}

void Truck_UpdateFares(GameObject*, TruckData* data) {
    if (data == nullptr) return;
    const f32 dt = Game_GetFrameTime();
    const u32 seats = VisibleSeats(data);
    // A first passenger that cannot be seen or has no animation has played
    // its part at once: a finished fare never waits for nothing.
    u32 played = 1;
    for (u32 seat = 0; seat < seats; ++seat) {
        GameObject* passenger = data->passengers[seat];
        if (passenger == nullptr) continue;
        FrameNode_SetFlags(passenger->frame, FRAMENODE_DISABLED, 0);
        if (passenger->animation == nullptr) continue;
        const u32 running = AnimInstance_Advance(passenger->animation, dt, 2) != 0;
        if (seat == 0) played = !running;
    }
    PlayerRecord* r = data->playerRecord;
    if (!played || r == nullptr || r->missionSettings == nullptr) return;
    if (r->state == MISSION_SUCCESS || r->state == MISSION_FAILURE) PayFare(r);
}
