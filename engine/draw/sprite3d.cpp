#include "engine/draw/sprite3d.h"

// PLACEHOLDER
void Sprite3d_ResetFrame() {}

// PLACEHOLDER
void Sprite3d_Init() {}

// PLACEHOLDER
void Sprite3d_Shutdown() {}
