// The bump-map path: every triangle of the mesh goes into a dynamic buffer
// with a second coordinate set shifted towards the light along the
// texture's axes; the bumped texture's alpha (the bump heights) darkens the
// base in a first pass and brightens it at the shifted coordinates in a
// second, which embosses the surface.
#include <cmath>

#include "os/d3d8/d3d8.h"
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/plugin/matfx/d3d8/matfxd3d8.h"
#include "renderlib/src/camera.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/texture.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/material.h"
#include "renderlib/world/mesh.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8allinone.h"
#include "renderlib/world/world.h"

namespace {

// Must describe BumpVertex field by field, in this order, as the device reads the buffer by this
// format alone.
constexpr DWORD BumpVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// One corner of an unindexed triangle: uv[0] is the mesh's own coordinate pair, uv[1] the pair
// shifted towards the light.
struct BumpVertex {
    Vector3 position;
    Vector3 normal;
    u32 colour;
    f32 uv[2][2];
};
static_assert(sizeof(BumpVertex) == 44);

// The object's vertex arrays, whichever kind of object it is.
struct VertexSource {
    const Vector3* positions;
    // An atomic fills normals and a sector packedNormals; either may be null, and NormalOf picks
    // the one present.
    const Vector3* normals;
    const PackedNormal* packedNormals;
    const RGBA* prelit;
    const TexCoords* uv;
    u32 numVertices;
    const MeshHeader* header;
    const Matrix* world;  // null: identity
};

Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
f32 Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector is returned unchanged instead of being divided by zero; FillVertices relies on
// this for triangles without a usable tangent.
Vector3 Normalised(const Vector3& v) {
    const f32 length = std::sqrt(Dot(v, v));
    return length > 0.0f ? Vector3{v.x / length, v.y / length, v.z / length} : v;
}

// Fills the source from the first morph target of an atomic's geometry or from a world sector. A
// sector leaves world null, so its light point stays in world space. Normals and prelit colours
// may be missing, but without positions, texture coordinates or a mesh header the result is false
// and the caller draws the plain path.
bool SourceOf(const MatFXDraw& draw, VertexSource* source) {
    *source = VertexSource{};
    if (draw.objectKind == D3D8ObjectAtomic) {
        const auto* atomic = static_cast<Atomic*>(draw.object);
        const Geometry* geometry = atomic->geometry;
        if (!geometry || !geometry->morphTarget || !geometry->morphTarget[0].verts) return false;
        source->positions = geometry->morphTarget[0].verts;
        source->normals = geometry->morphTarget[0].normals;
        source->prelit = geometry->preLitLum;
        source->uv = geometry->texCoords[0];
        source->numVertices = static_cast<u32>(geometry->numVertices);
        source->header = geometry->mesh;
        if (atomic->object.frame) source->world = FrameGetLTM(atomic->object.frame);
    } else {
        const auto* sector = static_cast<WorldSector*>(draw.object);
        source->positions = sector->vertices;
        source->packedNormals = sector->normals;
        source->prelit = sector->preLitLum;
        source->uv = sector->texCoords[0];
        source->numVertices = sector->numVertices;
        source->header = sector->mesh;
    }
    return source->positions && source->uv && source->header;
}

Vector3 NormalOf(const VertexSource& source, u32 index) {
    if (source.normals) return source.normals[index];
    if (source.packedNormals) {
        const PackedNormal& n = source.packedNormals[index];
        // Scales the packed components to about unit range: 64 becomes 0.5.
        return {n.x / 128.0f, n.y / 128.0f, n.z / 128.0f};
    }
    // With no normals the binormal comes out zero, so only u is shifted.
    return {0.0f, 0.0f, 0.0f};
}

// The light's position in the object's space: the bump frame's, else the
// camera's.
Vector3 LightPoint(const MatFXBumpData& bump, const VertexSource& source) {
    Frame* frame = bump.frame;
    if (!frame && engineInstance->curCamera) frame = engineInstance->curCamera->object.frame;
    Vector3 point = frame ? FrameGetLTM(frame)->pos : Vector3{0.0f, 0.0f, 0.0f};
    Matrix inverse;
    // Without a world matrix, or when it cannot be inverted, the world position is used as it is.
    if (!source.world || !MatrixInvert(&inverse, source.world)) return point;
    // The point is multiplied as a row vector by the inverse. For an unrotated object at (10, 0,
    // 0), a light at (12, 0, 5) becomes (2, 0, 5).
    return Vector3{point.x * inverse.right.x + point.y * inverse.up.x + point.z * inverse.at.x + inverse.pos.x,
                   point.x * inverse.right.y + point.y * inverse.up.y + point.z * inverse.at.y + inverse.pos.y,
                   point.x * inverse.right.z + point.y * inverse.up.z + point.z * inverse.at.z + inverse.pos.z};
}

// The triangles of the mesh as index triples; strips alternate their
// winding and drop degenerate triangles.
template <typename Visit>
void ForEachTriangle(const MeshEntry& mesh, u32 headerFlags, Visit visit) {
    const u16* i = mesh.indices;
    if (headerFlags & MeshHeaderTriStrip) {
        for (u32 n = 2; n < mesh.numIndices; ++n) {
            const u16 a = i[n - 2], b = i[n - 1], c = i[n];
            if (a == b || b == c || a == c) continue;
            // Every second strip triangle has its first two corners swapped to keep one facing:
            // indices 0 1 2 3 give (0, 1, 2) and (2, 1, 3). The parity follows the position in the
            // strip, so dropped degenerate triangles do not upset it.
            if (n % 2) visit(b, a, c); else visit(a, b, c);
        }
        return;
    }
    // Written as n + 2 because numIndices - 2 would wrap for an empty mesh; one or two leftover
    // indices are ignored.
    for (u32 n = 0; n + 2 < mesh.numIndices; n += 3) visit(i[n], i[n + 1], i[n + 2]);
}

// Writes three vertices for each triangle and returns how many were written. out needs room for
// every vertex ForEachTriangle yields; the result is smaller when triangles with indices beyond
// the vertex array are skipped. Corners are not shared between triangles, since each triangle has
// its own tangent.
u32 FillVertices(const VertexSource& source, const MeshEntry& mesh, const Vector3& light, f32 shift,
                 BumpVertex* out) {
    u32 written = 0;
    ForEachTriangle(mesh, source.header->flags, [&](u16 a, u16 b, u16 c) {
        if (a >= source.numVertices || b >= source.numVertices || c >= source.numVertices) return;
        const u16 corner[3] = {a, b, c};
        const Vector3 e1 = Sub(source.positions[b], source.positions[a]);
        const Vector3 e2 = Sub(source.positions[c], source.positions[a]);
        const f32 dv1 = source.uv[b].v - source.uv[a].v;
        const f32 dv2 = source.uv[c].v - source.uv[a].v;
        // Combines the two edges so that their changes in v cancel, leaving the direction in which
        // only u varies. With e1 = (1, 0, 0), dv1 = 0 and e2 = (0, 1, 0), dv2 = 1, it is (1, 0,
        // 0). When v is constant over the triangle the tangent is zero and the second coordinates
        // equal the first.
        const Vector3 tangent = Normalised(Vector3{e1.x * dv2 - e2.x * dv1, e1.y * dv2 - e2.y * dv1,
                                                   e1.z * dv2 - e2.z * dv1});
        for (u16 index : corner) {
            BumpVertex& v = out[written++];
            v.position = source.positions[index];
            v.normal = NormalOf(source, index);
            const RGBA* p = source.prelit ? &source.prelit[index] : nullptr;
            // Packed as alpha, red, green, blue from the top byte down, the order of a Direct3D
            // diffuse colour; opaque white stands in when there is no prelighting.
            v.colour = p ? u32{p->alpha} << 24 | u32{p->red} << 16 | u32{p->green} << 8 | p->blue : 0xFFFFFFFFu;
            const TexCoords& uv = source.uv[index];
            const Vector3 toLight = Normalised(Sub(light, v.position));
            const Vector3 binormal = Cross(tangent, v.normal);
            v.uv[0][0] = uv.u;
            v.uv[0][1] = uv.v;
            // The shift grows as the light leans along the tangent: with shift 0.01 and a dot
            // product of 0.5, u = 0.300 becomes 0.295. A light straight along the normal shifts
            // nothing.
            v.uv[1][0] = uv.u - shift * Dot(toLight, tangent);
            v.uv[1][1] = uv.v - shift * Dot(toLight, binormal);
        }
    });
    return written;
}

// Draws the same triangles twice and puts back the render states it changes. count is in vertices,
// not triangles. Where the height is the same at both coordinate sets, the two passes add up to
// the plain base colour.
void EmbossPasses(UINT base, u32 count) {
    u32 blendEnable = 0, alphaTest = 0, srcBlend = 0, dstBlend = 0, zWrite = 0;
    D3D8GetRenderState(D3DRS_ALPHABLENDENABLE, &blendEnable);
    D3D8GetRenderState(D3DRS_ALPHATESTENABLE, &alphaTest);
    D3D8GetRenderState(D3DRS_SRCBLEND, &srcBlend);
    D3D8GetRenderState(D3DRS_DESTBLEND, &dstBlend);
    D3D8GetRenderState(D3DRS_ZWRITEENABLE, &zWrite);
    D3D8SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // The alpha here is a height, not coverage, so it must not discard pixels in the pass that
    // lays down the base.
    D3D8SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    // First pass: the colour times (1 - height) replaces what is in the frame buffer. A height of
    // 0.6 leaves 0.4 of the colour.
    D3D8SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVSRCALPHA);
    D3D8SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    D3D8DrawPrimitive(D3DPT_TRIANGLELIST, base, count);
    D3D8SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    // Second pass: the colour times the height at the shifted coordinates is added. After the 0.4
    // above, a shifted height of 0.8 gives 1.2 and one of 0.5 gives 0.9, so slopes come out
    // brighter or darker.
    D3D8SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    D3D8SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    D3D8SetRenderState(D3DRS_ZWRITEENABLE, 0);
    // Stage 0 now reads uv[1]; it is set back to the first set after the draw, as later drawing
    // expects.
    D3D8SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
    D3D8DrawPrimitive(D3DPT_TRIANGLELIST, base, count);
    D3D8SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    D3D8SetRenderState(D3DRS_ZWRITEENABLE, zWrite);
    D3D8SetRenderState(D3DRS_ALPHABLENDENABLE, blendEnable);
    D3D8SetRenderState(D3DRS_ALPHATESTENABLE, alphaTest);
    D3D8SetRenderState(D3DRS_SRCBLEND, srcBlend);
    D3D8SetRenderState(D3DRS_DESTBLEND, dstBlend);
}

}  // namespace

