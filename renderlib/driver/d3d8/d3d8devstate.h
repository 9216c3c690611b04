#pragma once
// The cached layer between the driver (and the world pipelines) and the
// Direct3D 8 device: every setter skips the device call when the value is
// the one the device already has, and every resource tracked here can be
// released before a device reset and made again after it. Operations return
// 1 for success and 0 for failure.
#include "base/types.h"
#include "os/d3d8/d3d8.h"
#include "renderlib/src/plcore/bbox.h"
#include "renderlib/src/plcore/color.h"
#include "renderlib/src/plcore/matrix.h"

struct Camera;

constexpr u32 D3D8TransformStateCount = 260;

// Shaders, streams and indices; the handle is a flexible vertex format.
i32 D3D8SetVertexShader(DWORD handle);
i32 D3D8SetPixelShader(DWORD handle);
// Only one stream is cached: the stream number is not compared.
i32 D3D8SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride);
i32 D3D8SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex);

// The primitives that n vertices (or indices) make; 0 for an unknown type.
UINT D3D8PrimitiveCount(D3DPRIMITIVETYPE type, UINT n);
// Both flush the render-state cache first.
i32 D3D8DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT numVertices);
// A point list draws nothing.
i32 D3D8DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex,
                             UINT numIndices);

// Null is the identity. States 0 to 259.
i32 D3D8SetTransform(u32 state, const D3DMATRIX* matrix);
// The game does not call it; part of the driver's interface.
i32 D3D8GetTransform(u32 state, D3DMATRIX* matrix);
// The engine's matrix as the world transform; null or an identity-flagged
// matrix is the identity.
i32 D3D8SetTransformWorld(const Matrix* matrix);

// The material from a colour and lighting factors, modulated by the colour
// when asked.
i32 D3D8SetSurfaceProperties(const RGBA* colour, const SurfaceProperties* properties, i32 modulate);
// Lights at any index from 0; the array grows to hold it.
i32 D3D8SetLight(i32 index, const D3DLIGHT8* light);
i32 D3D8EnableLight(i32 index, i32 enable);

// Dynamic vertex buffers (write-only): records reused by format and length.
// The buffer is written to *buffer, and *buffer is cleared while a device
// reset has the buffer released.
i32 D3D8DynamicVertexBufferCreate(DWORD fvf, UINT length, IDirect3DVertexBuffer8** buffer);
i32 D3D8DynamicVertexBufferDestroy(IDirect3DVertexBuffer8* buffer);
// Room for count vertices of stride bytes in a shared buffer: appended
// behind what was written since the buffer was last discarded.
i32 D3D8DynamicVertexBufferLock(UINT stride, UINT count, IDirect3DVertexBuffer8** buffer, void** memory,
                                UINT* baseVertexIndex);
i32 D3D8DynamicVertexBufferUnlock(IDirect3DVertexBuffer8* buffer);
i32 D3D8IndexBufferCreate(UINT numIndices, IDirect3DIndexBuffer8** buffer);

// Pixel shaders are remembered so that a device reset can make them again;
// *handle is the owner's, and is 0 while the shader is released.
// The game uses no pixel shader (these three); part of the driver's interface.
i32 D3D8CreatePixelShader(const DWORD* function, DWORD* handle);
i32 D3D8DeletePixelShader(DWORD handle);
i32 D3D8SetPixelShaderConstant(DWORD reg, const void* data, DWORD count);

i32 D3D8CheckDepthStencilFormat(D3DFORMAT format);
i32 D3D8CheckTextureFormat(D3DFORMAT format);
i32 D3D8CheckRenderTargetFormat(D3DFORMAT format);
const D3DCAPS8* D3D8GetCaps();

i32 D3D8CameraIsSphereFullyInsideFrustum(const Camera* camera, const Sphere* sphere);
i32 D3D8CameraIsBBoxFullyInsideFrustum(const Camera* camera, const BBox* box);
