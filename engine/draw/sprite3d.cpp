#include "engine/draw/sprite3d.h"

// PLACEHOLDER
void Sprite3d_ResetFrame() {}
