#pragma once
// Flexible-vertex-format codes: which components a vertex carries and where.
#include "base/types.h"
#include "os/d3d8/d3d8states.h"

namespace ff {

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
