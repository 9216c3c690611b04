/*
 * Turns a requested raster format word into one the Direct3D 8 device can hold.
 * D3D8RasterSetFormat passes the word to D3D8RasterChooseFormat, which branches on the raster
 * type: textures and camera textures go down a chain of device checks, while cameras and depth
 * buffers take what the display mode and the depth-stencil format dictate. The result is a pixel
 * field in bits 8-11 that indexes one table, plus the bits 12-15 carried along. The choices read
 * the caps, current mode and present parameters in d3d8Driver, so those must be filled first.
 */
#include "renderlib/driver/d3d8/d3d8rasterformat.h"

#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8errors.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/raster.h"

namespace {

// The index is the pixel field itself, so the order of the rows is part of the format: 0x0200
// picks row 2, R5G6B5 with 16 bits. Rows 0, 7, 8 and 9 have no direct colour format.
constexpr D3D8RasterFormatRow formatTable[D3D8RasterFormatRows] = {
    {D3DFMT_UNKNOWN, 0, false},  {D3DFMT_A1R5G5B5, 16, true}, {D3DFMT_R5G6B5, 16, false},
    {D3DFMT_A4R4G4B4, 16, true}, {D3DFMT_L8, 8, false},       {D3DFMT_A8R8G8B8, 32, true},
    {D3DFMT_X8R8G8B8, 32, false}, {D3DFMT_UNKNOWN, 0, false}, {D3DFMT_UNKNOWN, 0, false},
    {D3DFMT_UNKNOWN, 0, false},  {D3DFMT_X1R5G5B5, 16, false},
};

constexpr i32 PaletteBits = RasterFormatPal8 | RasterFormatPal4;
// The two depth codes fall on rows 7 and 9, which are empty, so the table gives D3DFMT_UNKNOWN and
// depth 0 for them.
constexpr i32 ZBuffer16 = 0x0700;
constexpr i32 ZBuffer32 = 0x0900;

bool Texture(D3DFORMAT format) { return D3D8CheckTextureFormat(format) != 0; }
bool RenderTarget(D3DFORMAT format) { return D3D8CheckRenderTargetFormat(format) != 0; }
bool AlphaPalettes() { return (d3d8Driver.caps.TextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE) != 0; }
bool DisplayAbove16() { return d3d8Driver.currentMode.depth > 16; }

// Records the error and hands back the caller's fallback value, so a refusal fits in one return
// statement.
i32 Refuse(i32 result) {
    ErrorReport(CoreModuleId, ErrInvalidRasterFormat);
    return result;
}

// The best direct format the device has for 8888.
i32 Best8888() {
    if (Texture(D3DFMT_A8R8G8B8)) return RasterFormat8888;
    // 1555 is the last resort and is returned without asking the device.
    return Texture(D3DFMT_A4R4G4B4) ? RasterFormat4444 : RasterFormat1555;
}

i32 DirectTextureFormat(i32 pixel) {
    switch (pixel) {
    case RasterFormat8888: return Best8888();
    case RasterFormat888: return Texture(D3DFMT_X8R8G8B8) ? RasterFormat888 : RasterFormat565;
    case RasterFormat4444: return Texture(D3DFMT_A4R4G4B4) ? RasterFormat4444 : RasterFormat1555;
    case RasterFormatLum8:
        if (Texture(D3DFMT_L8)) return RasterFormatLum8;
        return Texture(D3DFMT_X8R8G8B8) ? RasterFormat888 : RasterFormat565;
    // 1555, 565 and 555 come through here unchanged and unchecked.
    default: return pixel;
    }
}

// A dropped palette's entry format used as the pixel format.
i32 EntryAsDirectFormat(i32 entry) {
    // Unlike DirectTextureFormat this also looks at the display: in a 16-bit mode an 888 palette
    // becomes 565 even if the device has X8R8G8B8 textures.
    if (entry == RasterFormat888)
        return DisplayAbove16() && Texture(D3DFMT_X8R8G8B8) ? RasterFormat888 : RasterFormat565;
    if (entry == RasterFormat8888) {
        if (DisplayAbove16() && Texture(D3DFMT_A8R8G8B8)) return RasterFormat8888;
        return Texture(D3DFMT_A4R4G4B4) ? RasterFormat4444 : RasterFormat1555;
    }
    return DirectTextureFormat(entry);
}

i32 ChooseTexture(i32 format) {
    i32 pixel = format & RasterFormatPixelMask;
    i32 rest = format & 0xF000;
    // A 4-bit palette request is served as an 8-bit one, so the code below tests a single palette
    // bit.
    if (rest & RasterFormatPal4) rest = (rest & ~RasterFormatPal4) | RasterFormatPal8;
    const bool p8 = Texture(D3DFMT_P8);
    if (pixel == 0) {
        if (rest & RasterFormatPal8) {
            // With no pixel field given, the palette entries carry alpha only if the device
            // supports alpha in palettes.
            if (p8) return rest | (AlphaPalettes() ? RasterFormat8888 : RasterFormat888);
            rest &= ~RasterFormatPal8;
        }
        return rest | Best8888();
    }
    if (rest & RasterFormatPal8) {
        // The palette stays only for 888 entries, or 8888 entries with alpha palettes. Otherwise
        // the palette bit goes and the entry format becomes the pixel format: 8888 entries without
        // alpha palettes on a 16-bit display give 4444, or 1555 if the device lacks that.
        if (p8 && (pixel == RasterFormat888 || (pixel == RasterFormat8888 && AlphaPalettes()))) return rest | pixel;
        return (rest & ~RasterFormatPal8) | EntryAsDirectFormat(pixel);
    }
    return rest | DirectTextureFormat(pixel);
}

i32 ChooseCameraTexture(i32 format) {
    i32 pixel = format & RasterFormatPixelMask;
    const i32 rest = format & 0xF000;
    if (pixel == 0) {
        const bool use565 = D3D8ZBufferDepth() == 16 || !RenderTarget(D3DFMT_X8R8G8B8);
        return rest | (use565 ? RasterFormat565 : RasterFormat888);
    }
    if (D3D8ZBufferDepth() == 16) {
        // The order of these four tests matters, as each may feed the next. With a 16-bit depth
        // buffer, 8888 becomes 4444, then 1555 if A4R4G4B4 is no render target, then 565 if
        // A1R5G5B5 is none either.
        if (pixel == RasterFormat8888) pixel = RasterFormat4444;
        if (pixel == RasterFormat888) pixel = RasterFormat565;
        if (pixel == RasterFormat4444 && !RenderTarget(D3DFMT_A4R4G4B4)) pixel = RasterFormat1555;
        if (pixel == RasterFormat1555 && !RenderTarget(D3DFMT_A1R5G5B5)) pixel = RasterFormat565;
    } else {
        // With a 32-bit depth buffer the 16-bit formats are widened first, so a widened 8888 still
        // gets the render target check and may end as 888.
        if (pixel == RasterFormat4444 || pixel == RasterFormat1555) pixel = RasterFormat8888;
        if (pixel == RasterFormat565 || pixel == RasterFormat555) pixel = RasterFormat888;
        if (pixel == RasterFormat8888 && !RenderTarget(D3DFMT_A8R8G8B8)) pixel = RasterFormat888;
    }
    return rest | pixel;
}

}  // namespace

