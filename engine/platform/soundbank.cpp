#include "engine/platform/soundbank.h"

// PLACEHOLDER
void SoundBank_Init() {}

// PLACEHOLDER
void SoundBank_Shutdown() {}
