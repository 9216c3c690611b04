/*
 * Draws screen-space vertices by copying them into dynamic buffers that are filled front to back
 * and then restarted. The public draws check their arguments and choose between DrawRun, which
 * fetches vertices through a callback and splits long runs, and DrawIndexed, which sends vertices
 * and indices in one piece. Both lock, copy, unlock, set the state and draw, and advance the write
 * positions in im2D only after a successful draw. D3D8Im2DOpen must come first.
 */
#include "renderlib/driver/d3d8/d3d82drend.h"

#include <cstring>

#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/src/camera.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/pipe/p2/immediate.h"
#include "renderlib/src/raster.h"

namespace {

constexpr DWORD Im2DFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr UINT VertexSize = sizeof(Im2DVertex);
constexpr UINT VertexBufferBytes = 262144;
constexpr UINT VertexCapacity = VertexBufferBytes / VertexSize;  // 9,362
constexpr UINT IndexBufferBytes = 20000;
constexpr UINT IndexCapacity = IndexBufferBytes / sizeof(u16);  // 10,000
constexpr DWORD BufferUsage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC | D3DUSAGE_DONOTCLIP;
constexpr UINT TextureMemoryForOwnBuffer = 0x800000;

struct Im2D {
    IDirect3DVertexBuffer8* vertexBuffer;  // only without hardware transform and lighting
    UINT vertexPosition;                   // in vertices
    IDirect3DIndexBuffer8* indexBuffer;
    UINT indexPosition;  // in indices
};

Im2D im2D{};

// An unknown type becomes 0, which is no Direct3D primitive type; DrawRun and
// D3D8Im2DRenderIndexedPrimitive test for it and return 0.
D3DPRIMITIVETYPE DeviceType(i32 primType) {
    switch (primType) {
    case PrimTypeLineList: return D3DPT_LINELIST;
    case PrimTypePolyLine: return D3DPT_LINESTRIP;
    case PrimTypeTriList: return D3DPT_TRIANGLELIST;
    case PrimTypeTriStrip: return D3DPT_TRIANGLESTRIP;
    case PrimTypeTriFan: return D3DPT_TRIANGLEFAN;
    case PrimTypePointList: return D3DPT_POINTLIST;
    default: return static_cast<D3DPRIMITIVETYPE>(0);
    }
}

// The smallest run that draws a primitive.
UINT MinimumVertices(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_POINTLIST: return 1;
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP: return 2;
    default: return 3;
    }
}

// Where vertices go: the current camera's raster, or for a primitive drawn
// outside a camera update the current raster context.
const Raster* DrawingRaster() {
    const Camera* camera = engineInstance->curCamera;
    return camera ? camera->frameBuffer : RasterGetCurrentContext();
}

// Room for count vertices: behind the write position of the 2D buffer, or
// from its start (discarding it) when they do not fit; else in a shared
// dynamic buffer.
bool LockVertices(UINT count, IDirect3DVertexBuffer8** buffer, Im2DVertex** memory, UINT* baseVertex) {
    if (!im2D.vertexBuffer)
        return D3D8DynamicVertexBufferLock(VertexSize, count, buffer, reinterpret_cast<void**>(memory), baseVertex) != 0;
    // No-overwrite promises the device that vertices of earlier draws stay untouched, so it need
    // not wait for them; that holds because the position has moved past them.
    DWORD flags = D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;
    // count must not exceed VertexCapacity, as starting over is the only way to gain room. At
    // position 9,360 a run of 4 would end at 9,364, beyond 9,362, so it goes to 0.
    if (im2D.vertexPosition + count > VertexCapacity) {
        im2D.vertexPosition = 0;
        flags = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;
    }
    BYTE* bytes = nullptr;
    if (D3D8Failed(im2D.vertexBuffer->Lock(im2D.vertexPosition * VertexSize, count * VertexSize, &bytes, flags)))
        return false;
    *buffer = im2D.vertexBuffer;
    *memory = reinterpret_cast<Im2DVertex*>(bytes);
    *baseVertex = im2D.vertexPosition;
    return true;
}

void Unlock(IDirect3DVertexBuffer8* buffer) {
    if (buffer == im2D.vertexBuffer)
        buffer->Unlock();
    else
        D3D8DynamicVertexBufferUnlock(buffer);
}

void AdvanceVertices(IDirect3DVertexBuffer8* buffer, UINT count) {
    if (buffer == im2D.vertexBuffer) im2D.vertexPosition += count;
}

// Copies one vertex, moved by the drawing raster's place in its parent.
struct VertexWriter {
    f32 offsetX;
    f32 offsetY;

    explicit VertexWriter(const Raster* raster)
        : offsetX(raster ? raster->offsetX : 0), offsetY(raster ? raster->offsetY : 0) {}

