#include "engine/assets/matanim.h"

// PLACEHOLDER
void MatAnim_UpdateAll(f32) {}
