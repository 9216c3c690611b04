/*
 * Turns an FVF code into byte offsets by walking the components in their fixed order in memory:
 * position, normal, point size, diffuse, specular, texture coordinates. A running offset grows
 * with each component present and ends as the stride. On failure the layout may be partly filled.
 */
#include "os/d3d8/ff_fvf.h"

namespace ff {

bool DecodeFvf(u32 fvf, FvfLayout& out) {
    out = FvfLayout{};
    out.normal = out.diffuse = out.specular = -1;
    const u32 known = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR |
                      D3DFVF_TEXCOUNT_MASK | D3DFVF_LASTBETA_UBYTE4 | 0xFFFF0000u;
    if (fvf & ~known) return false;
    u32 pos = fvf & D3DFVF_POSITION_MASK;
    u32 offset;
    if (pos == D3DFVF_XYZ) {
        offset = 12;
    } else if (pos == D3DFVF_XYZRHW) {
        offset = 16;
        out.pretransformed = true;
    } else if (pos >= D3DFVF_XYZB1 && pos <= D3DFVF_XYZB5) {
        offset = 12 + 4 * ((pos - D3DFVF_XYZRHW) / 2);  // one float per blend weight
    } else {
        return false;
    }
    if (fvf & D3DFVF_NORMAL) {
        out.normal = static_cast<i32>(offset);
        offset += 12;
    }
    // The point size takes up room, but no offset is kept for it.
    if (fvf & D3DFVF_PSIZE) offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        out.diffuse = static_cast<i32>(offset);
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        out.specular = static_cast<i32>(offset);
        offset += 4;
    }
    out.texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (out.texCount > kMaxTexCoordSets) return false;
    // Each set has two bits from bit 16 up, and code 0 means two floats. XYZ, a normal and one set
    // of code 0 give normal 12, tex[0] 24 and stride 32.
    static const u32 kSizeOfCode[4] = {2, 3, 4, 1};
    for (u32 i = 0; i < kMaxTexCoordSets; ++i) {
        u32 size = kSizeOfCode[(fvf >> (16 + 2 * i)) & 3];
        if (i < out.texCount) {
            out.tex[i] = static_cast<i32>(offset);
            out.texSize[i] = size;
            offset += 4 * size;
        } else {
            out.tex[i] = -1;
            out.texSize[i] = 0;
        }
    }
    out.stride = offset;
    return true;
}

}  // namespace ff
