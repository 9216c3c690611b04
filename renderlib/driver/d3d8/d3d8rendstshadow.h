#pragma once
// What the engine last asked of the render states (in engine values), and the
// texture stages' records, shared by the render-state modules.
#include "base/types.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"

// Filter mode not known (after the anisotropy was lowered).
constexpr i32 D3D8FilterUnknown = -1;

struct D3D8StageRecord {
    Raster* raster;
    i32 filterMode;
    i32 addressU;
    i32 addressV;
    u32 borderColour;
    u8 maxAnisotropy;
};

struct D3D8EngineShadow {
    i32 zWrite;
    i32 zTest;
    i32 vertexAlpha;
    i32 textureAlpha;  // the raster on stage 0 has alpha
    i32 fogEnable;
    i32 fogType;
    f32 fogDensity;
    u32 fogColour;
    i32 shadeMode;
    i32 cullMode;
    i32 srcBlend;
    i32 destBlend;
    i32 stencilEnable;
    i32 stencilFail;
    i32 stencilZFail;
    i32 stencilPass;
    i32 stencilFunction;
    u32 stencilRef;
    u32 stencilMask;
    u32 stencilWriteMask;
    i32 anisotropyOffset;
    D3D8StageRecord stages[D3D8StageCount];
};

extern D3D8EngineShadow d3d8Shadow;

// The cache forgets what was sent and wanted; nothing is queued.
void D3D8RenderStateCacheReset();

// Writes the fog table and vertex modes for the engine's fog type, and the
// linear range from the current camera.
void D3D8WriteFogType(i32 fogType);
// The z enable, function and write states from the shadow.
void D3D8WriteZStates();
// Min, mag and mip filter of the stage from the engine filter mode.
void D3D8WriteStageFilter(u32 stage, i32 filterMode);
// Engine code 9 on stage 0.
i32 D3D8SetEngineTextureFilter(i32 filterMode);
