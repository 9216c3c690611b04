#include "engine/draw/quadbatch.h"

// PLACEHOLDER
void QuadBatch_Clear() {}
