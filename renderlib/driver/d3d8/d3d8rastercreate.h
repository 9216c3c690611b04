#pragma once
// Creating and destroying the Direct3D 8 side of rasters: textures (managed,
// kept across a device reset), camera textures and depth buffers (in video
// memory, made again after a reset), camera rasters over the back buffer.
#include "base/types.h"

struct Raster;

// The raster's width, height and flags are set; fills type, format, depth
// and stride, and makes the resource. 0 when the device cannot have it.
i32 D3D8RasterCreate(Raster* raster, i32 format);
// Releases the resource; always 1.
i32 D3D8RasterDestroy(Raster* raster);
// The sub raster takes the parent's stride, depth, type and format.
i32 D3D8RasterSubRaster(Raster* subRaster, Raster* parent);

// A cube-map raster: a texture (types 0 and 4) or camera texture (type 5) of
// six square faces, edge pixels wide, in the format's pixel format and mip
// levels. Null when the device has no cube maps or cannot make it.
// The game makes no cube map; part of the driver's interface.
Raster* D3D8RasterCreateCubeMap(i32 edge, i32 format);

// The video-memory resources again, as at creation.
i32 D3D8RasterCreateCameraTexture(Raster* raster);
i32 D3D8RasterCreateZBuffer(Raster* raster);
