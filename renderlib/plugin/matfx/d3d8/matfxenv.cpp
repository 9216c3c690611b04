// The environment-map path: the environment texture looked up by the
// camera-space normal and added to the base, in one pass over two stages
// where the device can, else in a second additive pass.
#include <cmath>

#include "os/d3d8/d3d8.h"
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/plugin/matfx/d3d8/matfxd3d8.h"
#include "renderlib/src/camera.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/texture.h"
#include "renderlib/world/material.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8instance.h"

namespace {

// Camera-space normal (x, y) in -1..1 to texture (u, v) in 0..1.
constexpr D3DMATRIX EnvMapMatrix{{{0.5f, 0.0f, 0.0f, 0.0f,
                                   0.0f, -0.5f, 0.0f, 0.0f,
                                   0.0f, 0.0f, 1.0f, 0.0f,
                                   0.5f, 0.5f, 0.0f, 0.0f}}};

// Rows are right, up, at and position, for row vectors multiplied from the left; the last column
// makes it a plain affine transform.
D3DMATRIX ToD3D(const Matrix& m) {
    return D3DMATRIX{{{m.right.x, m.right.y, m.right.z, 0.0f,
                       m.up.x, m.up.y, m.up.z, 0.0f,
                       m.at.x, m.at.y, m.at.z, 0.0f,
                       m.pos.x, m.pos.y, m.pos.z, 1.0f}}};
}

// With row vectors the product applies a first and b second, so the order of the arguments matters
// to FrameRelative.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) out.m[r][c] += a.m[r][k] * b.m[k][c];
    return out;
}

Frame* CameraFrame() {
    const Camera* camera = engineInstance->curCamera;
    return camera ? camera->object.frame : nullptr;
}

// The environment's own frame: camera space to world, then into the frame.
D3DMATRIX FrameRelative(Frame* frame) {
    Frame* cameraFrame = CameraFrame();
    Matrix inverse;
    // With no current camera, or a frame whose matrix has no inverse, the lookup falls back to the
    // fixed mapping, as if no frame had been given.
    if (!cameraFrame || !MatrixInvert(&inverse, FrameGetLTM(frame))) return EnvMapMatrix;
    Matrix camera = *FrameGetLTM(cameraFrame);
    // Device camera space has x the other way round.
    camera.right = Vector3{-camera.right.x, -camera.right.y, -camera.right.z};
    D3DMATRIX m = Multiply(ToD3D(camera), ToD3D(inverse));
    // Normals are directions, so the translation is dropped and only the turning part stays. Left
    // in, the distance between camera and frame would slide the environment across the mesh. The
    // last row and column become those of an identity matrix.
    for (int r = 0; r < 4; ++r) m.m[r][3] = 0.0f;
    m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
    m.m[3][3] = 1.0f;
    // The mapping to texture space comes last. A turned normal of (1, 0) gives u = 0.5 + 0.5 = 1
    // and v = 0.5; (0, 1) gives u = 0.5 and v = -0.5 + 0.5 = 0.
    return Multiply(m, EnvMapMatrix);
}

// The coefficient as a byte; strengths above 1 saturate.
u32 CoefficientByte(f32 coefficient) {
    // A coefficient of 0.5 gives 127.5, which rounds away from zero to 128.
    const f32 scaled = std::round(coefficient * 255.0f);
    // Written as a negated test so that a NaN also gives 0, along with zero and negative
    // strengths. The upper bound is tested before the cast, since converting an out-of-range float
    // to an integer is undefined.
    if (!(scaled > 0.0f)) return 0;
    return scaled >= 255.0f ? 255u : static_cast<u32>(scaled);
}

bool HasAlpha(const Texture* texture) {
    return texture && texture->raster && D3D8RasterGetExt(texture->raster)->hasAlpha;
}

// Puts the stage back on its own coordinate set, which also removes the generated-coordinate flag
// that MatFXSetEnvCoordinates put in the same state.
void EnvStageOff(u32 stage) {
    D3D8SetTexture(nullptr, stage);
    MatFXStageTransformOff(stage);
    D3D8SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
}

