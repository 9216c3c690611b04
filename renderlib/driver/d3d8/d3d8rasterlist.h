#pragma once
// The live rasters whose device state is rebuilt after a device reset
// (depth buffers, camera rasters, camera textures, palettised textures), and
// the palettes of palettised textures with their device palette numbers.
#include "base/types.h"

struct Raster;
struct D3D8Palette;

i32 D3D8RasterListAdd(Raster* raster);
void D3D8RasterListRemove(Raster* raster);

// A palette record with a free palette number (freed numbers are reused,
// last freed first); null when out of memory.
D3D8Palette* D3D8PaletteCreate();
void D3D8PaletteDestroy(D3D8Palette* palette);
