/*
 * Brings the device's render and texture stage states to a known condition, either the start
 * values or those the engine last asked for. D3D8RenderStateOpen refills the shadow with defaults
 * and sends matching states; D3D8RenderStateRestore keeps the shadow's values and sends them again
 * to a device that no longer holds them. Both reset the state cache first and flush last, so what
 * lies between is measured against an empty cache. Both need the driver's device and caps to be
 * filled in already.
 */
#include <bit>

#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/driver/d3d8/d3d8rendstshadow.h"

namespace {

constexpr u32 OpaqueBlack = 0xFF000000u;
// Engine filter modes index the filter table of the texture stage module: 1 is point sampling and
// 2 is linear, both without mip-mapping.
constexpr i32 EngineFilterNearest = 1;
constexpr i32 EngineFilterLinear = 2;
constexpr i32 EngineAddressWrap = 1;

// Both caps bits must be set. A device with table fog but no W fog gets false and so uses vertex
// fog.
bool HasTableFog() {
    const DWORD tableFog = D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_WFOG;
    return (d3d8Driver.caps.RasterCaps & tableFog) == tableFog;
}

// The stage with no texture, its filter, addressing and border from its
// record, anisotropy 1; stages above 0 off.
void WriteStage(u32 stage) {
    D3D8StageRecord& record = d3d8Shadow.stages[stage];
    d3d8Driver.device->SetTexture(stage, nullptr);
    // With the record emptied, the next D3D8SetStageRaster sees a different raster and binds it; a
    // stale pointer here would make it return early and leave the stage without a texture.
    record.raster = nullptr;
    D3D8WriteStageFilter(stage, record.filterMode);
    D3D8SetTextureStageState(stage, D3DTSS_ADDRESSU, static_cast<u32>(record.addressU));
    D3D8SetTextureStageState(stage, D3DTSS_ADDRESSV, static_cast<u32>(record.addressV));
    D3D8SetTextureStageState(stage, D3DTSS_BORDERCOLOR, record.borderColour);
    D3D8SetTextureStageState(stage, D3DTSS_MAXANISOTROPY, 1);
    // Must agree with the 1 just sent, because D3D8SetTexture sends anisotropic filters only when
    // the wanted value differs from this one.
    record.maxAnisotropy = 1;
    // Stage 0 keeps its operations here because both callers set them after their stage loop.
    if (stage > 0) {
        D3D8SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        D3D8SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
}

// Lighting, material sources and the remaining fixed states, as at start.
void WriteFixedStates() {
    // None of these values is held in the shadow, so opening and restoring send the same
    // constants.
    D3D8SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    D3D8SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
    D3D8SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    D3D8SetRenderState(D3DRS_DITHERENABLE, (d3d8Driver.caps.RasterCaps & D3DPRASTERCAPS_DITHER) ? 1 : 0);
    D3D8SetRenderState(D3DRS_SPECULARENABLE, 0);
    D3D8SetRenderState(D3DRS_LOCALVIEWER, 0);
    D3D8SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);
    D3D8SetRenderState(D3DRS_NORMALIZENORMALS, 0);
}

}  // namespace

void D3D8RenderStateOpen() {
    D3D8RenderStateCacheReset();
    // Carried over the reset below, so an offset set before the open stays in force.
    const i32 anisotropyOffset = d3d8Shadow.anisotropyOffset;
    d3d8Shadow = D3D8EngineShadow{};
    d3d8Shadow.anisotropyOffset = anisotropyOffset;
    D3D8EngineShadow& s = d3d8Shadow;
    s.fogType = 1;
    // Only recorded here; D3D8RenderStateRestore is where the density is sent.
    s.fogDensity = 1.0f;
    // The device's own stencil defaults, so that a rebuild sends valid values.
    s.stencilFail = s.stencilZFail = s.stencilPass = D3DSTENCILOP_KEEP;
    // The zero left by the reset is not a member of D3DCMPFUNC or D3DSTENCILOP, which both start
    // at 1.
    s.stencilFunction = D3DCMP_ALWAYS;

    D3D8SetRenderState(D3DRS_FOGENABLE, 0);
    // Exactly one of the two modes is linear, so fog is never computed both per pixel and per
    // vertex.
    D3D8SetRenderState(D3DRS_FOGTABLEMODE, HasTableFog() ? D3DFOG_LINEAR : D3DFOG_NONE);
    D3D8SetRenderState(D3DRS_FOGVERTEXMODE, HasTableFog() ? D3DFOG_NONE : D3DFOG_LINEAR);
    D3D8SetRenderState(D3DRS_FOGCOLOR, 0);
    s.shadeMode = D3DSHADE_GOURAUD;
    D3D8SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    D3D8SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    D3D8SetRenderState(D3DRS_ZWRITEENABLE, 1);
    D3D8SetRenderState(D3DRS_ZENABLE, 1);
    s.zTest = 1;
    s.zWrite = 1;

    // The stages start linear when the device can minify linearly (bit 0x200):
    // the bit the driver has always tested, though it was named after the
    // magnification bit (0x2000000).
    const bool linear = (d3d8Driver.caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFLINEAR) != 0;
    for (u32 stage = 0; stage < D3D8StageCount; ++stage) {
        D3D8StageRecord& record = s.stages[stage];
        // WriteStage reads the record, so its fields must be filled in before the call.
        record.filterMode = linear ? EngineFilterLinear : EngineFilterNearest;
        record.addressU = EngineAddressWrap;
        record.addressV = EngineAddressWrap;
        record.borderColour = OpaqueBlack;
        WriteStage(stage);
    }

    s.srcBlend = D3DBLEND_SRCALPHA;
    s.destBlend = D3DBLEND_INVSRCALPHA;
    D3D8SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    D3D8SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // With reference 0 the test, once enabled, drops only pixels whose alpha is 0.
    D3D8SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    D3D8SetRenderState(D3DRS_ALPHAREF, 0);
    D3D8SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    D3D8SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    D3D8SetRenderState(D3DRS_LIGHTING, 0);
    s.cullMode = D3DCULL_CW;
    D3D8SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    // No texture is bound yet, so the colour comes from the vertices, as SetUntextured arranges
    // for stage 0.
    D3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    D3D8SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    D3D8SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    D3D8SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    WriteFixedStates();
    D3D8RenderStateFlush();
}