// Does the device draw the two-stage add in one pass? Asked once.
void CheckSinglePass() {
    MatFXDeviceAbilities& abilities = MatFXAbilities();
    if (!abilities.singlePassPending) return;
    // ValidateDevice judges the state the device holds at that moment, so the stage set-up made by
    // OnePass has to reach it first. For the same reason this is called only once both stages are
    // set.
    D3D8RenderStateFlush();
    DWORD passes = 0;
    abilities.singlePassPassed = d3d8Driver.device && !D3D8Failed(d3d8Driver.device->ValidateDevice(&passes)) &&
                                 passes == 1;
    // Cleared whatever the answer, so a failed check is not repeated; MatFXEnvPath then reads
    // singlePassPassed for later meshes.
    abilities.singlePassPending = false;
}

void OnePass(const InstancedMesh& mesh, const Texture* base, const MatFXEnvData& env, u32 e) {
    // With no base texture and full strength one stage is enough: stage 0 adds the environment to
    // the lit colour. It changes only the operation and counts on the stage's arguments standing
    // at texture and diffuse.
    if (!base && e == 255) {
        MatFXSetEnvCoordinates(0, env.texture, env.frame);
        D3D8SetTexture(env.texture, 0);
        D3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
        MatFXDrawMesh(mesh);
        D3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        EnvStageOff(0);
        return;
    }
    MatFXSetEnvCoordinates(1, env.texture, env.frame);
    D3D8SetTexture(env.texture, 1);
    D3D8SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // Full strength needs no factor, so a plain add of texture and current does. This is the
    // combination the device is asked about, and it also serves devices that lack multiply-add.
    if (e == 255) {
        D3D8SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
        D3D8SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        CheckSinglePass();
    } else {
        // The multiplication copies the byte into all four channels: e = 128 gives 0x80808080. The
        // stage then computes arg0 + arg1 * arg2, which is current + environment * factor.
        D3D8SetRenderState(D3DRS_TEXTUREFACTOR, e * 0x01010101u);
        D3D8SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
        D3D8SetTextureStageState(1, D3DTSS_COLORARG0, D3DTA_CURRENT);
        D3D8SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    }
    MatFXDrawMesh(mesh);
    D3D8SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    EnvStageOff(1);
}

// The environment added over what is drawn, by the environment texture's
// alpha, with lighting, depth writes and fog colour out of the way.
void AdditivePass(const InstancedMesh& mesh, const MatFXEnvData& env, u32 e) {
    // Works in stage 0 alone and so suits devices with a single stage. It sets neither the pixel
    // shader nor the mesh's alpha; MatFXEnvPath does both before calling it.
    MatFXSetEnvCoordinates(0, env.texture, env.frame);
    D3D8SetTexture(env.texture, 0);
    u32 blendEnable = 0, srcBlend = 0, dstBlend = 0, lighting = 0, zWrite = 0, fog = 0, fogColour = 0;
    D3D8GetRenderState(D3DRS_ALPHABLENDENABLE, &blendEnable);
    D3D8GetRenderState(D3DRS_SRCBLEND, &srcBlend);
    D3D8GetRenderState(D3DRS_DESTBLEND, &dstBlend);
    D3D8GetRenderState(D3DRS_LIGHTING, &lighting);
    D3D8GetRenderState(D3DRS_ZWRITEENABLE, &zWrite);
    D3D8GetRenderState(D3DRS_FOGENABLE, &fog);
    D3D8SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    D3D8SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    D3D8SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    if (e == 255) {
        // The environment's colour is taken as it is; the modulate branch scales it first, so a
        // texel of 200 with e = 128 adds about 100. Alpha comes from the texture in both cases, so
        // the strength is not applied a second time through the blend.
        D3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    } else {
        D3D8SetRenderState(D3DRS_TEXTUREFACTOR, e * 0x01010101u);
        D3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        D3D8SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    }
    D3D8SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    D3D8SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    D3D8SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    D3D8SetRenderState(D3DRS_LIGHTING, 0);
    D3D8SetRenderState(D3DRS_ZWRITEENABLE, 0);
    // Fog is blended into this pass too, and its result is added to pixels already fogged. With
    // black as the fog colour the environment fades out with distance instead of adding the fog
    // colour again.
    if (fog) {
        D3D8GetRenderState(D3DRS_FOGCOLOR, &fogColour);
        D3D8SetRenderState(D3DRS_FOGCOLOR, 0);
    }
    MatFXDrawMesh(mesh);
    if (fog) D3D8SetRenderState(D3DRS_FOGCOLOR, fogColour);
    D3D8SetRenderState(D3DRS_ZWRITEENABLE, zWrite);
    D3D8SetRenderState(D3DRS_LIGHTING, lighting);
    // The stage states are not read beforehand as the render states are; they return to the fixed
    // arrangement of texture times diffuse that the other paths expect.
    D3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    D3D8SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    D3D8SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    D3D8SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    D3D8SetRenderState(D3DRS_ALPHABLENDENABLE, blendEnable);
    D3D8SetRenderState(D3DRS_SRCBLEND, srcBlend);
    D3D8SetRenderState(D3DRS_DESTBLEND, dstBlend);
    EnvStageOff(0);
}

}  // namespace

