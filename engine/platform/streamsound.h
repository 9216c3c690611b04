#pragma once
// Music and ambience streamed from the "Streams" folder (of the current
// folder, or else of its parent), outside the data tree and any archive.
#include "base/types.h"

struct Sound;

// Tries name.dwf then name.wav in "Streams", then the same in the parent's
// "Streams"; the first found is loaded as a stream. Null when none is.
Sound* StreamSound_Load(const char* name, u32 looping);
void StreamSound_Play(Sound* sound);
void StreamSound_Pause(Sound* sound, u32 pause);
void StreamSound_Release(Sound* sound);
void StreamSound_SetVolume(Sound* sound, f32 volume);
