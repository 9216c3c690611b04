#pragma once
// What device start, stop and reset do to the cached device state and the
// tracked resources, module by module.
#include "base/types.h"

// Shader, stream and index handles become unknown.
void D3D8DeviceHandlesForget();

// The transform cache: its entries' free list and the world slot.
i32 D3D8TransformCacheOpen();
// Every cached transform is forgotten (sent again at its next set).
void D3D8TransformCacheForget();
void D3D8TransformCacheClose();

void D3D8MaterialForget();

void D3D8LightsDrop();
// Sends and enables every cached light again; 1 when there are none, else
// whether the last enable succeeded.
i32 D3D8LightsRestore();

i32 D3D8DynamicVertexBuffersOpen();
// Releases every buffer and frees the records.
void D3D8DynamicVertexBuffersClose();
// Releases every buffer, keeping its record; owners' pointers are cleared.
void D3D8DynamicVertexBuffersRelease();
// Makes every released buffer again and hands it to its owner.
i32 D3D8DynamicVertexBuffersRestore();
i32 D3D8SharedVertexBuffersCreate();
// Lengths and offsets 0; their buffers' records become unused.
void D3D8SharedVertexBuffersForget();

i32 D3D8PixelShadersOpen();
void D3D8PixelShadersClose();
// Deletes every shader on the device, keeping the records.
void D3D8PixelShadersRelease();
i32 D3D8PixelShadersRestore();
