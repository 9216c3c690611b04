#pragma once
// Engine feature flags: one word of switches for optional rendering features
// and services, with defaults and the overrides of "Streams\Flags.cfg".
#include "base/types.h"

enum : u32 {
    ENGINEFLAG_VIEWPORTEFFECTS = 1,
    ENGINEFLAG_MATERIALEFFECTS = 2,
    ENGINEFLAG_ANTIALIASING = 4,
    ENGINEFLAG_ANISOTROPIC = 8,
    ENGINEFLAG_HDRBLOOM = 16,
    ENGINEFLAG_FULLREFLECT = 32,
    ENGINEFLAG_DYNAMICCONTENT = 64,
    ENGINEFLAG_CHANGEDYNAMICCONTENT = 128,
};

// Registers the engine's material extension, sets the defaults (material
// effects and dynamic content) and applies "Streams\Flags.cfg": each line is a
// sign character and a flag name ("-" clears it, anything else sets it).
void EngineFlags_Read();
void EngineFlags_Set(u32 bits, u32 on);
// 1 when any of the bits is set.
u32 EngineFlags_Test(u32 bits);
// Offset of the engine's word in every material, or -1 when it is not registered.
// No step of the game reads it; tests check the registration with it.
i32 EngineFlags_GetMaterialOffset();

u32 Util_SetBits(u32 value, u32 bits, u32 on);