// Textures are not bound again: the stages come back empty, and the rasters have to be set anew
// afterwards.
void D3D8RenderStateRestore() {
    D3D8RenderStateCacheReset();
    D3D8EngineShadow& s = d3d8Shadow;
    // Render states are 32-bit words, so the float travels as its bit pattern: 1.0f goes out as
    // 0x3F800000.
    D3D8SetRenderState(D3DRS_FOGDENSITY, std::bit_cast<u32>(s.fogDensity));
    D3D8SetRenderState(D3DRS_FOGENABLE, static_cast<u32>(s.fogEnable));
    D3D8WriteFogType(s.fogType);
    D3D8SetRenderState(D3DRS_FOGCOLOR, s.fogColour);
    D3D8SetRenderState(D3DRS_SHADEMODE, static_cast<u32>(s.shadeMode));
    D3D8WriteZStates();
    D3D8SetRenderState(D3DRS_STENCILENABLE, static_cast<u32>(s.stencilEnable));
    D3D8SetRenderState(D3DRS_STENCILFAIL, static_cast<u32>(s.stencilFail));
    D3D8SetRenderState(D3DRS_STENCILZFAIL, static_cast<u32>(s.stencilZFail));
    D3D8SetRenderState(D3DRS_STENCILPASS, static_cast<u32>(s.stencilPass));
    D3D8SetRenderState(D3DRS_STENCILFUNC, static_cast<u32>(s.stencilFunction));
    D3D8SetRenderState(D3DRS_STENCILREF, s.stencilRef);
    D3D8SetRenderState(D3DRS_STENCILMASK, s.stencilMask);
    D3D8SetRenderState(D3DRS_STENCILWRITEMASK, s.stencilWriteMask);
    for (u32 stage = 0; stage < D3D8StageCount; ++stage) WriteStage(stage);
    D3D8SetRenderState(D3DRS_SRCBLEND, static_cast<u32>(s.srcBlend));
    D3D8SetRenderState(D3DRS_DESTBLEND, static_cast<u32>(s.destBlend));
    D3D8SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    D3D8SetRenderState(D3DRS_ALPHAREF, 0);
    // With no raster on stage 0, vertex alpha alone decides whether blending and alpha test are
    // on.
    D3D8SetRenderState(D3DRS_ALPHABLENDENABLE, static_cast<u32>(s.vertexAlpha));
    D3D8SetRenderState(D3DRS_ALPHATESTENABLE, static_cast<u32>(s.vertexAlpha));
    // Matches the empty stage. If it stayed 1 while vertex alpha is off, the next raster with
    // alpha would look like no change to D3D8SetStageRaster, and blending would stay off.
    s.textureAlpha = 0;
    D3D8SetRenderState(D3DRS_LIGHTING, 0);
    D3D8SetRenderState(D3DRS_CULLMODE, static_cast<u32>(s.cullMode));
    D3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    D3D8SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    D3D8SetTextureStageState(0, D3DTSS_ALPHAOP, s.vertexAlpha ? D3DTOP_SELECTARG2 : D3DTOP_DISABLE);
    D3D8SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    WriteFixedStates();
    D3D8RenderStateFlush();
}
