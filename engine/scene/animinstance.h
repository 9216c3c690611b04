#pragma once
// Animation instances.
#include "base/types.h"

void AnimInstance_Init();
