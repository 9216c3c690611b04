/*
 * Draws the current immediate-mode batch without lighting. The node checks the batch, sets the
 * render states, then picks one of two routes through dynamic buffers: vertices alone, with small
 * index lists expanded, or vertices plus the shared index buffer. Both routes copy vertices into a
 * compact layout without normals. If the chosen route fails, the batch is drawn from its own
 * memory instead, so a failed lock does not lose it.
 */
#include <cstring>

#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/src/pipe/p2/d3d8/im3dpipe.h"
#include "renderlib/src/pipe/p2/immediate.h"

namespace {

constexpr DWORD TexturedFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD PlainFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
// Describes the batch's vertices as they lie in memory, normal included, so it has to match the
// layout of Im3DVertex.
constexpr DWORD BatchFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Indexed batches this small are drawn by expanding their indices.
constexpr UINT ExpandedIndices = 8;

D3DPRIMITIVETYPE DeviceType(i32 primType) {
    switch (primType) {
    case PrimTypeLineList: return D3DPT_LINELIST;
    case PrimTypePolyLine: return D3DPT_LINESTRIP;
    case PrimTypeTriList: return D3DPT_TRIANGLELIST;
    case PrimTypeTriStrip: return D3DPT_TRIANGLESTRIP;
    case PrimTypeTriFan: return D3DPT_TRIANGLEFAN;
    default: return static_cast<D3DPRIMITIVETYPE>(0);
    }
}

// The device's vertex: position, colour and, when textured, u and v.
class VertexCopy {
public:
    explicit VertexCopy(bool textured) : textured_(textured) {}

    // Position takes 12 bytes and colour 4, which makes 16; u and v add 8 more. The stride, the
    // vertex format and the writer must agree.
    UINT Stride() const { return textured_ ? 24 : 16; }
    DWORD Fvf() const { return textured_ ? TexturedFvf : PlainFvf; }

    void Write(u8* to, const Im3DVertex& from) const {
        std::memcpy(to, &from.position, 12);
        std::memcpy(to + 12, &from.colour, 4);
        if (textured_) {
            std::memcpy(to + 16, &from.u, 4);
            std::memcpy(to + 20, &from.v, 4);
        }
    }

private:
    bool textured_;
};

// Vertices (all, or those the indices name, in index order) into the shared
// dynamic vertex buffer.
bool WriteVertices(const VertexCopy& copy, const Im3DVertex* vertices, UINT count, const u16* expand,
                   IDirect3DVertexBuffer8** buffer, UINT* base) {
    void* memory = nullptr;
    if (!D3D8DynamicVertexBufferLock(copy.Stride(), count, buffer, &memory, base)) return false;
    auto* to = static_cast<u8*>(memory);
    // With an index list, count is the number of indices, and a vertex named twice is written
    // twice.
    for (UINT i = 0; i < count; ++i) copy.Write(to + i * copy.Stride(), vertices[expand ? expand[i] : i]);
    D3D8DynamicVertexBufferUnlock(*buffer);
    D3D8SetStreamSource(0, *buffer, copy.Stride());
    return true;
}

bool DrawVertices(const VertexCopy& copy, const Im3DBatch& batch, D3DPRIMITIVETYPE type, const u16* expand,
                  UINT count) {
    IDirect3DVertexBuffer8* buffer = nullptr;
    UINT base = 0;
    return WriteVertices(copy, batch.vertices, count, expand, &buffer, &base) && D3D8DrawPrimitive(type, base, count);
}

// The indices go behind the ones already in the index buffer, or at its
// start (discarding it) when they would pass its end.
bool DrawThroughIndexBuffer(const VertexCopy& copy, const Im3DBatch& batch, D3DPRIMITIVETYPE type) {
    D3D8Im3DState& state = D3D8Im3D();
    const Im3DRenderPacket& packet = batch.packet;
    // A list longer than the whole buffer could not fit even at its start, so it is left to the
    // drawing from memory.
    if (!state.indexBuffer || packet.numIndices > Im3DIndexBufferIndices) return false;
    IDirect3DVertexBuffer8* buffer = nullptr;
    UINT base = 0;
    if (!WriteVertices(copy, batch.vertices, batch.numVertices, nullptr, &buffer, &base)) return false;

    // Not overwriting promises the device that indices of earlier draws stay untouched, so it need
    // not wait for them. The promise holds because writing starts behind the last range drawn.
    DWORD flags = D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;
    // With 65000 indices used, 600 more would pass 65535, so writing restarts at 0. Discarding
    // gives fresh memory while earlier draws keep the old contents.
    if (state.nextFreeIndex + packet.numIndices > Im3DIndexBufferIndices) {
        state.nextFreeIndex = 0;
        flags = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;
    }
    BYTE* bytes = nullptr;
    if (D3D8Failed(state.indexBuffer->Lock(state.nextFreeIndex * sizeof(u16), packet.numIndices * sizeof(u16), &bytes,
                                           flags)))
        return false;
    std::memcpy(bytes, packet.indices, packet.numIndices * sizeof(u16));
    state.indexBuffer->Unlock();
    // The base is added to each index by the device, so the batch's indices are copied unchanged
    // although its vertices lie somewhere inside the shared vertex buffer.
    D3D8SetIndices(state.indexBuffer, base);
    if (!D3D8DrawIndexedPrimitive(type, 0, batch.numVertices, state.nextFreeIndex, packet.numIndices)) return false;
    // Moves on only after the draw, which needs the start of this batch's range.
    state.nextFreeIndex += packet.numIndices;
    return true;
}

// The batch's own vertices straight from memory.
void DrawFromMemory(const Im3DBatch& batch, D3DPRIMITIVETYPE type) {
    const Im3DRenderPacket& packet = batch.packet;
    D3D8SetVertexShader(BatchFvf);
    // Drawing from user memory leaves stream 0 unset on the device, and the indices too in the
    // indexed case. Both are cleared through the driver's functions beforehand.
    D3D8SetStreamSource(0, nullptr, 0);
    D3D8SetIndices(nullptr, 0);
    // The draws below go to the device directly and not through the driver's draw functions, so
    // pending render states are flushed here.
    D3D8RenderStateFlush();
    IDirect3DDevice8* device = d3d8Driver.device;
    if (packet.indices)
        device->DrawIndexedPrimitiveUP(type, 0, batch.numVertices, D3D8PrimitiveCount(type, packet.numIndices),
                                       packet.indices, D3DFMT_INDEX16, batch.vertices, sizeof(Im3DVertex));
    else
        device->DrawPrimitiveUP(type, D3D8PrimitiveCount(type, batch.numVertices), batch.vertices, sizeof(Im3DVertex));
}

}  // namespace

