/*
 * Checks a texture's levels and condenses a stage's states into the sampler that SampleTexture
 * reads, including which texel path fits the format, size and addressing.
 */
#include "os/d3d8/ff_sampler.h"

namespace ff {

bool PrepareSampler(const Texture& tex, const u32* tss, Sampler& s) {
    if (tex.levelCount == 0 || !tex.level) return false;
    for (u32 i = 0; i < tex.levelCount; ++i) {
        const Surface& l = tex.level[i];
        if (!l.bits || l.width == 0 || l.height == 0 || !IsColorFormat(l.format)) return false;
    }
    s.level = tex.level;
    s.levelCount = tex.levelCount < kMaxLevels ? tex.levelCount : kMaxLevels;
    s.addressU = tss[D3DTSS_ADDRESSU];
    s.addressV = tss[D3DTSS_ADDRESSV];
    s.border = UnpackColor(tss[D3DTSS_BORDERCOLOR]);
    s.magLinear = tss[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR;
    s.minLinear = tss[D3DTSS_MINFILTER] >= D3DTEXF_LINEAR;
    u32 mip = tss[D3DTSS_MIPFILTER];
    s.mip = tex.levelCount < 2 ? D3DTEXF_NONE : (mip >= D3DTEXF_LINEAR ? D3DTEXF_LINEAR : mip);
    // With no mips and equal filters, both signs of lod read level 0 alike, so the shader can skip
    // computing it.
    s.needLod = s.mip != D3DTEXF_NONE || s.magLinear != s.minLinear;
    u32 format = tex.level[0].format;
    if (format == D3DFMT_P8 && !tex.palette) return false;
    s.palette = tex.palette;
    s.texelBytes = FormatBytes(format);
    s.alphaOr = format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0;
    s.plain32 = format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
    s.wrap32 = s.plain32 && s.addressU == D3DTADDRESS_WRAP && s.addressV == D3DTADDRESS_WRAP;
    for (u32 i = 0; i < s.levelCount; ++i) {
        const Surface& l = tex.level[i];
        // Texel size and alpha fill come from level 0, so every level used must share its format.
        if (l.format != format) return false;
        f32 w = static_cast<f32>(l.width), h = static_cast<f32>(l.height);
        s.size[i] = v4f{w, h, w, h};
        // WrappedWord masks indices with size - 1: 8 & 7 is 0 and qualifies, 6 & 5 is 4 and does
        // not.
        if ((l.width & (l.width - 1)) || (l.height & (l.height - 1))) s.wrap32 = false;
    }
    // At most one of the two flags stays set.
    if (s.wrap32) s.plain32 = false;
    return true;
}

}  // namespace ff