// Cube maps are looked up by the reflection vector, other textures by the normal. The caller must
// undo the set-up, since it leaves generated coordinates and a texture transform on the stage.
void MatFXSetEnvCoordinates(u32 stage, const Texture* envTexture, Frame* frame) {
    const bool cube = envTexture && envTexture->raster && D3D8RasterGetExt(envTexture->raster)->cubeMap;
    if (cube) {
        D3DMATRIX m{};
        if (Frame* cameraFrame = CameraFrame()) {
            Matrix camera = *FrameGetLTM(cameraFrame);
            camera.right = Vector3{-camera.right.x, -camera.right.y, -camera.right.z};
            // A reflection vector is a direction, so only the camera's rotation may turn it into
            // world space. The x axis is flipped for the same reason as in FrameRelative.
            camera.pos = Vector3{0.0f, 0.0f, 0.0f};
            m = ToD3D(camera);
        }
        D3D8SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR | stage);
        D3D8SetTransform(D3DTS_TEXTURE0 + stage, &m);
        // A cube map needs a three-component direction; the flat map below uses only u and v.
        D3D8SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
        return;
    }
    const D3DMATRIX m = frame ? FrameRelative(frame) : EnvMapMatrix;
    D3D8SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL | stage);
    D3D8SetTransform(D3DTS_TEXTURE0 + stage, &m);
    D3D8SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
}

void MatFXEnvPath(const MatFXDraw& draw, const InstancedMesh& mesh, i32 slotIndex, const MatFXEnvData& env) {
    const u32 e = CoefficientByte(env.coefficient);
    if (e == 0 || !env.texture) {
        // In slot 0 this path owns the base draw, so the mesh must still appear without its
        // environment. In slot 1 only the environment is added here, so there is nothing to draw.
        if (slotIndex == 0) MatFXPlainPath(draw, mesh);
        return;
    }
    D3D8SetPixelShader(0);
    MatFXSetMeshAlpha(mesh);
    if (slotIndex == 1) {
        AdditivePass(mesh, env, e);
        return;
    }
    const Texture* base = MatFXIsTextured(draw.formatFlags) ? mesh.material->texture : nullptr;
    D3D8SetTexture(base, 0);
    const MatFXDeviceAbilities& abilities = MatFXAbilities();
    // Read as: without frame-buffer alpha, any transparency of the mesh
    // (vertex alpha, material alpha or base texture alpha) needs the second
    // pass, so that the environment is added at its full strength.
    const bool transparent = mesh.vertexAlpha || mesh.material->color.alpha < 255 || HasAlpha(base);
    bool onePass = false;
    if (MatFXPalettesClash(base, env.texture) || (!env.useFrameBufferAlpha && transparent)) {
        onePass = false;
    } else if (!HasAlpha(env.texture)) {
        // An environment with alpha never gets here, as only the additive pass weighs it by that
        // alpha. Over a base, e = 128 needs multiply-add, while e = 255 can use the plain add
        // until the device check turns it down.
        onePass = abilities.twoTextures &&
                  (abilities.multiplyAdd ||
                   (e == 255 && (!base || abilities.singlePassPassed || abilities.singlePassPending)));
        // This case uses stage 0 alone, so it holds even on a device without two textures.
        if (!base && e == 255) onePass = true;
    }
    if (onePass) {
        OnePass(mesh, base, env, e);
        return;
    }
    MatFXDrawMesh(mesh);
    AdditivePass(mesh, env, e);
}
