#pragma once
// DXT compression of RGBA pictures: 4 x 4 texel blocks, row by row, the
// colour block's end points the block's two texels farthest apart along
// the line through its darkest and brightest corners of the colour box.
#include <vector>

#include "base/types.h"

enum class Dxt : u8 { Dxt1 = 1, Dxt3 = 3, Dxt5 = 5 };

// The blocks of a picture (RGBA bytes, rows from the top). Blocks at the
// right and bottom edges of a size that is not a multiple of 4 repeat the
// last column and row. DXT1 keeps texels of alpha below 128 transparent.
std::vector<u8> Dxt_Compress(const std::vector<u8>& rgba, i32 width, i32 height, Dxt kind);
