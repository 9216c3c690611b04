#pragma once
// Where the mix goes: SDL2 audio, the null output that mixes as the platform
// clock advances, or nothing (no device).
#include <cstddef>

#include "base/types.h"

enum class SoundOutput { None, Sdl, Null };

// Opens the output that ORX_AUDIO chooses; None when it cannot be opened.
SoundOutput Output_Open();
void Output_Close();
// The null output mixes up to the present time; the others do nothing.
void Output_Pump();
