#pragma once
// Pixel formats of the device's surfaces: sizes, colour and depth encoding.
#include "base/types.h"
#include "os/d3d8/d3d8types.h"

namespace d3dref {

// Bytes per pixel; 0 for a format no surface can have.
UINT FormatBytes(D3DFORMAT format);
bool IsDepthFormat(D3DFORMAT format);
// Bits of the stencil channel of a depth format.
UINT StencilBits(D3DFORMAT format);
// Colour formats a display or back buffer can have.
bool IsDisplayFormat(D3DFORMAT format);
// 32 or 16 bits per pixel of a display format.
UINT DisplayDepth(D3DFORMAT format);

// A channel of 5 or 6 bits widened to 8 by repeating its top bits, and an
// 8-bit channel narrowed to 0..max with rounding.
inline u32 Widen5(u32 v) { return (v << 3) | (v >> 2); }
inline u32 Widen6(u32 v) { return (v << 2) | (v >> 4); }
inline u32 Narrow(u32 v8, u32 max) { return (v8 * max + 127) / 255; }

// A colour (A8R8G8B8) as a pixel of a colour format, and back. Unused bits
// are written as ones; narrower channels are rounded, and widened by
// repeating their top bits.
u32 EncodeColor(D3DFORMAT format, D3DCOLOR color);
D3DCOLOR DecodeColor(D3DFORMAT format, u32 pixel);

// The depth and stencil parts of a depth format's pixel, and the value
// that z (0..1) and a stencil value give there.
u32 DepthMask(D3DFORMAT format);
u32 StencilMask(D3DFORMAT format);
u32 EncodeDepth(D3DFORMAT format, float z, DWORD stencil);

// Reads and writes one pixel of 1, 2 or 4 bytes.
u32 LoadPixel(const u8* p, UINT bytes);
void StorePixel(u8* p, UINT bytes, u32 value);

}  // namespace d3dref