i32 SubmitNoLightNodeBody(PipelineNode*, const PipelineNodeParam*) {
    const Im3DBatch* current = D3D8Im3D().currentBatch;
    if (!current) return 0;
    const Im3DBatch& batch = *current;
    const Im3DRenderPacket& packet = batch.packet;
    const D3DPRIMITIVETYPE type = DeviceType(packet.primType);
    if (packet.indices) {
        // Expansion reads the vertices through these indices, so one out of range would read past
        // the array. The check runs before any state is changed.
        for (UINT i = 0; i < packet.numIndices; ++i)
            if (packet.indices[i] >= batch.numVertices) return 0;
    }
    // Too few vertices or indices for one primitive is not an error; there is just nothing to
    // draw.
    if (D3D8PrimitiveCount(type, packet.indices ? packet.numIndices : batch.numVertices) == 0) return 1;

    const VertexCopy copy((batch.flags & Im3DVertexUV) != 0);
    D3D8SetAlphaBlendEnable((batch.flags & Im3DAllOpaque) ? 0 : 1);
    D3D8SetStageRaster(packet.textureRaster, 0);
    D3D8SetRenderState(D3DRS_LIGHTING, 0);
    D3D8SetRenderState(D3DRS_NORMALIZENORMALS, 0);
    D3D8SetRenderState(D3DRS_CLIPPING, (batch.flags & Im3DNoClip) ? 0 : 1);
    D3D8SetVertexShader(copy.Fvf());
    D3D8SetTransformWorld(batch.matrix);

    // Expansion is used only when it writes no more vertices than the batch has and at most 8.
    // Four indices over 4 vertices are expanded; 6 over 4 go through the index buffer, and so do
    // 12 over 24.
    bool drawn;
    if (!packet.indices)
        drawn = DrawVertices(copy, batch, type, nullptr, batch.numVertices);
    else if (packet.numIndices > batch.numVertices || packet.numIndices > ExpandedIndices)
        drawn = DrawThroughIndexBuffer(copy, batch, type);
    else
        drawn = DrawVertices(copy, batch, type, packet.indices, packet.numIndices);
    // The fallback sets its own vertex format in place of the compact one but keeps the states and
    // matrix set above.
    if (!drawn) DrawFromMemory(batch, type);
    return 1;
}