const D3D8RasterFormatRow* D3D8RasterFormatRowOf(i32 format) {
    const i32 field = (format & RasterFormatPixelMask) >> 8;
    // The field can reach 15 but the table ends at 10, so fields 11 to 15 give null and callers
    // must test for it.
    return field < D3D8RasterFormatRows ? &formatTable[field] : nullptr;
}

D3DFORMAT D3D8RasterD3DFormat(i32 format) {
    // The palette bits are tested first because the pixel field of a palettised raster describes
    // its entries, not its pixels.
    if (format & PaletteBits) return D3DFMT_P8;
    const D3D8RasterFormatRow* row = D3D8RasterFormatRowOf(format);
    return row ? row->format : D3DFMT_UNKNOWN;
}

i32 D3D8FormatToRasterFormat(D3DFORMAT format) {
    for (i32 field = 0; field < D3D8RasterFormatRows; ++field)
        if (format != D3DFMT_UNKNOWN && formatTable[field].format == format) return field << 8;
    return Refuse(0);
}

i32 D3D8ZBufferDepth() {
    const D3DFORMAT depth = d3d8Driver.present.AutoDepthStencilFormat;
    // The other depth-stencil formats, 24-bit ones included, count as 32.
    return depth == D3DFMT_D16 || depth == D3DFMT_D15S1 ? 16 : 32;
}

i32 D3D8RasterChooseFormat(i32 format) {
    const i32 pixel = format & RasterFormatPixelMask;
    switch (format & RasterTypeMask) {
    case RasterTypeZBuffer:
        // Depth buffers and cameras can't pick a pixel format: a non-zero field is refused with 0.
        if (pixel) return Refuse(0);
        return (format & 0xF000) | (D3D8ZBufferDepth() == 16 ? ZBuffer16 : ZBuffer32);
    case RasterTypeCamera:
        if (pixel) return Refuse(0);
        return (format & 0xF000) | D3D8FormatToRasterFormat(d3d8Driver.currentMode.format);
    case RasterTypeCameraTexture: return ChooseCameraTexture(format);
    case RasterTypeNormal:
    case RasterTypeTexture: return ChooseTexture(format);
    default: return Refuse(format & 0xFF00);
    }
}

i32 D3D8RasterSetFormat(Raster* raster, i32 format) {
    const i32 chosen = D3D8RasterChooseFormat(format);
    raster->type = static_cast<u8>(format & RasterTypeMask);
    raster->flags = static_cast<u8>(format & 0xF8);
    // The chosen word has nothing above bit 15, so its upper byte fits: 0x0600 is stored as 6 and
    // gives depth 32. A refused camera or depth request stores 0 and depth 0.
    raster->format = static_cast<u8>(chosen >> 8);
    const D3D8RasterFormatRow* row = D3D8RasterFormatRowOf(chosen);
    raster->depth = (chosen & PaletteBits) ? 8 : (row ? row->depth : 0);
    return 1;
}
