#pragma once
// The vertex-buffer pool: static vertex data of atomics and world sectors
// shares large managed vertex buffers, one set per vertex layout. Space is
// handed out first fit and merged back when it is released; the buffers live
// until the pool closes. Operations return 1 for success and 0 for failure.
#include "base/types.h"
#include "os/d3d8/d3d8.h"

// Bytes of each buffer the pool makes, unless a request needs more.
constexpr UINT D3D8VertexBufferPoolDefaultSize = 0x20000;

// Closes any earlier state, then makes the pool's record lists.
i32 D3D8VertexBufferPoolOpen();
// Releases every buffer and record.
void D3D8VertexBufferPoolClose();

// Bytes a vertex of the flexible vertex format takes.
UINT D3D8FvfStride(DWORD fvf);

// Space for sizeBytes of vertices of the format: the buffer and the index of
// the first vertex in it.
i32 D3D8VertexBufferPoolCreate(DWORD fvf, UINT sizeBytes, IDirect3DVertexBuffer8** outBuffer,
                               UINT* outBaseVertex);
// The same for a layout keyed by key: a flexible vertex format, or
// stride << 16 for a programmable vertex shader's layout.
i32 D3D8VertexBufferPoolAlloc(u32 key, UINT stride, UINT sizeBytes, IDirect3DVertexBuffer8** outBuffer,
                              UINT* outBaseVertex);

// Gives space back: what Create or Alloc handed out, with the same size.
void D3D8VertexBufferPoolDestroy(DWORD fvf, UINT sizeBytes, IDirect3DVertexBuffer8* buffer, UINT baseVertex);
// The game does not call it; part of the driver's interface.
void D3D8VertexBufferPoolDestroyByStride(UINT stride, UINT sizeBytes, IDirect3DVertexBuffer8* buffer,
                                         UINT baseVertex);
void D3D8VertexBufferPoolFree(u32 key, UINT stride, UINT sizeBytes, IDirect3DVertexBuffer8* buffer,
                              UINT baseVertex);

// The range of 16-bit indices: vertex count = largest - smallest + 1 and the
// smallest; both 0 for no indices.
void D3D8IndexRange(const u16* indices, u32 count, u32* outVertexCount, u32* outMinimum);

