/*
 * Condenses the render, stage and surface states into the PixelSetup that drawing works from. Only
 * an unusable target makes it fail; other values it cannot use are replaced by defaults or switch
 * their feature off. The setup is reused between draws, so fields behind a switch that is off, and
 * stages past stageCount, may hold old values.
 */
#include "os/d3d8/ff_pixel.h"

namespace ff {

namespace {

// A compare function as the set of outcomes that pass: bit 0 less, bit 1
// equal, bit 2 greater. Values outside NEVER..ALWAYS always pass.
u32 CompareMask(u32 func) { return func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS ? func - 1 : 7; }

// Arguments the combiner does not have read the current colour.
u32 ArgumentSlot(u32 arg) { return arg <= D3DTA_TFACTOR ? arg : D3DTA_CURRENT; }

bool UsesTexture(const u32* t) {
    // This operation takes its blend factor from the texture's alpha, even when no argument names
    // the texture.
    if (t[D3DTSS_COLOROP] == D3DTOP_BLENDTEXTUREALPHA || t[D3DTSS_ALPHAOP] == D3DTOP_BLENDTEXTUREALPHA) return true;
    const u32 args[] = {D3DTSS_COLORARG0, D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                        D3DTSS_ALPHAARG0, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
    for (u32 a : args)
        if (t[a] == D3DTA_TEXTURE) return true;
    return false;
}

}  // namespace

bool PreparePixels(const State& s, PixelSetup& p) {
    const Surface& t = s.target;
    if (!t.bits || !IsTargetFormat(t.format)) return false;
    const D3DVIEWPORT8& vp = s.viewport;
    // Added in 64 bits, so a large X plus Width cannot wrap before it is cut to the target.
    i64 x1 = static_cast<i64>(vp.X) + vp.Width, y1 = static_cast<i64>(vp.Y) + vp.Height;
    if (x1 > t.width) x1 = t.width;
    if (y1 > t.height) y1 = t.height;

    p.depth = nullptr;
    p.depthTest = p.depthWrite = p.stencil = false;
    const Surface& d = s.depth;
    const u32 stencilBits = d.bits ? d3dref::StencilBits(static_cast<D3DFORMAT>(d.format)) : 0;
    const bool stencil = s.rs[D3DRS_STENCILENABLE] && stencilBits != 0;
    // The depth surface is also attached when only the stencil is in use, with depth test and
    // writes left off.
    if (d.bits && IsDepthFormat(d.format) && (s.rs[D3DRS_ZENABLE] || stencil)) {
        p.depth = d.bits;
        p.depthPitch = d.pitch;
        p.depthBytes = FormatBytes(d.format);
        // depthShift is how far the depth value sits above the low stencil or unused bits of its
        // word, and depthMax the largest value that fits: 24 bits give 16777215.
        switch (d.format) {
            case D3DFMT_D24S8:
            case D3DFMT_D24X8:
            case D3DFMT_D24X4S4:
                p.depthShift = 8;
                p.depthMax = 16777215.0;
                break;
            case D3DFMT_D15S1:
                p.depthShift = 1;
                p.depthMax = 32767.0;
                break;
            case D3DFMT_D32:
                p.depthShift = 0;
                p.depthMax = 4294967295.0;
                break;
            default:
                p.depthShift = 0;
                p.depthMax = 65535.0;
                break;
        }
        p.depthTest = s.rs[D3DRS_ZENABLE] != 0;
        // The mask is the function's number less one: LESSEQUAL is 4, giving 3, so less (1) and
        // equal (2) pass.
        p.depthMask = CompareMask(s.rs[D3DRS_ZFUNC]);
        // With the depth test off nothing is written to depth, whatever the write state says.
        p.depthWrite = p.depthTest && s.rs[D3DRS_ZWRITEENABLE] != 0;
        p.stencil = stencil;
        p.stencilMax = (1u << stencilBits) - 1;
        p.stencilMask = s.rs[D3DRS_STENCILMASK];
        p.stencilRef = s.rs[D3DRS_STENCILREF];
        p.stencilWriteMask = s.rs[D3DRS_STENCILWRITEMASK];
        p.stencilFunc = CompareMask(s.rs[D3DRS_STENCILFUNC]);
        p.stencilFail = s.rs[D3DRS_STENCILFAIL];
        p.stencilZFail = s.rs[D3DRS_STENCILZFAIL];
        p.stencilPass = s.rs[D3DRS_STENCILPASS];
        // A depth surface smaller than the target shrinks the rectangle too, so that no pixel
        // falls outside it.
        if (x1 > d.width) x1 = d.width;
        if (y1 > d.height) y1 = d.height;
    }
    p.x0 = static_cast<i32>(vp.X < t.width ? vp.X : t.width);
    p.y0 = static_cast<i32>(vp.Y < t.height ? vp.Y : t.height);
    // Keeps the rectangle empty rather than inverted. With X at 600 and a depth surface 512 wide,
    // x1 is cut to 512 and then raised to 600, equal to x0.
    p.x1 = static_cast<i32>(x1 > p.x0 ? x1 : p.x0);
    p.y1 = static_cast<i32>(y1 > p.y0 ? y1 : p.y0);
    p.depthScale = vp.MaxZ - vp.MinZ;
    p.depthOffset = vp.MinZ;
    p.cull = s.rs[D3DRS_CULLMODE];
    p.flat = s.rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;

    p.color = t.bits;
    p.colorPitch = t.pitch;
    p.colorFormat = t.format;
    p.colorBytes = FormatBytes(t.format);
    p.colorAlphaOr = t.format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0;
    // Only the 16-bit targets lose channel bits, so only they are dithered.
    p.dither = s.rs[D3DRS_DITHERENABLE] && p.colorBytes == 2;

    p.alphaTest = s.rs[D3DRS_ALPHATESTENABLE] != 0;
    p.alphaMask = CompareMask(s.rs[D3DRS_ALPHAFUNC]);
    p.alphaRef = s.rs[D3DRS_ALPHAREF] & 0xFF;
    p.blend = s.rs[D3DRS_ALPHABLENDENABLE] != 0;
    p.srcBlend = s.rs[D3DRS_SRCBLEND];
    p.dstBlend = s.rs[D3DRS_DESTBLEND];
    // Unknown factors fall back to one and zero, which together simply replace the target's
    // colour.
    if (p.srcBlend < D3DBLEND_ZERO || p.srcBlend > D3DBLEND_SRCALPHASAT) p.srcBlend = D3DBLEND_ONE;
    if (p.dstBlend < D3DBLEND_ZERO || p.dstBlend > D3DBLEND_SRCALPHASAT) p.dstBlend = D3DBLEND_ZERO;

    p.fog = PIXEL_FOG_NONE;
    if (s.rs[D3DRS_FOGENABLE]) {
        u32 table = s.rs[D3DRS_FOGTABLEMODE];
        // Table fog wins over vertex fog whenever a table mode is set.
        p.fog = table == D3DFOG_NONE ? PIXEL_FOG_VERTEX : PIXEL_FOG_TABLE;
        p.tableFog =
            FogParams{table, RsFloat(s, D3DRS_FOGSTART), RsFloat(s, D3DRS_FOGEND), RsFloat(s, D3DRS_FOGDENSITY)};
    }
    p.fogColor = UnpackColor(s.rs[D3DRS_FOGCOLOR]);

    static const u32 kColorArgs[3] = {D3DTSS_COLORARG0, D3DTSS_COLORARG1, D3DTSS_COLORARG2};
    static const u32 kAlphaArgs[3] = {D3DTSS_ALPHAARG0, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
    p.stageCount = 0;
    for (u32 i = 0; i < kBlendStages; ++i) {
        const u32* t = s.tss[i];
        // Stages from the first disabled one on are ignored, as are those past kBlendStages.
        if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        StageSetup& st = p.stage[i];
        st.colorOp = t[D3DTSS_COLOROP];
        st.alphaOp = t[D3DTSS_ALPHAOP];
        for (u32 a = 0; a < 3; ++a) {
            st.colorArg[a] = ArgumentSlot(t[kColorArgs[a]]);
            st.alphaArg[a] = ArgumentSlot(t[kAlphaArgs[a]]);
        }
        // Alpha passes through unchanged. This follows the loop above, which would otherwise
        // overwrite the argument.
        if (st.alphaOp == D3DTOP_DISABLE) {
            st.alphaOp = D3DTOP_SELECTARG1;
            st.alphaArg[1] = D3DTA_CURRENT;
        }
        // The order matters: the texture pointer is tested before it is dereferenced, and a stage
        // that does not read its texture sets up no sampler.
        st.textured = UsesTexture(t) && s.texture[i] && PrepareSampler(*s.texture[i], t, st.sampler);
        ++p.stageCount;
    }
    p.tfactor = UnpackColor(s.rs[D3DRS_TEXTUREFACTOR]);
    return true;
}

}  // namespace ff
