#pragma once
// Render-state vectors: a set of render states in the engine's codes, with
// the pipeline module's default vector.
#include "base/types.h"

struct Raster;

struct RenderStateVector {
    u32 flags;
    u32 shadeMode;
    u32 srcBlend;
    u32 destBlend;
    Raster* textureRaster;
    u32 addressModeU;
    u32 addressModeV;
    u32 filterMode;
    u32 borderColour;
    u32 fogType;
    u32 fogColour;
};

// After the engine has started: a copy of the module's default vector.
// Before: the defaults, written only into the module's own vector.
RenderStateVector* RenderStateVectorInit(RenderStateVector* vector);
