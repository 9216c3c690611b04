// The dual-texture path: a second texture over the base, combined in a
// second stage when the blend pair has a stage equivalent and the device has
// two stages, else drawn in a second pass with the pair's frame-buffer blend.
#include "os/d3d8/d3d8.h"
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/plugin/matfx/d3d8/matfxd3d8.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/material.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8instance.h"

namespace {

constexpr u32 WhiteFactor = 0xFFFFFFFFu;

enum class StageCombine { None, Modulate, BlendByAlpha };

// The two modulate pairs come to the same product: src * dst + dst * 0 and src * 0 + dst * src.
// Source alpha with its inverse gives src * a + dst * (1 - a), which a stage can do from the
// texture's own alpha. Other pairs return None and so force the second pass.
StageCombine CombineOf(i32 src, i32 dst) {
    if ((src == D3DBLEND_DESTCOLOR && dst == D3DBLEND_ZERO) || (src == D3DBLEND_ZERO && dst == D3DBLEND_SRCCOLOR))
        return StageCombine::Modulate;
    if (src == D3DBLEND_SRCALPHA && dst == D3DBLEND_INVSRCALPHA) return StageCombine::BlendByAlpha;
    return StageCombine::None;
}

// Expects stage 0 to hold the base texture and its transform already, as MatFXDualPath leaves it.
// Stage 0 is then reused for the second texture over the same vertices.
void SecondPass(const InstancedMesh& mesh, const MatFXDualData& dual, u32 coordinates, const Matrix* transform) {
    MatFXCommonDraw(mesh);
    // Read after the first draw, because MatFXSetMeshAlpha may change blending there; what is put
    // back later is the state that draw left.
    u32 blendEnable = 0, srcBlend = 0, dstBlend = 0;
    D3D8GetRenderState(D3DRS_ALPHABLENDENABLE, &blendEnable);
    D3D8GetRenderState(D3DRS_SRCBLEND, &srcBlend);
    D3D8GetRenderState(D3DRS_DESTBLEND, &dstBlend);
    // Without this the base's transform would also move the second texture when it has none of its
    // own.
    MatFXStageTransformOff(0);
    D3D8SetTexture(dual.texture, 0);
    D3D8SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, coordinates);
    if (transform) MatFXSetStageUvTransform(0, transform);
    D3D8SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    D3D8SetRenderState(D3DRS_SRCBLEND, static_cast<u32>(dual.srcBlend));
    D3D8SetRenderState(D3DRS_DESTBLEND, static_cast<u32>(dual.dstBlend));
    // MatFXCommonDraw would set blending from the mesh's alpha again and could switch off the pair
    // just set.
    MatFXDrawMesh(mesh);
    D3D8SetRenderState(D3DRS_ALPHABLENDENABLE, blendEnable);
    D3D8SetRenderState(D3DRS_SRCBLEND, srcBlend);
    D3D8SetRenderState(D3DRS_DESTBLEND, dstBlend);
    D3D8SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    MatFXStageTransformOff(0);
}

}  // namespace

void MatFXDualPath(const MatFXDraw& draw, const InstancedMesh& mesh, const MatFXSlot* uvSlot,
                   const MatFXDualData& dual) {
    if (!dual.texture) {
        MatFXPlainPath(draw, mesh);
        return;
    }
    // Null for untextured geometry; the palette test then finds no clash, and the alpha blend
    // below takes white in place of the base.
    const Texture* base = MatFXIsTextured(draw.formatFlags) ? mesh.material->texture : nullptr;
    D3D8SetTexture(base, 0);
    const Matrix* baseTransform = uvSlot ? uvSlot->uv.base : nullptr;
    const Matrix* dualTransform = uvSlot ? uvSlot->uv.dual : nullptr;
    if (baseTransform) MatFXSetStageUvTransform(0, baseTransform);
    // The second texture reads the second coordinate set when there is one.
    const u32 coordinates = (draw.formatFlags & GeometryTextured2) ? 1 : 0;

    const StageCombine combine = CombineOf(dual.srcBlend, dual.dstBlend);
    const bool onePass =
        MatFXAbilities().twoTextures && !MatFXPalettesClash(base, dual.texture) && combine != StageCombine::None;
    if (!onePass) {
        SecondPass(mesh, dual, coordinates, dualTransform);
        return;
    }
    D3D8SetTexture(dual.texture, 1);
    D3D8SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, coordinates);
    if (dualTransform) MatFXSetStageUvTransform(1, dualTransform);
    D3D8SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    if (combine == StageCombine::Modulate) {
        D3D8SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        D3D8SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    } else {
        // Texture * a + arg2 * (1 - a): with a = 0.25 the result is a quarter second texture and
        // three quarters base.
        D3D8SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDTEXTUREALPHA);
        if (base) {
            D3D8SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        } else {
            D3D8SetRenderState(D3DRS_TEXTUREFACTOR, WhiteFactor);
            D3D8SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        }
    }
    MatFXCommonDraw(mesh);
    // The texture factor may be selected here, so the argument goes back to the previous stage's
    // result before another path uses stage 1.
    D3D8SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    D3D8SetTexture(nullptr, 1);
    D3D8SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    MatFXStageTransformOff(1);
    MatFXStageTransformOff(0);
}
