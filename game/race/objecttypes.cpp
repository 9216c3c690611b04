#include "game/race/objecttypes.h"

#include "engine/objects/animpath.h"
#include "engine/objects/callback.h"
#include "engine/objects/hinge.h"
#include "game/race/missions.h"
#include "game/race/world/scenery.h"

void TruckMain_RegisterObjectTypes() {
    GenericObject_Register();
    Ground_Register();
    AmbientSoundFX_Register();
    Boulder_Register();
    Hinge_RegisterCallbacks();
    Debris_Register();
    AnimPath_RegisterCallbacks();
    Callback_Register("TruckMain_MissionObjectiveActivated",
                      static_cast<ObjectMessageHandler>(TruckMain_MissionObjectiveActivated));
}
