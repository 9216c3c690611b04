#pragma once
// The raster, image and texture operations of the device's standard-function
// table.
#include "base/types.h"

struct DeviceStandardFunctions;

// Fills slots 2-9, 11-19 and 23-28 of a table of `slots` entries.
void D3D8RasterFillStandardFunctions(DeviceStandardFunctions* table, i32 slots);
