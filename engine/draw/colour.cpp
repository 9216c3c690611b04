/*
 * Packs colour components into one 32-bit word and takes them out again. The float routes end in
 * Colour_ByteFromUnit and Colour_MakeARGB, so an out-of-range component is clamped before packing
 * and cannot spill into its neighbour.
 */
#include "engine/draw/colour.h"

Colour Colour_MakeARGB(u8 a, u8 r, u8 g, u8 b) {
    return (static_cast<u32>(a) << 24) | (static_cast<u32>(r) << 16) | (static_cast<u32>(g) << 8) | b;
}

Colour Colour_MakeRGB(u8 r, u8 g, u8 b) { return Colour_MakeARGB(0xFF, r, g, b); }

u8 Colour_ByteFromUnit(f32 value) {
    // Negated so that NaN, which fails the comparison, leaves here instead of reaching the cast.
    if (!(value > 0.0f)) return 0;
    if (value > 1.0f) value = 1.0f;
    return static_cast<u8>(value * 255.0f);
}

Colour Colour_FromFloats(f32 a, f32 r, f32 g, f32 b) {
    return Colour_MakeARGB(Colour_ByteFromUnit(a), Colour_ByteFromUnit(r), Colour_ByteFromUnit(g),
                           Colour_ByteFromUnit(b));
}

Colour Colour_FromRGB(f32 r, f32 g, f32 b) { return Colour_FromFloats(1.0f, r, g, b); }

Colour Colour_FromRGBA(const f32* rgba) { return Colour_FromFloats(rgba[3], rgba[0], rgba[1], rgba[2]); }

Colour Colour_Scale(Colour colour, f32 k) {
    // The constant is 1 / 255: a byte of 255 with k 0.5 becomes 0.5 and packs as 127.
    const f32 f = 0.003921569f * k;
    return Colour_FromFloats(Colour_GetA(colour) * f, Colour_GetR(colour) * f, Colour_GetG(colour) * f,
                             Colour_GetB(colour) * f);
}

u8 Colour_GetA(Colour colour) { return static_cast<u8>(colour >> 24); }
u8 Colour_GetR(Colour colour) { return static_cast<u8>(colour >> 16); }
u8 Colour_GetG(Colour colour) { return static_cast<u8>(colour >> 8); }
u8 Colour_GetB(Colour colour) { return static_cast<u8>(colour); }
