/*
 * Gathers the registration of the race's object types and weapons in one call, so that their
 * callbacks can be found by name afterwards. It holds no state and only calls each module in turn.
 */
#include "game/race/objecttypes.h"

#include "engine/objects/animpath.h"
#include "engine/objects/callback.h"
#include "engine/objects/hinge.h"
#include "game/race/kart/machinegun.h"
#include "game/race/kart/mine.h"
#include "game/race/kart/missile.h"
#include "game/race/missions.h"
#include "game/race/world/pickupobject.h"
#include "game/race/world/scenery.h"
#include "game/race/world/shootobject.h"
#include "game/race/world/speedup.h"
#include "game/race/world/trigger.h"

void TruckMain_RegisterObjectTypes() {
    GenericObject_Register();
    ShootObject_Register();
    PickupObject_Register();
    SpeedUp_Register();
    Ground_Register();
    AmbientSoundFX_Register();
    Trigger_Register();
    TriggerableAnim_Register();
    Boulder_Register();
    Hinge_RegisterCallbacks();
    Debris_Register();
    Missile_Register();
    Mine_Register();
    MachineGun_Register();
    AnimPath_RegisterCallbacks();
    // The handler lives with the missions code, which has no registration function of its own, so
    // its name is registered directly here.
    Callback_Register("TruckMain_MissionObjectiveActivated",
                      static_cast<ObjectMessageHandler>(TruckMain_MissionObjectiveActivated));
}
