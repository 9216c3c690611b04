// The material-effects pipelines: the world library's all-in-one atomic and
// sector nodes with a render callback that draws each mesh by the effect
// type of its material.
#include "os/d3d8/d3d8.h"
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/plugin/matfx/d3d8/matfxd3d8.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/pipe/p2/pipeedit.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/texture.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/material.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8allinone.h"
#include "renderlib/world/world.h"

namespace {

// Opaque black, used as the texture factor when a mesh has no source of colour.
constexpr u32 NoColourFactor = 0xFF000000u;

// One pipeline for atomics and one for world sectors, both drawing through RenderCallback. They
// are owned here, and objects with effects enabled point at them.
struct MatFXPipelines {
    Pipeline* atomic;
    Pipeline* sector;
};

MatFXPipelines pipelines;
MatFXDeviceAbilities abilities;

void RenderCallback(InstancedMeshHeader* instanced, void* object, i32 objectKind, u32 formatFlags);

// Builds a pipeline with the given node as its only one, or returns null with nothing left
// allocated.
Pipeline* CreatePipeline(NodeDefinition* node) {
    Pipeline* pipeline = PipelineCreate();
    if (!pipeline) return nullptr;
    pipeline->pluginId = MatFXPluginId;
    pipeline->pluginData = 0;
    PipelineNode* found = nullptr;
    // The steps stop at the first failure and leave found null, so one test below covers them all.
    // The lookup comes after the unlock because the callback belongs to the node inside this
    // pipeline, not to the shared definition.
    if (PipelineLock(pipeline) && PipelineAddNodes(pipeline, nullptr, node) && PipelineUnlock(pipeline))
        found = PipelineFindNamedNode(pipeline, node->name, nullptr, nullptr);
    if (!found) {
        PipelineDestroy(pipeline);
        return nullptr;
    }
    D3D8AllInOneSetRenderCallback(found, RenderCallback);
    return pipeline;
}

// Which slot and member each case reads must match the table in LayOutSlots: a bump with
// environment keeps the environment in slot 1, and a dual with transform keeps the matrices in
// slot 0 and the texture in slot 1. A material with no record counts as having no effect. The
// transform-only type takes the default, since MatFXPlainPath applies the transform itself.
void DrawByEffect(const MatFXDraw& draw, const InstancedMesh& mesh) {
    const MaterialEffects* effects = MatFXMaterialGetData(mesh.material);
    const i32 type = effects ? effects->type : MatFXEffectNull;
    switch (type) {
    case MatFXEffectBumpMap:
        MatFXBumpPath(draw, mesh, effects->slots[0].bump, nullptr);
        break;
    case MatFXEffectEnvMap: MatFXEnvPath(draw, mesh, 0, effects->slots[0].env); break;
    case MatFXEffectBumpEnvMap: MatFXBumpPath(draw, mesh, effects->slots[0].bump, &effects->slots[1].env); break;
    case MatFXEffectDual: MatFXDualPath(draw, mesh, nullptr, effects->slots[0].dual); break;
    case MatFXEffectDualUvTransform:
        MatFXDualPath(draw, mesh, &effects->slots[0], effects->slots[1].dual);
        break;
    default: MatFXPlainPath(draw, mesh); break;
    }
}

// Runs once per object. States common to all its meshes are set before the loop, those of the
// material inside it.
void RenderCallback(InstancedMeshHeader* instanced, void* object, i32 objectKind, u32 formatFlags) {
    const bool prelit = (formatFlags & GeometryPrelit) != 0;
    D3D8SetRenderState(D3DRS_COLORVERTEX, prelit ? 1 : 0);
    // Prelight colours enter the lighting sum as the emissive term; without them the material's
    // own emissive is used.
    D3D8SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, prelit ? 1 : 0);
    // Clipping is needed only when part of the object may lie outside the frustum.
    D3D8SetRenderState(D3DRS_CLIPPING, D3D8AllInOneInsideFrustum(object, objectKind) ? 0 : 1);
    u32 lighting = 0;
    D3D8GetRenderState(D3DRS_LIGHTING, &lighting);
    // With neither lighting nor prelight there is no colour to show, so the whole object is drawn
    // in flat opaque black and its effects and surface properties are skipped.
    const bool noColour = !lighting && !prelit;
    if (noColour) {
        D3D8SetTexture(nullptr, 0);
        D3D8SetRenderState(D3DRS_TEXTUREFACTOR, NoColourFactor);
        D3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        D3D8SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        D3D8SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        D3D8SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    }
    const MatFXDraw draw{object, objectKind, formatFlags};
    InstancedMesh* meshes = InstancedMeshes(instanced);
    for (u16 i = 0; i < instanced->numMeshes; ++i) {
        const InstancedMesh& mesh = meshes[i];
        if (noColour) {
            MatFXCommonDraw(mesh);
            continue;
        }
        D3D8SetSurfaceProperties(&mesh.material->color, &mesh.material->surfaceProps,
                                 formatFlags & GeometryModulateMaterialColor);
        DrawByEffect(draw, mesh);
    }
    if (noColour) {
        // The factor must not stay selected, or later draws would come out black as well; stage 0
        // takes its colour from diffuse again.
        D3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        D3D8SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        D3D8SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        D3D8SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
}

}  // namespace

// Returned by reference so that the environment path can store the result of its single-pass
// check.
MatFXDeviceAbilities& MatFXAbilities() { return abilities; }

