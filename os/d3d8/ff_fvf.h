#pragma once
// Flexible-vertex-format codes: which components a vertex carries and where.
#include "base/types.h"

namespace ff {

enum : u32 {
    FVF_XYZ = 0x002,
    FVF_XYZRHW = 0x004,
    FVF_XYZB1 = 0x006,
    FVF_XYZB5 = 0x00E,
    FVF_POSITION_MASK = 0x00E,
    FVF_NORMAL = 0x010,
    FVF_PSIZE = 0x020,
    FVF_DIFFUSE = 0x040,
    FVF_SPECULAR = 0x080,
    FVF_TEXCOUNT_MASK = 0xF00,
    FVF_TEXCOUNT_SHIFT = 8,
    FVF_LASTBETA_UBYTE4 = 0x1000,
};

constexpr u32 kMaxTexCoordSets = 8;

// Byte offsets of each component; -1 when absent.
struct FvfLayout {
    u32 stride;
    bool pretransformed;  // XYZRHW: screen position and 1/w
    i32 normal;
    i32 diffuse;
    i32 specular;
    u32 texCount;
    i32 tex[kMaxTexCoordSets];
    u32 texSize[kMaxTexCoordSets];  // 1 to 4 floats
};

// Decodes an FVF code. Returns false for codes with no position, an unknown
// position type or bits no vertex format has.
bool DecodeFvf(u32 fvf, FvfLayout& out);

}  // namespace ff
