#pragma once
// The taxi-mission steps of a kart's update: the mission point it touched
// (a pick-up, a drop-off or a visit), the mission clock and the passengers'
// anger, the fare screens of the race's menu set and the clean-up after
// them.
#include "base/types.h"

struct GameObject;
struct TruckData;

enum MissionMenuShow : u32 {
    MISSION_MENU_MISSING = 0,  // the race's menu set has no such menu
    MISSION_MENU_SHOWN = 1,
    MISSION_MENU_BUSY = 2,  // another menu is up
};
// Shows the race's mission screens at the menu of that name hash when the
// set has it and no menu is up.
u32 Truck_ShowMissionMenu(u32 nameHash);
void Truck_SetMissionMenuText(const char* menu, const char* item, const char* text);

// A dirty kart's passenger refuses to board: at dirt stage 1 one time in
// four, at stage 2 three times in four (a random draw each call).
u32 Truck_DirtyCabRefuses(u32 dirtStage);

// The kart touched a hit-mode object: a message pickup that counts the
// touch gives what it carries; a mission point that counts it is
// remembered, with its first value as its radius, for this frame's update.
void Truck_TouchHitModeObject(GameObject* truck, GameObject* object);
// The kart stopped at the touched point: a passenger boards at a pick-up,
// objectives are met at drop-offs and visits, and the final one ends the
// mission.
void Truck_ArriveAtMissionPoint(GameObject* truck, TruckData* data, f32 dt);
// The clean-up after a fare screen, and the fare lost when the clock runs
// out or the passenger is too angry.
void Truck_UpdateMission(TruckData* data);
// The end of the kart's mission frame: a kart at a finished fare stands
// still (pinned on a success), a fare screen pays the total into the
// player's money, and the touched point is forgotten.
void Truck_FinishMissionFrame(TruckData* data);
