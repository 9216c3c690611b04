#pragma once
// The Direct3D 8 surfaces behind rasters.
#include "os/d3d8/d3d8.h"

struct Raster;

// The top-level raster of a sub-raster (the raster itself otherwise).
Raster* D3D8RasterTop(Raster* raster);
// The raster's area of its top raster.
RECT D3D8RasterArea(const Raster* raster);
// Level 0 of a texture or camera texture; a camera raster's own surface, or
// the device's render target. With a reference; null when there is none.
IDirect3DSurface8* D3D8RasterSurface(Raster* raster);
// A level of a texture or camera-texture raster's resource (of the face
// selected for locking, for a cube map), with a reference; null when there
// is none.
IDirect3DSurface8* D3D8RasterLevelSurface(Raster* top, UINT level);
// The same of a given face (0 for a plain texture).
IDirect3DSurface8* D3D8RasterFaceSurface(Raster* top, UINT face, UINT level);
// The resource of a texture or camera-texture raster, plain or cube.
IDirect3DBaseTexture8* D3D8RasterTexture(Raster* top);