i32 MatFXPipelinesCreate() {
    pipelines.atomic = CreatePipeline(NodeD3D8AtomicAllInOneGetDefinition());
    pipelines.sector = CreatePipeline(NodeD3D8WorldSectorAllInOneGetDefinition());
    if (!pipelines.atomic || !pipelines.sector) {
        // One of the two may exist already; the destroy call frees whichever was made and clears
        // both pointers.
        MatFXPipelinesDestroy();
        return 0;
    }
    // Everything starts as unable, so a device that reports no capabilities is drawn by the
    // multi-pass paths. Creating the pipelines again also asks the single-pass question again.
    abilities = MatFXDeviceAbilities{};
    abilities.singlePassPending = true;
    if (const D3DCAPS8* caps = D3D8GetCaps()) {
        abilities.blendStages = caps->MaxTextureBlendStages;
        // With fewer than two stages the other abilities stay false, whatever the capability bits
        // say, because each of them is used in a second stage.
        if (abilities.blendStages >= 2) {
            abilities.twoTextures = caps->MaxSimultaneousTextures >= 2;
            abilities.multiplyAdd = (caps->TextureOpCaps & D3DTEXOPCAPS_MULTIPLYADD) != 0;
            abilities.modulate2x = (caps->TextureOpCaps & D3DTEXOPCAPS_MODULATE2X) != 0;
        }
    }
    return 1;
}

i32 MatFXPipelinesDestroy() {
    if (pipelines.atomic) PipelineDestroy(pipelines.atomic);
    if (pipelines.sector) PipelineDestroy(pipelines.sector);
    // Nulling the pointers makes a second call do nothing.
    pipelines = MatFXPipelines{};
    return 1;
}

void MatFXAtomicSetPipeline(Atomic* atomic) { atomic->pipeline = pipelines.atomic; }
void MatFXWorldSectorSetPipeline(WorldSector* sector) { sector->pipeline = pipelines.sector; }

bool MatFXIsTextured(u32 formatFlags) { return (formatFlags & (GeometryTextured | GeometryTextured2)) != 0; }

// Blending follows either source of alpha, but the diffuse colour comes from the vertices only
// when they carry the alpha themselves. A material alpha of 128 on a mesh without vertex alpha
// blends with the material as source.
void MatFXSetMeshAlpha(const InstancedMesh& mesh) {
    const i32 alpha = mesh.vertexAlpha || mesh.material->color.alpha < 255 ? 1 : 0;
    if (D3D8GetAlphaBlendEnable() != alpha) D3D8SetAlphaBlendEnable(alpha);
    D3D8SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, mesh.vertexAlpha ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
}

// Touches no texture, stage or blend state, which lets the multi-pass paths draw the same mesh
// again under states of their own.
void MatFXDrawMesh(const InstancedMesh& mesh) {
    if (mesh.numVertices == 0) return;
    D3D8SetVertexShader(mesh.vertexFormat);
    D3D8SetStreamSource(0, mesh.vertexBuffer, mesh.stride);
    if (mesh.indexBuffer) {
        // The base vertex goes in with the indices here and as the start vertex in the unindexed
        // draw, so meshes can share one vertex buffer.
        D3D8SetIndices(mesh.indexBuffer, mesh.baseVertex);
        D3D8DrawIndexedPrimitive(mesh.primType, 0, mesh.numVertices, 0, mesh.numIndices);
    } else {
        D3D8DrawPrimitive(mesh.primType, mesh.baseVertex, mesh.numVertices);
    }
}

void MatFXCommonDraw(const InstancedMesh& mesh) {
    D3D8SetPixelShader(0);
    MatFXSetMeshAlpha(mesh);
    MatFXDrawMesh(mesh);
}

// The matrix is read without a test, so callers check for null first and use
// MatFXStageTransformOff to end the transform. With right (2, 0), up (0, 2) and position (0.5, 0),
// the point (u, v) becomes (2u + 0.5, 2v).
void MatFXSetStageUvTransform(u32 stage, const Matrix* matrix) {
    // Two-component coordinates take their translation from the third row.
    D3DMATRIX transform{};
    transform.m[0][0] = matrix->right.x;
    transform.m[0][1] = matrix->right.y;
    transform.m[1][0] = matrix->up.x;
    transform.m[1][1] = matrix->up.y;
    transform.m[2][0] = matrix->pos.x;
    transform.m[2][1] = matrix->pos.y;
    transform.m[2][2] = 1.0f;
    transform.m[3][3] = 1.0f;
    D3D8SetTransform(D3DTS_TEXTURE0 + stage, &transform);
    D3D8SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
}

void MatFXStageTransformOff(u32 stage) {
    D3D8SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
}

bool MatFXPalettesClash(const Texture* a, const Texture* b) {
    // The same texture in both stages uses one palette, and a missing texture or raster uses none.
    if (!a || !b || a == b || !a->raster || !b->raster) return false;
    // The raster keeps its format flags shifted down by eight bits, so the mask is shifted to
    // match.
    return (a->raster->format & (RasterFormatPal8 >> 8)) && (b->raster->format & (RasterFormatPal8 >> 8));
}

void MatFXPlainPath(const MatFXDraw& draw, const InstancedMesh& mesh) {
    bool transformed = false;
    if (MatFXIsTextured(draw.formatFlags)) {
        D3D8SetTexture(mesh.material->texture, 0);
        const MatFXSlot* uv = MatFXFindSlot(mesh.material, MatFXSlotUvTransform);
        // Only the transform-only effect is handled here, and an identity matrix is skipped
        // because it would change nothing.
        if (MatFXMaterialGetEffects(mesh.material) == MatFXEffectUvTransform && uv && uv->uv.base &&
            !(uv->uv.base->flags & MatrixFlagIdentity)) {
            MatFXSetStageUvTransform(0, uv->uv.base);
            transformed = true;
        }
    } else {
        D3D8SetTexture(nullptr, 0);
    }
    MatFXCommonDraw(mesh);
    if (transformed) MatFXStageTransformOff(0);
}
