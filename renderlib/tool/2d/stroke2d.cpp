// The stroker: each point of a flat subpath gives a pair of vertices, offset
// along its mitre to both sides of the centre line, drawn as one triangle
// strip in batches of the shared vertex buffer.
#include <cstdint>

#include "renderlib/src/pipe/p2/immediate.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/texture.h"
#include "renderlib/tool/2d/brush2d.h"
#include "renderlib/tool/2d/gstate2d.h"
#include "renderlib/tool/2d/path2d.h"

namespace {

// A batch ends two short of the buffer, so that a strip can go on from the
// last pair.
constexpr i32 StripBatch = GState2dVertexCount - 2;

void SetTextureStates(const Brush2d* brush) {
    const Texture* texture = brush->texture;
    if (!texture) {
        RenderStateSet(RenderStateTextureRaster, 0);
        return;
    }
    const u32 mode = texture->filterAddressing;
    const u32 u = (mode >> TextureAddressUShift) & TextureAddressMask;
    const u32 v = (mode >> TextureAddressVShift) & TextureAddressMask;
    RenderStateSet(RenderStateTextureRaster, reinterpret_cast<std::uintptr_t>(texture->raster));
    RenderStateSet(RenderStateTextureFilter, mode & TextureFilterMask);
    RenderStateSet(RenderStateTextureAddress, u == v ? u : 0);
}

void Send(Im3DVertex* vertices, i32 count, Matrix* matrix, u32 flags) {
    if (!Im3DTransform(vertices, static_cast<u32>(count), matrix, flags)) return;
    Im3DRenderIndexedPrimitive(PrimTypeTriStrip, GState2dStripIndices(), count);
    Im3DEnd();
}

Im3DVertex Vertex(f32 x, f32 y, u32 colour, Brush2dUV uv, Brush2dUV delta, f32 t, bool textured) {
    Im3DVertex vertex{{x, y, Device2dGetLayerDepth()}, {0.0f, 0.0f, 0.0f}, colour, 0.0f, 0.0f};
    if (textured) {
        vertex.u = uv.u + delta.u * t;
        vertex.v = uv.v + delta.v * t;
    }
    return vertex;
}

void StrokeSubpath(const Path2d* subpath, const Brush2d* brush, Matrix* matrix) {
    const Path2dPoint* points = Path2dGetPoints(subpath);
    const i32 count = Path2dGetCount(subpath);
    if (count < 2) return;
    const f32 total = points[count - 1].length;
    const f32 a = brush->halfWidth + subpath->inset;
    const f32 b = brush->halfWidth - subpath->inset;
    const bool textured = (brush->flags & Brush2dFlagUV) != 0;
    const u32 flags = textured || brush->texture ? u32{Im3DVertexUV} : 0u;
    Im3DVertex* vertices = GState2dVertices();
    i32 pending = 0;
    for (i32 i = 0; i < count; ++i) {
        const Path2dPoint& p = points[i];
        // A subpath of no length has every point at its start.
        const f32 t = total > 0.0f ? p.length / total : 0.0f;
        vertices[pending++] =
            Vertex(p.x - p.nx * a, p.y - p.ny * a, Brush2dColourA(brush, t), brush->uvA, brush->uvADelta, t, textured);
        vertices[pending++] =
            Vertex(p.x + p.nx * b, p.y + p.ny * b, Brush2dColourB(brush, t), brush->uvB, brush->uvBDelta, t, textured);
        if (pending >= StripBatch && i + 1 < count) {
            Send(vertices, pending, matrix, flags);
            vertices[0] = vertices[pending - 2];
            vertices[1] = vertices[pending - 1];
            pending = 2;
        }
    }
    Send(vertices, pending, matrix, flags);
}

}  // namespace

Path2d* Path2dStroke(Path2d* path, Brush2d* brush) {
    if (!path || !brush) return nullptr;
    Matrix* matrix = GState2dGetMatrix();
    SetTextureStates(brush);
    for (const Path2d* record = path; record; record = record->next) {
        const Path2d* subpath = record->flat ? record : Path2dFlattenInto(Path2dScratch(), record);
        if (subpath) StrokeSubpath(subpath, brush, matrix);
    }
    return path;
}
