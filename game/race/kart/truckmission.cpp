#include "game/race/kart/truckmission.h"

#include "engine/core/hash.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/scalar.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/vehicle.h"
#include "engine/scene/animinstance.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckdriveranim.h"
#include "game/race/kart/truckinput.h"
#include "game/race/kart/truckpassengers.h"
#include "game/race/kart/truckpickupuse.h"
#include "game/race/missions.h"
#include "game/race/playercamera.h"
#include "game/race/players.h"
#include "game/race/trackconfig.h"
#include "game/race/world/hitmode.h"
#include "game/race/world/menuset.h"

namespace {

u32 IsObjectiveKind(u32 kind) {
    return kind == Missions_KindDropOff() || kind == Missions_KindDropOffFinal() || kind == Missions_KindVisit() ||
           kind == Missions_KindVisitFinal();
}

u32 IsMissionKind(u32 kind) { return kind != 0 && (kind == Missions_KindMission() || IsObjectiveKind(kind)); }

u32 IsStopped(const TruckData* data) {
    if (data->touchedRadius == 0.0f) return 1;
    f32 v[3];
    Physics_GetLinearVelocity(Vehicle_GetChassisBody(data->vehicle), v);
    return v[0] * v[0] + v[2] * v[2] <= data->touchedRadius * data->touchedRadius;
}

// The first passenger plays its closing track from the start, and the
// player's camera follows that track's camera.
void PlayClosing(TruckData* data, const char* track) {
    GameObject* passenger = data->passengers[0];
    AnimInstance* anim = passenger ? passenger->animation : nullptr;
    if (anim == nullptr || !AnimInstance_SetTrack(anim, track)) return;
    anim->started = 1;
    AnimInstance_Update(anim, 0.0f);
    PlayerCamera* camera = Record_GetWord1(data->playerRecord);
    Camera_SetAnimation(camera, AnimInstance_GetTrack(anim));
    Camera_SetMode(camera, CAMERA_MODE_SCENE);
}

// A pick-up: the mission of the point's second message starts; an empty
// kart takes the point's passenger aboard, its messages go out and every
// other pick-up is switched off until the fare ends.
void StartMission(GameObject* truck, TruckData* data, GameObject* point) {
    PlayerRecord* r = data->playerRecord;
    // Karts that stopped at the same pick-up in one frame: the first takes
    // the passenger, and the point is switched off for the others. The
    // documented pick-up starts a mission at any pick-up point touched; here
    // the point must still be active, because a point switched off (its
    // passenger taken, or another kart's fare running) would start a fare
    // with nobody aboard.
    if (!HitMode_TestState(point, HITMODE_ACTIVE)) return;
    // A point naming no mission in the track's settings starts nothing
    // (the level set-up reports it). The documented pick-up starts the
    // mission whether or not the entry is found; here none starts, because a
    // mission without an entry has no time allowed and no fare to pay, and
    // its end would never be paid out nor cleaned up.
    const MissionSettings* entry = Missions_FindSettings(HitMode_GetMessage(point, 1));
    if (entry == nullptr) return;
    r->missionSettings = entry;
    r->timerA = entry->timeAllowed;
    Player_SetState(r, MISSION_CARRYING);
    r->anger = 0.0f;
    r->hitScore = 0.0f;
    if (Truck_CountPassengers(data) != 0) return;
    Truck_SeatPassenger(data, truck, point);
    HitMode_SendMessages(point, data->slot);
    for (u32 i = 0; i < Missions_GetMissionCount(); ++i) {
        GameObject* marker = Missions_GetMission(i)->object;
        if (!HitMode_TestState(marker, HITMODE_ACTIVE)) continue;
        HitMode_SetState(marker, HITMODE_ACTIVE, 0);
        HitMode_ApplyState(marker, 0);
        Missions_SetSwitched(i, 1);
    }
}

// A drop-off or visit: a point that is one of the objectives is met; the
// final one ends the mission once no objective is left.
void MeetObjective(TruckData* data, GameObject* point, u32 kind) {
    PlayerRecord* r = data->playerRecord;
    for (u32 i = 0; i < MISSION_OBJECTIVES; ++i) {
        if (Missions_GetObjective(i) != point) continue;
        Missions_SetObjective(i, nullptr);
        HitMode_SendMessages(point, data->slot);
        HitMode_SetState(point, HITMODE_DONE, 1);
        HitMode_ApplyState(point, data->slot);
        break;
    }
    if (kind == Missions_KindDropOffFinal() || kind == Missions_KindVisitFinal()) {
        u32 left = 0;
        for (u32 i = 0; i < MISSION_OBJECTIVES; ++i) left += Missions_GetObjective(i) != nullptr ? 1 : 0;
        if (left == 0 && r->state == MISSION_CARRYING) {
            Player_SetState(r, MISSION_SUCCESS);
            Truck_SetDriverAnim(r->kart, DRIVER_FARE_DONE);
            while (Truck_CountPassengers(data) > 1) Truck_DropPassenger(data);
            PlayClosing(data, "success");
            return;
        }
    }
    if (kind == Missions_KindDropOff() || kind == Missions_KindDropOffFinal()) Truck_DropPassenger(data);
}

}  // namespace

