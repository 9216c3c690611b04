// The default render callback of the atomic and world-sector nodes.
#include <initializer_list>

#include "os/d3d8/d3d8.h"
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/src/engine.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/material.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8allinone.h"
#include "renderlib/world/world.h"

namespace {

// Either flag makes the callback bind a texture for each mesh; with neither, texture 0 is cleared
// once before the loop.
constexpr u32 TexturedFlags = GeometryTextured | GeometryTextured2;
// Without lighting and prelight colours the meshes draw in this colour.
constexpr u32 NoColourFactor = 0xFF000000u;

// Makes stage 0 output the texture factor alone: SELECTARG2 passes argument 2 through, and
// argument 2 is pointed at TFACTOR. The callback runs it after each D3D8SetTexture, and puts the
// colour operation and argument back at its end.
void SelectTextureFactor() {
    D3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    D3D8SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    D3D8SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// Blending is needed when either source of alpha is below opaque, the vertices' or the material's;
// a material alpha of 254 is enough.
bool MeshHasAlpha(const InstancedMesh& mesh) { return mesh.vertexAlpha || mesh.material->color.alpha < 255; }

void Draw(const InstancedMesh& mesh) {
    if (mesh.numVertices == 0) return;
    D3D8SetStreamSource(0, mesh.vertexBuffer, mesh.stride);
    if (mesh.indexBuffer) {
        // The base vertex goes in with the index buffer, so the stored indices stay relative to
        // the mesh's own first vertex wherever its space lies in a shared buffer. The unindexed
        // path passes the same value as its start vertex.
        D3D8SetIndices(mesh.indexBuffer, mesh.baseVertex);
        D3D8DrawIndexedPrimitive(mesh.primType, 0, mesh.numVertices, 0, mesh.numIndices);
    } else {
        D3D8DrawPrimitive(mesh.primType, mesh.baseVertex, mesh.numVertices);
    }
}

}  // namespace

void D3D8DefaultRenderCallback(InstancedMeshHeader* instanced, void* object, i32 objectKind, u32 formatFlags) {
    u32 lighting = 0;
    D3D8GetRenderState(D3DRS_LIGHTING, &lighting);
    const bool prelit = (formatFlags & GeometryPrelit) != 0;
    const bool noColour = !lighting && !prelit;
    u32 dither = 0, shade = 0;
    if (lighting) {
        D3D8SetRenderState(D3DRS_COLORVERTEX, prelit ? 1 : 0);
        // A source of 1 is the vertex diffuse colour, so under lighting the prelight colour acts
        // as emission and is added to what the lights give.
        D3D8SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, prelit ? 1 : 0);
    } else if (noColour) {
        // Both states are saved here because the end of the callback writes them back; one
        // constant colour needs neither dithering nor interpolation.
        D3D8GetRenderState(D3DRS_DITHERENABLE, &dither);
        D3D8GetRenderState(D3DRS_SHADEMODE, &shade);
        D3D8SetRenderState(D3DRS_TEXTUREFACTOR, NoColourFactor);
        D3D8SetRenderState(D3DRS_DITHERENABLE, 0);
        D3D8SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    }
    D3D8SetRenderState(D3DRS_CLIPPING, D3D8AllInOneInsideFrustum(object, objectKind) ? 0 : 1);

    const bool textured = (formatFlags & TexturedFlags) != 0;
    if (!textured) {
        D3D8SetTexture(nullptr, 0);
        if (noColour) SelectTextureFactor();
    }
    InstancedMesh* meshes = InstancedMeshes(instanced);
    D3D8SetPixelShader(0);
    // Set once from mesh 0, so all meshes under one header must share its vertex format.
    D3D8SetVertexShader(meshes[0].vertexFormat);
    for (u16 i = 0; i < instanced->numMeshes; ++i) {
        const InstancedMesh& mesh = meshes[i];
        if (textured) {
            D3D8SetTexture(mesh.material->texture, 0);
            if (noColour) SelectTextureFactor();
        }
        const i32 alpha = MeshHasAlpha(mesh) ? 1 : 0;
        if (D3D8GetAlphaBlendEnable() != alpha) D3D8SetAlphaBlendEnable(alpha);
        if (lighting) {
            // vertexAlpha doubles as the source value: 0 takes diffuse from the material, 1 from
            // the vertex colour, which carries the varying alpha.
            D3D8SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, mesh.vertexAlpha);
            D3D8SetSurfaceProperties(&mesh.material->color, &mesh.material->surfaceProps,
                                     formatFlags & GeometryModulateMaterialColor);
        }
        Draw(mesh);
    }
    if (noColour) {
        D3D8SetRenderState(D3DRS_DITHERENABLE, dither);
        D3D8SetRenderState(D3DRS_SHADEMODE, shade);
        // Follows the texture left by the last mesh: with one, texture and diffuse are multiplied;
        // without one, argument 2 passes alone, and the next line makes that diffuse again.
        D3D8SetTextureStageState(0, D3DTSS_COLOROP, D3D8GetStageTexture(0) ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
        D3D8SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    }
}

void D3D8SetNormalizeNormals(const Matrix* ltm) {
    u32 lighting = 0;
    D3D8GetRenderState(D3DRS_LIGHTING, &lighting);
    u32 normalize = 0;
    if (lighting && !(ltm->flags & (MatrixFlagIdentity | MatrixFlagNormal))) {
        for (const Vector3* axis : {&ltm->right, &ltm->up, &ltm->at}) {
            const f32 lengthSquared = axis->x * axis->x + axis->y * axis->y + axis->z * axis->z;
            // The test is on squared length, so a scale of 1.04 (1.0816) passes while 1.05
            // (1.1025) turns normalizing on. One axis out of range is enough.
            if (lengthSquared < 0.9f || lengthSquared > 1.1f) normalize = 1;
        }
    }
    D3D8SetRenderState(D3DRS_NORMALIZENORMALS, normalize);
}
