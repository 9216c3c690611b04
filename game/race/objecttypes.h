#pragma once
// The world-object types of a level, registered by name at race start.
#include "base/types.h"

// Registers the named callbacks of every world-object type (GenericObject,
// ShootObject, PickupObject, SpeedUp, Ground, AmbientSoundFX, Trigger,
// TriggerableAnim, Boulder, Hinge, Debris, AnimPath) and the weapons' fire
// callbacks; each type module registers its own names, "<type>_Constructor"
// and so on.
void TruckMain_RegisterObjectTypes();