    void Write(Im2DVertex* to, const Im2DVertex& from) const {
        *to = from;
        to->x += offsetX;
        to->y += offsetY;
    }
    void WriteRun(Im2DVertex* to, const Im2DVertex* from, UINT count) const {
        if (offsetX == 0 && offsetY == 0) {
            std::memcpy(to, from, count * sizeof(Im2DVertex));
            return;
        }
        for (UINT i = 0; i < count; ++i) Write(&to[i], from[i]);
    }
};

void SetDrawingState(IDirect3DVertexBuffer8* buffer) {
    D3D8SetVertexShader(Im2DFvf);
    D3D8SetPixelShader(0);
    // The vertices are already in screen space, and the 2D buffer is created with
    // D3DUSAGE_DONOTCLIP, so the device must neither clip nor light them.
    D3D8SetRenderState(D3DRS_CLIPPING, 0);
    D3D8SetRenderState(D3DRS_LIGHTING, 0);
    D3D8SetStreamSource(0, buffer, VertexSize);
}

// Draws the vertices fetch(0 .. count - 1) as a run of primitives of one
// type. A run longer than the buffer holds is drawn in pieces that repeat
// the vertices their primitives share: one for a line strip, two for a
// triangle strip (keeping its winding), the first one for a fan.
template <typename Fetch>
i32 DrawRun(D3DPRIMITIVETYPE type, UINT count, const VertexWriter& writer, Fetch fetch) {
    if (type == 0) return 0;
    // Too few vertices for one primitive is not an error: nothing is drawn and the result is 1.
    if (count < MinimumVertices(type)) return 1;
    UINT start = 0;
    for (;;) {
        const bool hub = type == D3DPT_TRIANGLEFAN && start > 0;
        // The piece size leaves room for the repeated fan centre and ends lists on a whole
        // primitive: of 9,362 places a triangle list uses 9,360. A triangle strip takes an even
        // number, so that the next piece begins on an even vertex and its triangles keep their
        // facing.
        UINT take = VertexCapacity - (hub ? 1 : 0);
        if (type == D3DPT_LINELIST || type == D3DPT_TRIANGLESTRIP) take -= take % 2;
        if (type == D3DPT_TRIANGLELIST) take -= take % 3;
        if (take > count - start) take = count - start;
        const UINT written = take + (hub ? 1 : 0);

        IDirect3DVertexBuffer8* buffer = nullptr;
        Im2DVertex* memory = nullptr;
        UINT base = 0;
        if (!LockVertices(written, &buffer, &memory, &base)) return 0;
        Im2DVertex* to = memory;
        if (hub) writer.Write(to++, fetch(0));
        for (UINT i = 0; i < take; ++i) writer.Write(to++, fetch(start + i));
        Unlock(buffer);
        SetDrawingState(buffer);
        if (!D3D8DrawPrimitive(type, base, written)) return 0;
        AdvanceVertices(buffer, written);

        if (start + take >= count) return 1;
        // For 10,000 vertices the first piece holds 0 to 9,361. A line strip goes on at 9,361 with
        // 639 vertices, a triangle strip at 9,360 with 640, and a fan sends vertex 0 followed by
        // 9,361 to 9,999.
        switch (type) {
        case D3DPT_LINESTRIP:
        case D3DPT_TRIANGLEFAN: start += take - 1; break;
        case D3DPT_TRIANGLESTRIP: start += take - 2; break;
        default: start += take; break;
        }
        if (count - start < MinimumVertices(type)) return 1;
    }
}

// Both indexed paths rely on this: DrawRun's callback reads vertices[indices[i]] without a test of
// its own.
bool IndicesInRange(const u16* indices, i32 numIndices, i32 numVertices) {
    for (i32 i = 0; i < numIndices; ++i)
        if (indices[i] >= numVertices) return false;
    return true;
}

// The vertices once into the vertex buffer, the indices into the index
// buffer: behind its write position, or from its start (discarding it).
i32 DrawIndexed(D3DPRIMITIVETYPE type, const Im2DVertex* vertices, UINT numVertices, const u16* indices,
                UINT numIndices, const VertexWriter& writer) {
    IDirect3DVertexBuffer8* buffer = nullptr;
    Im2DVertex* memory = nullptr;
    UINT base = 0;
    if (!LockVertices(numVertices, &buffer, &memory, &base)) return 0;
    writer.WriteRun(memory, vertices, numVertices);
    Unlock(buffer);

    DWORD flags = D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;
    // Indices start over independently of the vertices: at position 9,998, six more would end at
    // 10,004, beyond 10,000, so they go to 0.
    if (im2D.indexPosition + numIndices > IndexCapacity) {
        im2D.indexPosition = 0;
        flags = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;
    }
    BYTE* bytes = nullptr;
    if (D3D8Failed(im2D.indexBuffer->Lock(im2D.indexPosition * sizeof(u16), numIndices * sizeof(u16), &bytes, flags)))
        return 0;
    std::memcpy(bytes, indices, numIndices * sizeof(u16));
    im2D.indexBuffer->Unlock();

    SetDrawingState(buffer);
    // The device adds base to each index, so the indices are stored as given, counted from 0,
    // wherever the vertices landed.
    D3D8SetIndices(im2D.indexBuffer, base);
    if (!D3D8DrawIndexedPrimitive(type, 0, numVertices, im2D.indexPosition, numIndices)) return 0;
    AdvanceVertices(buffer, numVertices);
    im2D.indexPosition += numIndices;
    return 1;
}

}  // namespace