u32 Truck_ShowMissionMenu(u32 nameHash) {
    MenuSet* set = TruckMain_GetMissionScreens();
    if (set == nullptr || nameHash == 0) return MISSION_MENU_MISSING;
    u32 found = 0;
    for (u32 i = 0; i < set->menuCount; ++i) found |= set->menus[i].nameHash == nameHash ? 1 : 0;
    if (!found) return MISSION_MENU_MISSING;
    if (MenuSet_IsOpen(set)) return MISSION_MENU_BUSY;
    MenuSet_GoToByHash(set, nameHash, 1);
    MenuSet_SetOpen(set, 1, 1);
    return MISSION_MENU_SHOWN;
}

void Truck_SetMissionMenuText(const char* menu, const char* item, const char* text) {
    MenuSet_SetItemText(TruckMain_GetMissionScreens(), menu, item, text);
}

u32 Truck_DirtyCabRefuses(u32 dirtStage) {
    if (dirtStage == 2) return Math_RandomSigned() > -0.5f;
    if (dirtStage == 1) return Math_RandomSigned() > 0.5f;
    return 0;
}

void Truck_TouchHitModeObject(GameObject* truck, GameObject* object) {
    TruckData* data = Truck_GetData(truck);
    if (data == nullptr || HitMode_GetRecord(object) == nullptr) return;
    if (!HitMode_Hit(object, 0.0f, data->slot, 0) || Truck_TakeHitModePickup(truck, object)) return;
    if (!IsMissionKind(HitMode_GetType(object))) return;
    data->touchedPoint = object;
    data->touchedRadius = HitMode_GetValue(object, 0);
}

void Truck_ArriveAtMissionPoint(GameObject* truck, TruckData* data, f32 dt) {
    GameObject* point = data->touchedPoint;
    if (point == nullptr || data->playerRecord == nullptr) return;
    const u32 menuUp = MenuSet_IsOpen(TruckMain_GetMissionScreens());
    if (data->dirtyCab) {
        if (!menuUp) data->dirtyCabTimer += dt;
        return;
    }
    if (!IsStopped(data)) return;
    const u32 kind = HitMode_GetType(point);
    if (kind == Missions_KindMission() && Truck_DirtyCabRefuses(data->dirtStage)) {
        if (Truck_ShowMissionMenu(Hash_String("cabTooDirty", 1, 1)) == MISSION_MENU_SHOWN) {
            data->dirtyCab = 1;
            data->dirtyCabTimer = 0.0f;
        }
        return;
    }
    Truck_ShowMissionMenu(HitMode_GetMessage(point, 0));
    if (kind == Missions_KindMission()) {
        StartMission(truck, data, point);
    } else if (IsObjectiveKind(kind)) {
        MeetObjective(data, point, kind);
    }
    data->touchedPoint = nullptr;
    data->touchedRadius = 0.0f;
}

void Truck_UpdateMission(TruckData* data) {
    PlayerRecord* r = data ? data->playerRecord : nullptr;
    if (r == nullptr) return;
    if (r->state == MISSION_CLEAN_UP) {
        Truck_DropAllPassengers(data);
        for (u32 i = 0; i < Missions_GetMissionCount(); ++i) {
            if (!Missions_GetMission(i)->word) continue;
            GameObject* marker = Missions_GetMission(i)->object;
            HitMode_SetState(marker, HITMODE_ACTIVE | HITMODE_HIT, 1);
            HitMode_SetState(marker, HITMODE_REACTIVATED, 0);
            HitMode_ApplyState(marker, 0);
            Missions_SetSwitched(i, 0);
        }
        for (u32 i = 0; i < MISSION_OBJECTIVES; ++i) {
            GameObject* objective = Missions_GetObjective(i);
            if (objective == nullptr) continue;
            Missions_SetObjective(i, nullptr);
            HitMode_SetState(objective, HITMODE_DONE, 1);
            HitMode_ApplyState(objective, 0);
        }
        Camera_SetMode(Record_GetWord1(r), CAMERA_MODE_CHASE);
        Player_SetState(r, MISSION_NONE);
    } else if (r->state == MISSION_CARRYING && (r->timerA <= 0.0f || r->anger >= 1.0f)) {
        Player_SetState(r, MISSION_FAILURE);
        Truck_SetDriverAnim(r->kart, DRIVER_FARE_LOST);
        PlayClosing(data, "failure");
    }
}

void Truck_FinishMissionFrame(TruckData* data) {
    PlayerRecord* r = data ? data->playerRecord : nullptr;
    if (r == nullptr) return;
    const u32 state = r->state;
    if (state == MISSION_SUCCESS || state == MISSION_FAILURE || state == MISSION_STOP) Truck_StopData(data, 1);
    PhysicsBody* body = Vehicle_GetChassisBody(data->vehicle);
    const u32 pin = state == MISSION_SUCCESS;
    if (body != nullptr && Physics_IsPinned(body) != pin) Physics_SetPinned(body, pin != 0);
    if (MenuSet_IsOpen(TruckMain_GetMissionScreens()) &&
        (state == MISSION_SUCCESS_SCREEN || state == MISSION_FAILURE_SCREEN)) {
        Player_SetMoney(r, r->money + r->total);
        Player_SetState(r, MISSION_CLEAN_UP);
    }
    if (data->touchedPoint == nullptr && data->dirtyCabTimer > 5.0f) data->dirtyCab = 0;
    data->touchedPoint = nullptr;
    data->touchedRadius = 0.0f;
}
