#include "engine/scene/animinstance.h"

// PLACEHOLDER
void AnimInstance_Init() {}
