#pragma once
// Errors the driver's rasters and pixel conversions record.
#include "base/types.h"

// Library-wide codes.
enum : i32 {
    ErrUnsupportedDepth = static_cast<i32>(0x8000000Cu),
    ErrInvalidRasterFormat = static_cast<i32>(0x8000000Du),  // unknown pixel format or raster type
    ErrRasterLocked = static_cast<i32>(0x8000000Eu),
    ErrRasterNotLocked = static_cast<i32>(0x80000011u),
};

// A device error, recorded by the core module with a message for the report.
constexpr i32 ErrDevice = 2;
