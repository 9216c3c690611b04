#pragma once
// The engine's packed colour word 0xAARRGGBB and its conversions.
#include "base/types.h"

using Colour = u32;

Colour Colour_MakeARGB(u8 a, u8 r, u8 g, u8 b);
Colour Colour_MakeRGB(u8 r, u8 g, u8 b);
// Each component clamped to 0..1, times 255, truncated. NaN counts as 0.
Colour Colour_FromFloats(f32 a, f32 r, f32 g, f32 b);
Colour Colour_FromRGB(f32 r, f32 g, f32 b);
// A component clamped to 0..1, times 255, truncated; NaN counts as 0.
u8 Colour_ByteFromUnit(f32 value);
// rgba: red, green, blue, alpha.
Colour Colour_FromRGBA(const f32* rgba);
// Every component, alpha included, times k / 255, then packed as floats.
Colour Colour_Scale(Colour colour, f32 k);

u8 Colour_GetA(Colour colour);
u8 Colour_GetR(Colour colour);
u8 Colour_GetG(Colour colour);
u8 Colour_GetB(Colour colour);
