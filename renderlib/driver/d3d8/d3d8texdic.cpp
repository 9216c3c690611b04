#include "renderlib/driver/d3d8/d3d8texdic.h"

// PLACEHOLDER (issue 29): no native texture format yet; every operation
// reports failure, the size as 0.
i32 D3D8NativeTextureSize(i32* size, const Texture*) {
    if (size) *size = 0;
    return 0;
}

// PLACEHOLDER (issue 29)
i32 D3D8NativeTextureWrite(Stream*, const Texture*) { return 0; }

// PLACEHOLDER (issue 29)
i32 D3D8NativeTextureRead(Stream*, Texture** texture) {
    if (texture) *texture = nullptr;
    return 0;
}

// PLACEHOLDER (issue 29)
i32 D3D8RasterIsCompressed(Raster*) { return 0; }
