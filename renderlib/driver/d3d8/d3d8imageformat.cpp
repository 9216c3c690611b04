/*
 * Picks the raster format and size for an image from its depth, its alpha and what the device
 * supports. D3D8ImageFindRasterFormat reads the raster type from the flags, fits the size to the
 * device caps, has the image scanned and passes the result to D3D8RasterSetFormat. Caps, display
 * depth and texture support come from the driver's state, so that must be filled in before a call.
 */
#include "renderlib/driver/d3d8/d3d8convrt.h"
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8errors.h"
#include "renderlib/driver/d3d8/d3d8rasterformat.h"
#include "renderlib/src/image.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/raster.h"

namespace {

constexpr i32 MipmapBits = RasterFormatMipmap | RasterFormatAutoMipmap;

bool Texture(D3DFORMAT format) { return D3D8CheckTextureFormat(format) != 0; }
bool DisplayAbove16() { return d3d8Driver.currentMode.depth > 16; }

// Rounds down to a power of two: 300 gives 256, and 256 stays 256. Comparing with value / 2 keeps
// bit from overflowing on large values. Zero and negative values come back unchanged.
i32 HighestBit(i32 value) {
    i32 bit = 1;
    while (bit <= value / 2) bit <<= 1;
    return value > 0 ? bit : value;
}

// Pixels are read only if some entry has alpha below 255, and such an entry counts only when a
// pixel uses it. The table has 256 slots even for 16 entries, because pixels are whole bytes and
// index it directly.
bool AnyTranslucentEntryUsed(const Image* image, i32 entries) {
    bool translucent[256] = {};
    bool any = false;
    for (i32 i = 0; i < entries; ++i) {
        translucent[i] = image->palette[4 * i + 3] != 255;
        any = any || translucent[i];
    }
    if (!any || !image->pixels) return false;
    for (i32 y = 0; y < image->height; ++y) {
        const u8* row = image->pixels + static_cast<i64>(y) * image->stride;
        for (i32 x = 0; x < image->width; ++x)
            if (translucent[row[x]]) return true;
    }
    return false;
}

i32 ChoosePalettised(const Image* image) {
    const bool four = image->depth == 4;
    const i32 opaque = four ? RasterFormatPal4 | RasterFormat888 : RasterFormatPal8 | RasterFormat888;
    const i32 alpha = four ? RasterFormatPal4 | RasterFormat8888 : RasterFormatPal8 | RasterFormat8888;
    if (!image->palette) return opaque;
    return AnyTranslucentEntryUsed(image, four ? 16 : 256) ? alpha : opaque;
}

i32 ChooseTrueColour(const Image* image) {
    bool clear = false;
    for (i32 y = 0; image->pixels && y < image->height; ++y) {
        const u8* row = image->pixels + static_cast<i64>(y) * image->stride;
        for (i32 x = 0; x < image->width; ++x) {
            const u8 alpha = row[4 * x + 3];
            // Alpha 16 to 254 needs more than one bit, so the first such pixel decides the format
            // and ends the scan. Alpha 0 to 15 fits the single bit of 1555 and is only noted, as a
            // later pixel may still need more.
            if (alpha >= 16 && alpha <= 254) {
                if (DisplayAbove16() && Texture(D3DFMT_A8R8G8B8)) return RasterFormat8888;
                return Texture(D3DFMT_A4R4G4B4) ? RasterFormat4444 : RasterFormat1555;
            }
            clear = clear || alpha <= 15;
        }
    }
    if (clear) {
        if (!DisplayAbove16()) return RasterFormat1555;
        return Texture(D3DFMT_A8R8G8B8) ? RasterFormat8888 : RasterFormat1555;
    }
    if (!DisplayAbove16()) return RasterFormat565;
    return Texture(D3DFMT_X8R8G8B8) ? RasterFormat888 : RasterFormat565;
}

}  // namespace

i32 D3D8ImageChooseRasterFormat(const Image* image) {
    if (image->depth == 4 || image->depth == 8) return ChoosePalettised(image);
    if (image->depth == 32) return ChooseTrueColour(image);
    return 0;
}

void D3D8TextureAdjustSize(i32* width, i32* height, i32 flags) {
    const D3DCAPS8& caps = d3d8Driver.caps;
    if (*width > static_cast<i32>(caps.MaxTextureWidth)) *width = static_cast<i32>(caps.MaxTextureWidth);
    if (*height > static_cast<i32>(caps.MaxTextureHeight)) *height = static_cast<i32>(caps.MaxTextureHeight);
    const bool pow2 = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
    const bool conditional = (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) != 0;
    const bool mipmapped = (flags & RasterTypeMask) != RasterTypeNormal && (flags & RasterFormatMipmap);
    // With the conditional cap, only mipmapped textures need power-of-two sizes. When rounding
    // applies, 300 by 200 becomes 256 by 128.
    if (pow2 && (mipmapped || !conditional)) {
        *width = HighestBit(*width);
        *height = HighestBit(*height);
    }
    // Done after the rounding, so the shorter side is already a power of two where one is needed:
    // 256 by 128 becomes 128 by 128.
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) {
        const i32 side = *width < *height ? *width : *height;
        *width = side;
        *height = side;
    }
}

i32 D3D8ImageFindRasterFormat(Raster* description, Image* image, i32 flags) {
    i32 width = image->width;
    i32 height = image->height;
    const i32 type = flags & RasterTypeMask;
    i32 format;
    switch (type) {
    case RasterTypeNormal:
        D3D8TextureAdjustSize(&width, &height, flags);
        // A normal raster keeps the caller's other flags but loses the mipmap bits, whereas the
        // texture types below keep only the mipmap bits.
        format = D3D8ImageChooseRasterFormat(image) | (flags & ~MipmapBits);
        break;
    case RasterTypeZBuffer:
    case RasterTypeCamera: format = flags; break;
    case RasterTypeTexture:
    case RasterTypeCameraTexture:
        D3D8TextureAdjustSize(&width, &height, flags);
        format = type | D3D8ImageChooseRasterFormat(image) | (flags & MipmapBits);
        break;
    default: ErrorReport(CoreModuleId, ErrInvalidRasterFormat); return 0;
    }
    description->width = width;
    description->height = height;
    return D3D8RasterSetFormat(description, format);
}
