#pragma once
// Palette quantisation: colours are gathered in a 16-way tree over R, G, B
// and A at 5 bits a channel (level k of the tree splits on bit 4 - k of each
// channel), the palette is made by splitting boxes of that lattice by
// variance, and every colour is mapped to its box's entry.
#include "base/types.h"
#include "renderlib/src/image.h"
#include "renderlib/src/plcore/freelist.h"

constexpr i32 PalQuantLevels = 5;
constexpr i32 PalQuantMaxColours = 256;

// A colour cell of the lattice: weighted sums of the channels as value / 255.
struct PalQuantLeaf {
    f32 weight;
    f32 sum[4];
    f32 squares;  // weighted R² + G² + B² + A²
    u8 paletteIndex;  // 255 until a palette is made
};

union PalQuantNode {
    PalQuantNode* children[16];
    PalQuantLeaf leaf;  // at the last level
};

// Minimum and exclusive maximum on each channel, in lattice units (0 to 32).
struct PalQuantBox {
    u8 min[4];
    u8 max[4];
};

struct PalQuant {
    PalQuantBox* boxes;  // PalQuantMaxColours of each
    f32* variances;
    PalQuantNode root;
    FreeList* nodes;
};

i32 PalQuantCreate(PalQuant* quantiser);
// Every pixel of a 32-bit image, or every pixel's palette entry of a 4- or
// 8-bit one; other depths add nothing. 0 when memory ran out.
i32 PalQuantAddImage(PalQuant* quantiser, const Image* image, f32 weight);
// Up to numColours RGBA entries; the number of entries made.
i32 PalQuantMakePalette(u8* palette, i32 numColours, PalQuant* quantiser);
// Writes each source pixel's palette index: a byte a pixel at depth 8; at
// depth 4 two a byte (first pixel in the high nibble) when packing is set,
// else one a byte.
void PalQuantMapImage(u8* pixels, i32 stride, i32 depth, i32 packing, const PalQuant* quantiser,
                      const Image* image);
void PalQuantDestroy(PalQuant* quantiser);

i32 PalQuantCountLeaves(const PalQuantNode* node, i32 levels);
// The palette index of the leaf the index word leads to; 0 when there is none.
u8 PalQuantLeafIndex(const PalQuantNode* node, u32 indexWord, i32 levels);
// The word whose nibble k chooses the child at level k.
u32 PalQuantIndexWord(const u8* colour);
