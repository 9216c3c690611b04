#include "engine/draw/particle.h"

// PLACEHOLDER
void Particle_Init() {}
