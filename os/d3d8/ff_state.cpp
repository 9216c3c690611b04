/*
 * Puts a pipeline State into its starting condition by zeroing all of it and then writing the
 * defaults that are not zero. Surfaces, textures and lights end up empty, so they have to be set
 * after this call, which would wipe them.
 */
#include "os/d3d8/ff_state.h"

#include <cstring>

namespace ff {

namespace {

// Render states are u32 slots, so a float is stored as its bit pattern: 1.0f becomes 0x3F800000,
// where a plain conversion would store 1.
u32 FloatBits(f32 f) {
    u32 b;
    std::memcpy(&b, &f, 4);
    return b;
}

}  // namespace

void SetDefaultState(State& s, bool hasDepth) {
    std::memset(&s, 0, sizeof s);
    u32* rs = s.rs;
    // The only default that depends on hasDepth; s.depth itself stays zeroed.
    rs[RS_ZENABLE] = hasDepth ? 1 : 0;
    rs[RS_FILLMODE] = 3;
    rs[RS_SHADEMODE] = SHADE_GOURAUD;
    rs[RS_ZWRITEENABLE] = 1;
    rs[RS_LASTPIXEL] = 1;
    rs[RS_SRCBLEND] = BLEND_ONE;
    rs[RS_DESTBLEND] = BLEND_ZERO;
    rs[RS_CULLMODE] = CULL_CCW;
    rs[RS_ZFUNC] = CMP_LESSEQUAL;
    rs[RS_ALPHAFUNC] = CMP_ALWAYS;
    rs[RS_FOGEND] = FloatBits(1.0f);
    rs[RS_FOGDENSITY] = FloatBits(1.0f);
    rs[RS_STENCILFAIL] = rs[RS_STENCILZFAIL] = rs[RS_STENCILPASS] = 1;
    rs[RS_STENCILFUNC] = CMP_ALWAYS;
    rs[RS_STENCILMASK] = rs[RS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[RS_CLIPPING] = 1;
    rs[RS_LIGHTING] = 1;
    rs[RS_COLORVERTEX] = 1;
    rs[RS_LOCALVIEWER] = 1;
    rs[RS_DIFFUSEMATERIALSOURCE] = MCS_COLOR1;
    rs[RS_SPECULARMATERIALSOURCE] = MCS_COLOR2;

    for (u32 i = 0; i < kStages; ++i) {
        u32* t = s.tss[i];
        // Only stage 0 starts enabled.
        t[TSS_COLOROP] = i == 0 ? TOP_MODULATE : TOP_DISABLE;
        t[TSS_COLORARG1] = TA_TEXTURE;
        t[TSS_COLORARG2] = TA_CURRENT;
        t[TSS_ALPHAOP] = i == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
        t[TSS_ALPHAARG1] = TA_TEXTURE;
        t[TSS_ALPHAARG2] = TA_CURRENT;
        t[TSS_TEXCOORDINDEX] = i;
        t[TSS_ADDRESSU] = t[TSS_ADDRESSV] = t[TSS_ADDRESSW] = TADDRESS_WRAP;
        t[TSS_MAGFILTER] = t[TSS_MINFILTER] = TEXF_POINT;
        t[TSS_MIPFILTER] = TEXF_NONE;
        t[TSS_MAXANISOTROPY] = 1;
        t[TSS_COLORARG0] = t[TSS_ALPHAARG0] = t[TSS_RESULTARG] = TA_CURRENT;
        // A matrix left zeroed would collapse every coordinate to zero.
        s.textureTransform[i] = IdentityMatrix();
    }
    s.world = s.view = s.projection = IdentityMatrix();
    // minZ keeps its zero, giving a depth range of 0..1.
    s.viewport.maxZ = 1.0f;
}

}  // namespace ff
