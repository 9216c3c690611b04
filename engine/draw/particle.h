#pragma once
// Particles.
#include "base/types.h"

void Particle_Init();
