#pragma once
// What a raster's extension tells about its texture.
#include "base/types.h"

struct Raster;
struct Texture;

// 1 when the texture's raster has an alpha channel (or alpha in its palette).
i32 D3D8TextureHasAlpha(const Texture* texture);
i32 D3D8RasterIsCubeMap(Raster* raster);
