/*
 * Remembers the shaders, vertex stream and index buffer last given to the device, so that
 * repeating a setting costs no device call, and issues the draw calls. The setters compare against
 * one shared cache; the draws flush the render states, then turn a vertex or index count into the
 * primitive count Direct3D expects. The cache holds only while bindings go through these setters,
 * so after they change in another way, as in a device reset, it has to be forgotten.
 */
#include <cstdint>

#include "renderlib/driver/d3d8/d3d8devlifecycle.h"
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"

namespace {

// All bits set marks a binding as unknown. Zero or null would not do, since both are real settings
// that unbind, and the first such request would be skipped.
constexpr DWORD UnknownHandle = 0xFFFFFFFFu;
constexpr UINT UnknownCount = 0xFFFFFFFFu;

template <typename T>
T* UnknownPointer() {
    return reinterpret_cast<T*>(~std::uintptr_t{0});
}

struct HandleCache {
    DWORD vertexShader;
    DWORD pixelShader;
    IDirect3DVertexBuffer8* streamBuffer;
    UINT streamStride;
    IDirect3DIndexBuffer8* indexBuffer;
    UINT baseVertexIndex;
};

HandleCache cache = {UnknownHandle, UnknownHandle, UnknownPointer<IDirect3DVertexBuffer8>(), UnknownCount,
                     UnknownPointer<IDirect3DIndexBuffer8>(), UnknownCount};

// A handle the device is given only when it changes; a failure leaves it
// unknown.
template <typename Set>
i32 SetCachedHandle(DWORD* cached, DWORD handle, Set set) {
    if (*cached == handle) return 1;
    if (D3D8Failed(set(handle))) {
        *cached = UnknownHandle;
        return 0;
    }
    *cached = handle;
    return 1;
}

}  // namespace

// Vertices that complete no primitive are left out: 7 vertices make 2 triangles as a list but 5 as
// a strip. The guards on n keep the unsigned subtraction from wrapping, so an empty strip gives 0.
UINT D3D8PrimitiveCount(D3DPRIMITIVETYPE type, UINT n) {
    switch (type) {
    case D3DPT_POINTLIST: return n;
    case D3DPT_LINELIST: return n / 2;
    case D3DPT_LINESTRIP: return n > 0 ? n - 1 : 0;
    case D3DPT_TRIANGLELIST: return n / 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return n > 1 ? n - 2 : 0;
    }
    return 0;
}

void D3D8DeviceHandlesForget() {
    cache = HandleCache{UnknownHandle, UnknownHandle, UnknownPointer<IDirect3DVertexBuffer8>(), UnknownCount,
                        UnknownPointer<IDirect3DIndexBuffer8>(), UnknownCount};
}

i32 D3D8SetVertexShader(DWORD handle) {
    return SetCachedHandle(&cache.vertexShader, handle, [](DWORD h) { return d3d8Driver.device->SetVertexShader(h); });
}

i32 D3D8SetPixelShader(DWORD handle) {
    return SetCachedHandle(&cache.pixelShader, handle, [](DWORD h) { return d3d8Driver.device->SetPixelShader(h); });
}

i32 D3D8SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
    if (cache.streamBuffer == buffer && cache.streamStride == stride) return 1;
    cache.streamBuffer = buffer;
    cache.streamStride = stride;
    return D3D8Failed(d3d8Driver.device->SetStreamSource(stream, buffer, stride)) ? 0 : 1;
}

i32 D3D8SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) {
    // The base index is part of the comparison: Direct3D adds it to each index, so the same buffer
    // with another base is a different setting.
    if (cache.indexBuffer == buffer && cache.baseVertexIndex == baseVertexIndex) return 1;
    cache.indexBuffer = buffer;
    cache.baseVertexIndex = baseVertexIndex;
    return D3D8Failed(d3d8Driver.device->SetIndices(buffer, baseVertexIndex)) ? 0 : 1;
}

i32 D3D8DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT numVertices) {
    D3D8RenderStateFlush();
    const UINT primitives = D3D8PrimitiveCount(type, numVertices);
    return D3D8Failed(d3d8Driver.device->DrawPrimitive(type, startVertex, primitives)) ? 0 : 1;
}

i32 D3D8DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                             UINT numIndices) {
    D3D8RenderStateFlush();
    // Direct3D 8 has no indexed point lists, so that type counts as zero primitives.
    const UINT primitives = type == D3DPT_POINTLIST ? 0 : D3D8PrimitiveCount(type, numIndices);
    return D3D8Failed(
               d3d8Driver.device->DrawIndexedPrimitive(type, minIndex, numVertices, startIndex, primitives))
               ? 0
               : 1;
}
