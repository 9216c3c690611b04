#pragma once
// The world-object types of a level, registered by name at race start.
#include "base/types.h"

// Registers the named callbacks of every world-object type and the weapons'
// fire callbacks; each type module registers its own names.
void TruckMain_RegisterObjectTypes();
