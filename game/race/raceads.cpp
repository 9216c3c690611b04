/*
 * Gives the ad manager two callbacks through which it asks about the race; the track configuration
 * is null while the race index is negative.
 */
#include "game/race/raceads.h"

#include "adclient/admanager.h"
#include "game/frontend/racesetup.h"
#include "game/race/truckmain.h"

namespace {

const char* CurrentTrackConfig() {
    const i32 race = TruckMain_GetRaceIndex();
    return race < 0 ? nullptr : RaceSetup_GetTrackConfig(static_cast<u32>(race));
}

u32 RaceRunning() { return TruckMain_IsPostRace(); }

}  // namespace

void RaceAds_Register() {
    const AdRaceHooks hooks{CurrentTrackConfig, RaceRunning};
    Ads_SetRaceHooks(&hooks);
}
