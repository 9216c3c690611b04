#pragma once
// Skin weight lists and bone set-up.
#include "base/types.h"

void SkinWeights_Init();
