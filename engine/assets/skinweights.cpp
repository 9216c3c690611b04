#include "engine/assets/skinweights.h"

// PLACEHOLDER
void SkinWeights_Init() {}
