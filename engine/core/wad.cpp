#include "engine/core/wad.h"

// PLACEHOLDER
u32 Wad_IsMounted() { return 0; }

// PLACEHOLDER
void Wad_Init() {}
