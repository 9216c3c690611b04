#pragma once
// What a raster's extension tells about its texture.
#include "base/types.h"

struct Raster;
struct Texture;

// 1 when the texture's raster has an alpha channel (or alpha in its palette).
// The game calls neither of these two; part of the driver's interface.
i32 D3D8TextureHasAlpha(const Texture* texture);
i32 D3D8RasterIsCubeMap(Raster* raster);
// Selects the face (D3DCUBEMAP_FACES, 0-5) of a cube-map raster that locks,
// copies and render targets use; 0 when the raster is no cube map, is
// locked, or the face is out of range.
// The game makes no cube map; part of the driver's interface.
i32 D3D8CubeMapSetLockFace(Raster* raster, i32 face);
