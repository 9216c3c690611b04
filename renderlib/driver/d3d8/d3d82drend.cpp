#include "renderlib/driver/d3d8/d3d82drend.h"

// PLACEHOLDER
i32 D3D8Im2DOpen() { return 1; }

// PLACEHOLDER
void D3D8Im2DClose() {}

// PLACEHOLDER
i32 D3D8Im2DRenderLine(Im2DVertex*, i32, i32, i32) { return 0; }

// PLACEHOLDER
i32 D3D8Im2DRenderTriangle(Im2DVertex*, i32, i32, i32, i32) { return 0; }

// PLACEHOLDER
i32 D3D8Im2DRenderPrimitive(i32, Im2DVertex*, i32) { return 0; }

// PLACEHOLDER
i32 D3D8Im2DRenderIndexedPrimitive(i32, Im2DVertex*, i32, u16*, i32) { return 0; }
