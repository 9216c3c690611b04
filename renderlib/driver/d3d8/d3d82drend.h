#pragma once
// 2D immediate drawing: screen-space vertices drawn through the device
// during a camera update.
#include "base/types.h"

struct Im2DVertex;

// The 2D buffers: made at device start and after a reset.
i32 D3D8Im2DOpen();
void D3D8Im2DClose();

i32 D3D8Im2DRenderLine(Im2DVertex* vertices, i32 numVertices, i32 vert1, i32 vert2);
i32 D3D8Im2DRenderTriangle(Im2DVertex* vertices, i32 numVertices, i32 vert1, i32 vert2, i32 vert3);
i32 D3D8Im2DRenderPrimitive(i32 primType, Im2DVertex* vertices, i32 numVertices);
i32 D3D8Im2DRenderIndexedPrimitive(i32 primType, Im2DVertex* vertices, i32 numVertices, u16* indices,
                                   i32 numIndices);
