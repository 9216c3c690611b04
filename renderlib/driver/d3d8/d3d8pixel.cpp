/*
 * Packs a four-byte colour into a raster pixel and unpacks it again. D3D8PixelEncoderFor turns the
 * pixel field of a format word into a function, which lets a caller look it up once and use it for
 * many pixels. D3D8RgbaToPixel wraps that lookup for a single colour and records an error for an
 * unknown format.
 */
#include "renderlib/driver/d3d8/d3d8pixel.h"

#include "renderlib/driver/d3d8/d3d8errors.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/raster.h"

namespace {

u32 Encode1555(const RGBA* c) {
    return (u32{c->alpha} & 0x80) << 8 | (u32{c->red} & 0xF8) << 7 | (u32{c->green} & 0xF8) << 2 | u32{c->blue} >> 3;
}

// Low bits are cut off, not rounded. Red 255, green 128, blue 0 gives 0xFC00, which decodes to
// 248, 128, 0.
u32 Encode565(const RGBA* c) { return (u32{c->red} & 0xF8) << 8 | (u32{c->green} & 0xFC) << 3 | u32{c->blue} >> 3; }

u32 Encode4444(const RGBA* c) {
    return (u32{c->alpha} & 0xF0) << 8 | (u32{c->red} & 0xF0) << 4 | (u32{c->green} & 0xF0) | u32{c->blue} >> 4;
}

// The weights add up to 100, so the luminance stays within a byte. There is no alpha channel, so
// alpha darkens the result: 200, 100, 50 has luminance 124, and alpha 128 brings it down to 62.
u32 EncodeLum8(const RGBA* c) {
    const u32 luminance = (59 * u32{c->green} + 11 * u32{c->blue} + 30 * u32{c->red}) / 100;
    return luminance * c->alpha / 255;
}

u32 Encode8888(const RGBA* c) { return u32{c->alpha} << 24 | u32{c->red} << 16 | u32{c->green} << 8 | c->blue; }

u32 Encode888(const RGBA* c) { return 0xFF000000u | u32{c->red} << 16 | u32{c->green} << 8 | c->blue; }

u32 Encode555(const RGBA* c) { return (u32{c->red} & 0xF8) << 7 | (u32{c->green} & 0xF8) << 2 | u32{c->blue} >> 3; }

RGBA Make(u32 r, u32 g, u32 b, u32 a) {
    return RGBA{static_cast<u8>(r), static_cast<u8>(g), static_cast<u8>(b), static_cast<u8>(a)};
}

}  // namespace

D3D8PixelEncoder D3D8PixelEncoderFor(i32 format) {
    switch (format & RasterFormatPixelMask) {
    // A format word without a pixel format is treated as 8888, here and in D3D8PixelToRgba.
    case 0: return Encode8888;
    case RasterFormat1555: return Encode1555;
    case RasterFormat565: return Encode565;
    case RasterFormat4444: return Encode4444;
    case RasterFormatLum8: return EncodeLum8;
    case RasterFormat8888: return Encode8888;
    case RasterFormat888: return Encode888;
    case RasterFormat555: return Encode555;
    default: return nullptr;
    }
}

i32 D3D8RgbaToPixel(u32* pixel, const RGBA* colour, i32 format) {
    const D3D8PixelEncoder encode = D3D8PixelEncoderFor(format);
    if (!encode) {
        ErrorReport(CoreModuleId, ErrInvalidRasterFormat);
        return 0;
    }
    *pixel = encode(colour);
    return 1;
}

i32 D3D8PixelToRgba(RGBA* colour, u32 p, i32 format) {
    // Tested before the pixel field, because a palettised format carries its entry format there. A
    // palette entry has red in its lowest byte, unlike an 8888 pixel, which has blue there.
    if (format & (RasterFormatPal8 | RasterFormatPal4)) {
        *colour = Make(p, p >> 8, p >> 16, p >> 24);
        return 1;
    }
    switch (format & RasterFormatPixelMask) {
    case RasterFormat1555: *colour = Make((p >> 7) & 0xF8, (p >> 2) & 0xF8, (p << 3) & 0xF8, (p & 0x8000) ? 255 : 0); break;
    case RasterFormat565: *colour = Make((p >> 8) & 0xF8, (p >> 3) & 0xFC, (p << 3) & 0xF8, 255); break;
    // Alpha 15 becomes 255 so that opaque pixels stay opaque; lower values are only shifted, so 14
    // becomes 224.
    case RasterFormat4444:
        *colour = Make((p >> 4) & 0xF0, p & 0xF0, (p << 4) & 0xF0, (p & 0xF000) == 0xF000 ? 255 : (p >> 8) & 0xF0);
        break;
    case RasterFormatLum8: *colour = Make(p, p, p, 255); break;
    case 0:
    case RasterFormat8888: *colour = Make(p >> 16, p >> 8, p, p >> 24); break;
    case RasterFormat888: *colour = Make(p >> 16, p >> 8, p, 255); break;
    case RasterFormat555: *colour = Make((p >> 7) & 0xF8, (p >> 2) & 0xF8, (p << 3) & 0xF8, 255); break;
    default: ErrorReport(CoreModuleId, ErrInvalidRasterFormat); return 0;
    }
    return 1;
}
