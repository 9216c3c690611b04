#include "os/d3d8/buffer.h"
#include "os/d3d8/device.h"
#include "os/d3d8/ff_device.h"
#include "os/d3d8/ff_pipeline.h"

namespace d3dref {

namespace {

bool IsPrimitiveType(D3DPRIMITIVETYPE type) { return type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN; }

UINT IndexBytes(D3DFORMAT format) { return format == D3DFMT_INDEX32 ? 4 : format == D3DFMT_INDEX16 ? 2 : 0; }

}  // namespace

HRESULT Device::ValidateDevice(DWORD* passes) {
    if (!passes) return D3DERR_INVALIDCALL;
    PipelineInput input;
    FillPipelineInput(*this, input);
    HRESULT hr = ValidationResult(ff::Validate(input.state));
    *passes = SUCCEEDED(hr) ? 1 : 0;
    return hr;
}

HRESULT Device::Rasterize(const DrawCall& call) {
    if (call.primitiveCount == 0 || m_cooperation != Cooperation::Ready) return D3D_OK;
    PipelineInput input;
    FillPipelineInput(*this, input);
    const ff::VertexStream vs{call.vertices, call.stride, call.vertexCount};
    bool drawn;
    if (call.indices) {
        const ff::IndexStream is{call.indices, call.indexCount, call.indexBytes};
        drawn = m_pipeline.DrawIndexed(input.state, m_state.vertexShader, call.type, vs,
                                       static_cast<i32>(call.baseVertex), is, call.startIndex, call.primitiveCount);
    } else {
        drawn = m_pipeline.Draw(input.state, m_state.vertexShader, call.type, vs, call.startVertex,
                                call.primitiveCount);
    }
    return drawn ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    if (!IsPrimitiveType(type) || !m_stream || m_streamStride == 0) return D3DERR_INVALIDCALL;
    const BufferStorage& vb = m_stream->Storage();
    const u64 vertices = ff::VerticesForPrimitives(type, primitiveCount);
    if (startVertex + vertices > vb.Length() / m_streamStride) return D3DERR_INVALIDCALL;
    return Rasterize(DrawCall{.type = type,
                              .primitiveCount = primitiveCount,
                              .vertices = vb.Bytes(),
                              .stride = m_streamStride,
                              .vertexCount = vb.Length() / m_streamStride,
                              .startVertex = startVertex});
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                     UINT primitiveCount) {
    if (!IsPrimitiveType(type) || !m_stream || m_streamStride == 0 || !m_indices) return D3DERR_INVALIDCALL;
    const BufferStorage& vb = m_stream->Storage();
    const BufferStorage& ib = m_indices->Storage();
    const u64 streamVertices = vb.Length() / m_streamStride;
    const u64 indices = ff::VerticesForPrimitives(type, primitiveCount);
    if (static_cast<u64>(startIndex) + indices > ib.Length() / m_indices->IndexBytes()) return D3DERR_INVALIDCALL;
    if (static_cast<u64>(m_baseVertexIndex) + minIndex + vertexCount > streamVertices) return D3DERR_INVALIDCALL;
    return Rasterize(DrawCall{.type = type,
                              .primitiveCount = primitiveCount,
                              .vertices = vb.Bytes(),
                              .stride = m_streamStride,
                              .vertexCount = static_cast<UINT>(streamVertices),
                              .baseVertex = m_baseVertexIndex,
                              .indices = ib.Bytes(),
                              .indexBytes = m_indices->IndexBytes(),
                              .indexCount = ib.Length() / m_indices->IndexBytes(),
                              .startIndex = startIndex});
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
    if (!IsPrimitiveType(type) || !vertices || stride == 0) return D3DERR_INVALIDCALL;
    // As in Direct3D 8, the call leaves stream 0 unset.
    SetStreamSource(0, nullptr, 0);
    return Rasterize(DrawCall{.type = type,
                              .primitiveCount = primitiveCount,
                              .vertices = static_cast<const u8*>(vertices),
                              .stride = stride,
                              .vertexCount = static_cast<UINT>(ff::VerticesForPrimitives(type, primitiveCount))});
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT primitiveCount,
                                       const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                       UINT stride) {
    const UINT indexBytes = IndexBytes(indexFormat);
    if (!IsPrimitiveType(type) || !indices || !vertices || stride == 0 || indexBytes == 0) return D3DERR_INVALIDCALL;
    if (indexBytes == 4 && m_caps.MaxVertexIndex <= 0xFFFF) return D3DERR_INVALIDCALL;
    // As in Direct3D 8, the call leaves stream 0 and the indices unset.
    SetStreamSource(0, nullptr, 0);
    SetIndices(nullptr, 0);
    return Rasterize(DrawCall{.type = type,
                              .primitiveCount = primitiveCount,
                              .vertices = static_cast<const u8*>(vertices),
                              .stride = stride,
                              .vertexCount = minIndex + vertexCount,
                              .indices = static_cast<const u8*>(indices),
                              .indexBytes = indexBytes,
                              .indexCount = static_cast<UINT>(ff::VerticesForPrimitives(type, primitiveCount))});
}

}  // namespace d3dref
