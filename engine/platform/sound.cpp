#include "engine/platform/sound.h"

// PLACEHOLDER
void Sound_Init() {}

// PLACEHOLDER
void Sound_Shutdown() {}

// PLACEHOLDER
void Sound_Update(f32) {}
