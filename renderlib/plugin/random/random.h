#pragma once
// The random plug-in's generator.
#include "base/types.h"

// An unsigned 32-bit pseudo-random number.
u32 RandomNumber();

// Registers the plug-in's engine module; 1 on success.
i32 RandomPluginAttach();
