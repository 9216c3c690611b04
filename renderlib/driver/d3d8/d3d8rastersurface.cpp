/*
 * Finds the Direct3D surface or texture that backs a raster, and the raster's area within it.
 * Sub-rasters own no surface here, so lookups climb to the top raster first, and the raster's type
 * then decides where the surface comes from.
 */
#include "renderlib/driver/d3d8/d3d8rastersurface.h"

#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/src/raster.h"

// The climb ends at a raster with no parent or one that is its own parent.
Raster* D3D8RasterTop(Raster* raster) {
    while (raster->parent && raster->parent != raster) raster = raster->parent;
    return raster;
}

// Right and bottom are exclusive: offset 16 and width 64 give 16 to 80.
RECT D3D8RasterArea(const Raster* raster) {
    return RECT{raster->offsetX, raster->offsetY, raster->offsetX + raster->width, raster->offsetY + raster->height};
}

// Adds no reference, unlike the surface functions.
IDirect3DBaseTexture8* D3D8RasterTexture(Raster* top) {
    return static_cast<IDirect3DBaseTexture8*>(D3D8RasterGetExt(top)->resource);
}

IDirect3DSurface8* D3D8RasterFaceSurface(Raster* top, UINT face, UINT level) {
    const D3D8RasterExt* ext = D3D8RasterGetExt(top);
    if (!ext->resource) return nullptr;
    IDirect3DSurface8* surface = nullptr;
    const HRESULT result =
        ext->cubeMap ? static_cast<IDirect3DCubeTexture8*>(ext->resource)
                           ->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), level, &surface)
                     : static_cast<IDirect3DTexture8*>(ext->resource)->GetSurfaceLevel(level, &surface);
    return D3D8Failed(result) ? nullptr : surface;
}

IDirect3DSurface8* D3D8RasterLevelSurface(Raster* top, UINT level) {
    return D3D8RasterFaceSurface(top, D3D8RasterGetExt(top)->face, level);
}

IDirect3DSurface8* D3D8RasterSurface(Raster* raster) {
    Raster* top = D3D8RasterTop(raster);
    const D3D8RasterExt* ext = D3D8RasterGetExt(top);
    IDirect3DSurface8* surface = nullptr;
    switch (top->type) {
    case RasterTypeNormal:
    case RasterTypeTexture:
    case RasterTypeCameraTexture: return D3D8RasterLevelSurface(top, 0);
    case RasterTypeCamera:
        if (ext->ownSurface) {
            // GetRenderTarget below adds a reference itself; this one makes the caller's Release
            // right in both cases.
            ext->ownSurface->AddRef();
            return ext->ownSurface;
        }
        if (!d3d8Driver.device || D3D8Failed(d3d8Driver.device->GetRenderTarget(&surface))) return nullptr;
        return surface;
    default: return nullptr;
    }
}
