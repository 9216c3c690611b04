#pragma once
// Textures in the device's native form, as texture dictionary streams store
// them: their size, writer and reader (standard-function slots 25-27).
#include "base/types.h"

struct Raster;
struct Stream;
struct Texture;

// The bytes of the texture's native chunk, its header included.
i32 D3D8NativeTextureSize(i32* size, const Texture* texture);
i32 D3D8NativeTextureWrite(Stream* stream, const Texture* texture);
// A texture made from the native chunk at the stream's position, into *texture.
i32 D3D8NativeTextureRead(Stream* stream, Texture** texture);

// 1 when the raster holds DXT-compressed blocks.
i32 D3D8RasterIsCompressed(Raster* raster);
// Reads of textures stored in a format this device does not have (DXT
// blocks without DXT textures among them) convert the pixels when this is
// on; otherwise they fail. Off at start.
void D3D8NativeTextureSetConversion(i32 enable);
