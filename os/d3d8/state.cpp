/*
 * Gives a device's drawing state its starting values and finds the matrix behind a transform
 * state. SetDefaults also empties the lights and palettes, so values set earlier do not survive
 * it. Transform returns a pointer into the same structure, through which a matrix can be read or
 * replaced.
 */
#include "os/d3d8/state.h"

#include <cstring>

#include "os/d3d8/ff_math.h"

namespace d3dref {

namespace {

// Render states are DWORDs, so a float is stored as its bit pattern: 1.0f becomes 0x3F800000.
// memcpy does this without breaking the aliasing rules.
DWORD FloatBits(float f) {
    DWORD bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

}  // namespace

void DeviceState::SetDefaults(bool autoDepthStencil, UINT targetWidth, UINT targetHeight) {
    DWORD* rs = renderStates;
    // States not named below start at zero. Those whose enumerations begin at 1, such as the blend
    // factors, compare functions and stencil operations, need an explicit value.
    std::memset(rs, 0, sizeof renderStates);
    rs[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
    rs[D3DRS_POINTSIZE_MIN] = FloatBits(1.0f);
    rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
    rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_PATCHSEGMENTS] = FloatBits(1.0f);
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;

    for (DWORD stage = 0; stage < kStageCount; ++stage) {
        DWORD* t = stageStates[stage];
        std::memset(t, 0, sizeof stageStates[stage]);
        // Only stage 0 starts enabled: it modulates the texture with the current colour, and the
        // disabled stage 1 ends the chain.
        t[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads the texture coordinate set of its own number.
        t[D3DTSS_TEXCOORDINDEX] = stage;
        t[D3DTSS_ADDRESSU] = t[D3DTSS_ADDRESSV] = t[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        t[D3DTSS_MAGFILTER] = t[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        t[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        t[D3DTSS_MAXANISOTROPY] = 1;
        t[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        t[D3DTSS_COLORARG0] = t[D3DTSS_ALPHAARG0] = t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        texture[stage] = ff::IdentityMatrix();
    }
    view = projection = ff::IdentityMatrix();
    for (D3DMATRIX& m : world) m = ff::IdentityMatrix();
    material = D3DMATERIAL8{};
    lights.clear();
    // The viewport covers the whole target with the full depth range, hence the size arguments.
    viewport = D3DVIEWPORT8{0, 0, targetWidth, targetHeight, 0.0f, 1.0f};
    vertexShader = 0;
    palettes.clear();
    currentPalette = 0;
}

D3DMATRIX* DeviceState::Transform(D3DTRANSFORMSTATETYPE state) {
    const DWORD s = state;
    if (s == D3DTS_VIEW) return &view;
    if (s == D3DTS_PROJECTION) return &projection;
    if (s >= D3DTS_TEXTURE0 && s <= D3DTS_TEXTURE7) return &texture[s - D3DTS_TEXTURE0];
    // World matrices are numbered from 256: state 258 gives world[2], while 512 is past the last
    // one and gets null.
    if (s >= 256 && s < 256 + kWorldMatrixCount) return &world[s - 256];
    return nullptr;
}

}  // namespace d3dref