void MatFXBumpPath(const MatFXDraw& draw, const InstancedMesh& mesh, const MatFXBumpData& bump,
                   const MatFXEnvData* env) {
    const Texture* base = MatFXIsTextured(draw.formatFlags) ? mesh.material->texture : nullptr;
    const bool baseHasAlpha = base && base->raster && D3D8RasterGetExt(base->raster)->hasAlpha;
    // A bumped texture of the effect's own comes first; failing that, the base serves if its
    // raster has alpha to act as heights. With neither there is nothing to emboss and the mesh
    // takes the plain path.
    const Texture* bumped = bump.bumpedTexture ? bump.bumpedTexture : (baseHasAlpha ? base : nullptr);
    VertexSource source;
    // The order matters: the mesh index can be checked only after SourceOf has filled in the
    // header.
    if (!bumped || !SourceOf(draw, &source) || mesh.meshIndex >= source.header->numMeshes) {
        MatFXPlainPath(draw, mesh);
        return;
    }
    const MeshEntry& entry = MeshHeaderGetMeshes(source.header)[mesh.meshIndex];
    u32 count = 0;
    // A first walk only counts, because the buffer must be locked at its full size before it is
    // filled.
    ForEachTriangle(entry, source.header->flags, [&](u16, u16, u16) { count += 3; });
    IDirect3DVertexBuffer8* buffer = nullptr;
    void* memory = nullptr;
    UINT baseVertex = 0;
    if (count == 0 ||
        !D3D8DynamicVertexBufferLock(sizeof(BumpVertex), count, &buffer, &memory, &baseVertex))
        return;
    // Converts the effect's strength to texture units: a coefficient of 2 with an inverse width of
    // 1/128 shifts by at most 0.0156.
    const f32 shift = bump.coefficient * bump.invBumpWidth;
    // count becomes the number of vertices really written, so the unfilled end of the locked range
    // is never drawn.
    count = FillVertices(source, entry, LightPoint(bump, source), shift, static_cast<BumpVertex*>(memory));
    D3D8DynamicVertexBufferUnlock(buffer);

    D3D8SetPixelShader(0);
    MatFXSetMeshAlpha(mesh);
    D3D8SetTexture(bumped, 0);
    D3D8SetVertexShader(BumpVertexFormat);
    D3D8SetStreamSource(0, buffer, sizeof(BumpVertex));
    // baseVertex is where this mesh's vertices begin in the shared dynamic buffer, so it must go
    // with each draw.
    if (count) EmbossPasses(baseVertex, count);
    // The environment map goes on last, over the finished emboss.
    if (env && env->texture) MatFXEnvPath(draw, mesh, 1, *env);
}
