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

// The video-memory resources again, as at creation.
i32 D3D8RasterCreateCameraTexture(Raster* raster);
i32 D3D8RasterCreateZBuffer(Raster* raster);