i32 D3D8Im2DOpen() {
    IDirect3DDevice8* device = d3d8Driver.device;
    // The old pointers are dropped without a release, so buffers from an earlier open must already
    // be closed.
    im2D = Im2D{};
    bool made = true;
    // A separate vertex buffer is made only when the device lacks hardware transform and lighting
    // and has over 8 MiB of texture memory available; otherwise the pointer stays null and
    // LockVertices uses the shared buffer.
    if (!D3D8HasHardwareTnL() && device->GetAvailableTextureMem() > TextureMemoryForOwnBuffer)
        made = !D3D8Failed(
            device->CreateVertexBuffer(VertexBufferBytes, BufferUsage, Im2DFvf, D3DPOOL_DEFAULT, &im2D.vertexBuffer));
    if (made)
        made = !D3D8Failed(
            device->CreateIndexBuffer(IndexBufferBytes, BufferUsage, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &im2D.indexBuffer));
    if (!made) {
        D3D8Im2DClose();
        return 0;
    }
    return 1;
}

// Must run before a device reset, which Direct3D 8 refuses while default-pool buffers exist. The
// cleared pointers make a second call harmless.
void D3D8Im2DClose() {
    if (im2D.vertexBuffer) im2D.vertexBuffer->Release();
    if (im2D.indexBuffer) im2D.indexBuffer->Release();
    im2D = Im2D{};
}

i32 D3D8Im2DRenderLine(Im2DVertex* vertices, i32 numVertices, i32 vert1, i32 vert2) {
    if (!engineInstance->curCamera || !vertices) return 0;
    if (vert1 < 0 || vert2 < 0 || vert1 >= numVertices || vert2 >= numVertices) return 0;
    const i32 chosen[2] = {vert1, vert2};
    return DrawRun(D3DPT_LINELIST, 2, VertexWriter(DrawingRaster()),
                   [&](UINT i) -> const Im2DVertex& { return vertices[chosen[i]]; });
}

i32 D3D8Im2DRenderTriangle(Im2DVertex* vertices, i32 numVertices, i32 vert1, i32 vert2, i32 vert3) {
    if (!engineInstance->curCamera || !vertices) return 0;
    const i32 chosen[3] = {vert1, vert2, vert3};
    for (i32 v : chosen)
        if (v < 0 || v >= numVertices) return 0;
    return DrawRun(D3DPT_TRIANGLELIST, 3, VertexWriter(DrawingRaster()),
                   [&](UINT i) -> const Im2DVertex& { return vertices[chosen[i]]; });
}

// A current camera is not required here, unlike in the other three draws, so only this function
// reaches DrawingRaster's fallback to the raster context.
i32 D3D8Im2DRenderPrimitive(i32 primType, Im2DVertex* vertices, i32 numVertices) {
    if (!vertices || numVertices < 0) return 0;
    return DrawRun(DeviceType(primType), static_cast<UINT>(numVertices), VertexWriter(DrawingRaster()),
                   [&](UINT i) -> const Im2DVertex& { return vertices[i]; });
}

i32 D3D8Im2DRenderIndexedPrimitive(i32 primType, Im2DVertex* vertices, i32 numVertices, u16* indices,
                                   i32 numIndices) {
    if (!engineInstance->curCamera || !vertices || !indices || numVertices < 0 || numIndices < 0) return 0;
    if (!IndicesInRange(indices, numIndices, numVertices)) return 0;
    const D3DPRIMITIVETYPE type = DeviceType(primType);
    if (type == 0) return 0;
    if (static_cast<UINT>(numIndices) < MinimumVertices(type)) return 1;
    const VertexWriter writer(DrawingRaster());
    // Indexing pays only when it copies fewer vertices: a quad with 4 vertices and 6 indices
    // writes 4 instead of 6. Both counts must fit, because DrawIndexed does not split.
    if (numVertices < numIndices && im2D.indexBuffer && static_cast<UINT>(numIndices) <= IndexCapacity &&
        static_cast<UINT>(numVertices) <= VertexCapacity)
        return DrawIndexed(type, vertices, static_cast<UINT>(numVertices), indices, static_cast<UINT>(numIndices),
                           writer);
    // Otherwise each index becomes a vertex of its own, so DrawRun can cut a long list into
    // pieces.
    return DrawRun(type, static_cast<UINT>(numIndices), writer,
                   [&](UINT i) -> const Im2DVertex& { return vertices[indices[i]]; });
}
