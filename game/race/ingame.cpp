/*
 * Calls RaceAds_Register before creating the race process; its argument is ignored.
 */
#include "game/race/ingame.h"

#include "game/race/raceads.h"
#include "game/race/truckmain.h"

Process* InGame_CreateProcess(u32) {
    RaceAds_Register();
    return TruckMain_Create();
}
