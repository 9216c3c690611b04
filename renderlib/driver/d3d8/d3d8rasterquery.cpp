/*
 * Answers questions about alpha and cube maps from the top raster's extension, so a sub-raster
 * gives its parent's answer.
 */
#include "renderlib/driver/d3d8/d3d8rasterquery.h"

#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8rastersurface.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/texture.h"

i32 D3D8TextureHasAlpha(const Texture* texture) {
    return texture->raster && D3D8RasterGetExt(D3D8RasterTop(texture->raster))->hasAlpha ? 1 : 0;
}

i32 D3D8RasterIsCubeMap(Raster* raster) { return D3D8RasterGetExt(D3D8RasterTop(raster))->cubeMap ? 1 : 0; }

i32 D3D8CubeMapSetLockFace(Raster* raster, i32 face) {
    D3D8RasterExt* ext = D3D8RasterGetExt(D3D8RasterTop(raster));
    if (!ext->cubeMap || raster->pixels || face < 0 || face > 5) return 0;
    // Kept on the top raster, so its sub-rasters share the choice.
    ext->face = static_cast<u8>(face);
    return 1;
}
