#pragma once
// Immediate mode: render states through the device, 2D screen-space
// primitives straight to the device's 2D functions, and 3D batches (im3d.h).
#include <cstdint>

#include "base/types.h"
#include "renderlib/src/pipe/p2/im3d.h"

// The engine's render states.
enum RenderState : i32 {
    RenderStateTextureRaster = 1,
    RenderStateTextureAddress = 2,
    RenderStateTextureAddressU = 3,
    RenderStateTextureAddressV = 4,
    RenderStateTexturePerspective = 5,
    RenderStateZTestEnable = 6,
    RenderStateShadeMode = 7,
    RenderStateZWriteEnable = 8,
    RenderStateTextureFilter = 9,
    RenderStateSrcBlend = 10,
    RenderStateDestBlend = 11,
    RenderStateVertexAlphaEnable = 12,
    RenderStateBorderColour = 13,
    RenderStateFogEnable = 14,
    RenderStateFogColour = 15,
    RenderStateFogType = 16,
    RenderStateFogDensity = 17,
    RenderStateCullMode = 20,
    RenderStateStencilEnable = 21,
    RenderStateStencilFail = 22,
    RenderStateStencilZFail = 23,
    RenderStateStencilPass = 24,
    RenderStateStencilFunction = 25,
    RenderStateStencilFunctionRef = 26,
    RenderStateStencilFunctionMask = 27,
    RenderStateStencilFunctionWriteMask = 28,
};

enum PrimitiveType : i32 {
    PrimTypeNone = 0,
    PrimTypeLineList = 1,
    PrimTypePolyLine = 2,
    PrimTypeTriList = 3,
    PrimTypeTriStrip = 4,
    PrimTypeTriFan = 5,
    PrimTypePointList = 6,
};

// A pre-transformed screen-space vertex.
struct Im2DVertex {
    f32 x;
    f32 y;
    f32 z;
    f32 rhw;  // reciprocal of w
    u32 colour;  // ARGB
    f32 u;
    f32 v;
};
static_assert(sizeof(Im2DVertex) == 28);

struct ImmediateGlobals {
    Im3DGlobals im3d;
};

// The engine module (id 1034).
void* ImmediateModuleOpen(void* instance, i32 offset, i32 size);
void* ImmediateModuleClose(void* instance, i32 offset, i32 size);
// Null while the module is closed.
ImmediateGlobals* ImmediateGetGlobals();

// Only during a camera update (error 16 otherwise).
i32 RenderStateSet(i32 state, std::uintptr_t value);
i32 RenderStateGet(i32 state, std::uintptr_t* value);

f32 Im2DGetNearScreenZ();
f32 Im2DGetFarScreenZ();
// The game draws neither lines nor single triangles here; part of the library's interface.
i32 Im2DRenderLine(Im2DVertex* vertices, i32 numVertices, i32 vert1, i32 vert2);
i32 Im2DRenderTriangle(Im2DVertex* vertices, i32 numVertices, i32 vert1, i32 vert2, i32 vert3);
i32 Im2DRenderPrimitive(i32 primType, Im2DVertex* vertices, i32 numVertices);
// The game does not call it; part of the library's interface.
i32 Im2DRenderIndexedPrimitive(i32 primType, Im2DVertex* vertices, i32 numVertices, u16* indices, i32 numIndices);
