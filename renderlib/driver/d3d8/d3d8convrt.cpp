/*
 * Converts pixels both ways between system-memory images and Direct3D 8 rasters, with RGBA colours
 * as the middle form. Each direction checks its arguments, takes the raster locks it lacks through
 * a scoped holder, then works row by row. Reading expands to 32 bits or copies 8-bit indices with
 * their palette. Writing resamples when the sizes differ, then goes by raster depth: up to 8 bits
 * stores luminance or indices, quantising a 32-bit image if indices are needed, while 16 and 32
 * bits encode each colour into a word. Failures return 0.
 */
#include "renderlib/driver/d3d8/d3d8convrt.h"

#include <cstring>

#include "base/endian.h"
#include "renderlib/driver/d3d8/d3d8errors.h"
#include "renderlib/driver/d3d8/d3d8pixel.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8rasterformat.h"
#include "renderlib/driver/d3d8/d3d8rasterlock.h"
#include "renderlib/src/image.h"
#include "renderlib/src/palquant.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/resample.h"

namespace {

constexpr i32 PaletteBits = RasterFormatPal8 | RasterFormatPal4;

// The raster keeps bits 8-15 of a format word in one byte; the shift puts them back where the
// RasterFormat constants have them, so a byte of 0x25 becomes 0x2500.
i32 FormatWord(const Raster* raster) { return i32{raster->format} << 8; }
bool Palettised(const Raster* raster) { return (FormatWord(raster) & PaletteBits) != 0; }

const u8* Row(const Image* image, i32 y) { return image->pixels + static_cast<i64>(y) * image->stride; }
u8* Row(const Raster* raster, i32 y) { return raster->pixels + static_cast<i64>(y) * raster->stride; }

// Bytes run red, green, blue, alpha, in 32-bit image pixels and in palettes alike. Raster words of
// 16 or 32 bits follow their own format and go through the encoders and decoders instead.
RGBA At(const u8* bytes) { return RGBA{bytes[0], bytes[1], bytes[2], bytes[3]}; }
void Put(u8* bytes, const RGBA& colour) {
    bytes[0] = colour.red;
    bytes[1] = colour.green;
    bytes[2] = colour.blue;
    bytes[3] = colour.alpha;
}

i32 Fail(i32 code) {
    ErrorReport(CoreModuleId, code);
    return 0;
}

template <typename... Context>
i32 DeviceError(Context... context) {
    ErrorReport(CoreModuleId, ErrDevice, context...);
    return 0;
}

// The locks a conversion takes are released when it ends.
class ConversionLocks {
public:
    explicit ConversionLocks(Raster* raster) : m_raster(raster) {}
    // Only the locks this object took are released, so a caller that had already locked the raster
    // keeps its lock.
    ~ConversionLocks() {
        if (m_palette) RasterUnlockPalette(m_raster);
        if (m_pixels) RasterUnlock(m_raster);
    }
    ConversionLocks(const ConversionLocks&) = delete;
    ConversionLocks& operator=(const ConversionLocks&) = delete;

    // Level 0 and, for a palettised raster, its palette, unless they are
    // already locked in that mode.
    bool Lock(i32 mode) {
        const u8 locked = mode == RasterLockWrite ? D3D8RasterLockedWrite : D3D8RasterLockedRead;
        if (!(m_raster->privateFlags & locked)) {
            if (!RasterLock(m_raster, 0, mode)) return false;
            m_pixels = true;
        }
        const u8 paletteLocked = mode == RasterLockWrite ? D3D8PaletteLockedWrite : D3D8PaletteLockedRead;
        if (Palettised(m_raster) && !(m_raster->privateFlags & paletteLocked)) {
            // If this fails, the level lock taken above is already noted in m_pixels, so the
            // destructor still gives it back.
            if (!RasterLockPalette(m_raster, mode)) return false;
            m_palette = true;
        }
        return true;
    }

private:
    Raster* m_raster;
    bool m_pixels = false;
    bool m_palette = false;
};

// The colours of an 8-bit raster's indices: its palette, or a grey ramp.
void IndexColours(const Raster* raster, RGBA colours[256]) {
    // A palette is read as 256 entries, 1024 bytes. Without one, index 200 becomes the opaque grey
    // 200, 200, 200.
    for (i32 i = 0; i < 256; ++i)
        colours[i] = raster->palette ? At(raster->palette + 4 * i) : RGBA{u8(i), u8(i), u8(i), 255};
}

// An 8-bit raster looks its colours up in a table made once; wider ones decode each little-endian
// word by the format. A word the decoder refuses ends the conversion with 0, and the pixels before
// it stay written.
i32 DecodeInto32(Image* image, const Raster* raster) {
    const i32 format = FormatWord(raster);
    RGBA colours[256];
    if (raster->depth == 8) IndexColours(raster, colours);
    for (i32 y = 0; y < raster->height; ++y) {
        const u8* from = Row(raster, y);
        u8* to = image->pixels + static_cast<i64>(y) * image->stride;
        for (i32 x = 0; x < raster->width; ++x) {
            RGBA colour;
            switch (raster->depth) {
            case 8: colour = colours[from[x]]; break;
            case 16:
                if (!D3D8PixelToRgba(&colour, LE_ReadU16(from + 2 * x), format)) return 0;
                break;
            default:
                if (!D3D8PixelToRgba(&colour, LE_ReadU32(from + 4 * x), format)) return 0;
                break;
            }
            Put(to + 4 * x, colour);
        }
    }
    return 1;
}

// Indices pass through unchanged. A raster without a palette yields its grey values as indices,
// and the ramp written as the image's palette makes them show the same greys.
void CopyInto8(Image* image, const Raster* raster) {
    for (i32 y = 0; y < raster->height; ++y)
        std::memcpy(image->pixels + static_cast<i64>(y) * image->stride, Row(raster, y),
                    static_cast<std::size_t>(raster->width));
    RGBA colours[256];
    IndexColours(raster, colours);
    for (i32 i = 0; i < 256; ++i) Put(image->palette + 4 * i, colours[i]);
}

// The image's palette, 16 or 256 entries; the rest of the 256 are clear black.
void ImageColours(const Image* image, RGBA colours[256]) {
    const i32 entries = image->depth == 4 ? 16 : 256;
    for (i32 i = 0; i < 256; ++i) colours[i] = image->palette && i < entries ? At(image->palette + 4 * i) : RGBA{};
}

// Alpha in a sub-raster marks each parent up to the top raster, which is its own parent. A
// sub-raster without alpha clears only its own mark, since other parts of the parent may still
// hold alpha.
void SetHasAlpha(Raster* raster, bool hasAlpha) {
    if (D3D8RasterExt* ext = D3D8RasterGetExt(raster)) ext->hasAlpha = hasAlpha ? 1 : 0;
    if (hasAlpha && raster->parent != raster) SetHasAlpha(raster->parent, true);
}

// Declared ahead because Write8 and WriteQuantised call each other. The quantised copy has the
// raster's depth, never 32, so the second Write8 takes the index path and the exchange ends there.
i32 Write8(Raster* raster, const Image* image);

// A palettised copy of a true-colour image, with the raster's depth, and the
// number of palette entries used.
Image* Quantised(const Image* image, i32 depth, i32* entries) {
    Image* copy = ImageCreate(image->width, image->height, depth);
    if (!copy || !ImageAllocatePixels(copy)) {
        if (copy) ImageDestroy(copy);
        return nullptr;
    }
    PalQuant quantiser;
    // The quantiser is destroyed only if its creation succeeded. The palette is made before the
    // pixels are mapped onto it; depth 4 allows 16 entries, depth 8 allows 256.
    bool done = PalQuantCreate(&quantiser) != 0;
    if (done) {
        done = PalQuantAddImage(&quantiser, image, 1.0f) != 0;
        if (done) {
            *entries = PalQuantMakePalette(copy->palette, 1 << depth, &quantiser);
            PalQuantMapImage(copy->pixels, copy->stride, depth, 0, &quantiser, image);
        }
        PalQuantDestroy(&quantiser);
    }
    if (done) return copy;
    ImageDestroy(copy);
    return nullptr;
}

// Entries past the used count are not looked at, so their alpha cannot keep an otherwise opaque
// palette from counting as opaque.
bool OpaqueEntries(const Image* image, i32 entries) {
    for (i32 i = 0; i < entries; ++i)
        if (image->palette[4 * i + 3] != 255) return false;
    return true;
}

// Without alpha in the palette, the entries need none.
i32 WriteQuantised(Raster* raster, const Image* image) {
    i32 entries = 0;
    Image* copy = Quantised(image, raster->depth, &entries);
    if (!copy) return 0;
    D3D8RasterExt* ext = D3D8RasterGetExt(raster);
    if (ext && ext->hasAlpha && OpaqueEntries(copy, entries)) {
        // The format has to change before Write8 runs, because Write8 reads it again and stores
        // alpha 255 for RasterFormat888. The bits outside the pixel mask, the palette bits among
        // them, are kept.
        raster->format = static_cast<u8>(((FormatWord(raster) & ~RasterFormatPixelMask) | RasterFormat888) >> 8);
        ext->hasAlpha = 0;
    }
    const i32 written = Write8(raster, copy);
    ImageDestroy(copy);
    return written;
}

// Pixels of a depth-8 raster: luminance, or indices with their palette.
i32 Write8(Raster* raster, const Image* image) {
    const i32 format = FormatWord(raster);
    RGBA colours[256];
    if (image->depth != 32) ImageColours(image, colours);
    // Without palette bits each raster byte is a luminance value, so an image's indices are first
    // turned into colours and then encoded; copying them straight across would store palette
    // positions as brightness.
    if (!(format & PaletteBits)) {
        if ((format & RasterFormatPixelMask) != RasterFormatLum8) return Fail(ErrInvalidRasterFormat);
        const D3D8PixelEncoder encode = D3D8PixelEncoderFor(format);
        for (i32 y = 0; y < raster->height; ++y) {
            u8* to = Row(raster, y);
            const u8* from = Row(image, y);
            for (i32 x = 0; x < raster->width; ++x) {
                const RGBA colour = image->depth == 32 ? At(from + 4 * x) : colours[from[x]];
                to[x] = static_cast<u8>(encode(&colour));
            }
        }
        return 1;
    }
    if (image->depth == 32) return WriteQuantised(raster, image);
    // Image and raster both keep one index per byte, at a depth of 4 as well, so a row is width
    // bytes long.
    for (i32 y = 0; y < raster->height; ++y)
        std::memcpy(Row(raster, y), Row(image, y), static_cast<std::size_t>(raster->width));
    const bool opaqueEntries = (format & RasterFormatPixelMask) == RasterFormat888;
    // All 256 entries are written even for a 16-colour image; the other 240 are clear black, or
    // opaque black when the format is RasterFormat888.
    for (i32 i = 0; i < 256; ++i) {
        RGBA entry = colours[i];
        if (opaqueEntries) entry.alpha = 255;
        Put(raster->palette + 4 * i, entry);
    }
    return 1;
}

// Pixels of a 16- or 32-bit raster.
i32 WriteWords(Raster* raster, const Image* image) {
    const i32 format = FormatWord(raster);
    const D3D8PixelEncoder encode = D3D8PixelEncoderFor(format);
    if (!encode) return Fail(ErrInvalidRasterFormat);
    // A palettised image encodes its 256 colours once and each pixel is then a lookup: 256 x 256
    // pixels take 256 encodings instead of 65536.
    u32 table[256];
    if (image->depth != 32) {
        RGBA colours[256];
        ImageColours(image, colours);
        for (i32 i = 0; i < 256; ++i) table[i] = encode(&colours[i]);
    }
    if (raster->depth == 32) SetHasAlpha(raster, (format & RasterFormatPixelMask) == RasterFormat8888);
    for (i32 y = 0; y < raster->height; ++y) {
        u8* to = Row(raster, y);
        const u8* from = Row(image, y);
        for (i32 x = 0; x < raster->width; ++x) {
            u32 pixel;
            if (image->depth == 32) {
                const RGBA colour = At(from + 4 * x);
                pixel = encode(&colour);
            } else {
                pixel = table[from[x]];
            }
            if (raster->depth == 16)
                LE_WriteU16(to + 2 * x, static_cast<u16>(pixel));
            else
                LE_WriteU32(to + 4 * x, pixel);
        }
    }
    return 1;
}

}  // namespace

i32 D3D8ImageFromRaster(Image* image, Raster* raster) {
    const D3D8RasterExt* ext = D3D8RasterGetExt(raster->parent);
    if (ext && ext->compression) return DeviceError("Conversion from compressed rasters is not supported.");
    if (image->depth != 32 && image->depth != 8)
        return DeviceError("Conversion from rasters to 4bit images is not supported");
    if (image->depth == 8 && raster->depth != 8) {
        if (raster->depth == 16 || raster->depth == 24 || raster->depth == 32)
            return DeviceError("Conversion from non palettised rasters to 8bit images is not supported");
        return Fail(ErrUnsupportedDepth);
    }
    if (raster->depth != 8 && raster->depth != 16 && raster->depth != 32) return Fail(ErrUnsupportedDepth);
    if (!image->pixels || (image->depth == 8 && !image->palette)) return Fail(ErrNullArgument);

    ConversionLocks locks(raster);
    if (!locks.Lock(RasterLockRead)) return 0;
    // This is checked with the lock held, and returning here still unlocks through the destructor.
    if (image->width != raster->width || image->height != raster->height) return Fail(ErrImageSizes);
    if (image->depth == 8) {
        CopyInto8(image, raster);
        return 1;
    }
    return DecodeInto32(image, raster);
}

i32 D3D8RasterFromImage(Raster* raster, Image* image) {
    if (!image->pixels || (image->depth != 32 && !image->palette)) return Fail(ErrNullArgument);
    if (image->depth != 4 && image->depth != 8 && image->depth != 32) return Fail(ErrImageDepth);
    const i32 format = raster->format ? FormatWord(raster) : D3D8ImageChooseRasterFormat(image);
    const D3D8RasterFormatRow* row = D3D8RasterFormatRowOf(format);
    // The alpha mark has to be in place before the pixels are written: WriteQuantised reads it,
    // and takes it back when the palette turns out opaque.
    SetHasAlpha(raster, row && row->alpha);

    Image* resampled = nullptr;
    if (image->width != raster->width || image->height != raster->height) {
        // The resampled image is a temporary of this function, destroyed at the end whether or not
        // the write succeeds.
        resampled = ImageResample(image, raster->width, raster->height);
        if (!resampled) return 0;
    }
    const Image* source = resampled ? resampled : image;
    i32 result = 0;
    {
        ConversionLocks locks(raster);
        if (locks.Lock(RasterLockWrite)) {
            switch (raster->depth) {
            case 4:
            case 8: result = Write8(raster, source); break;
            case 16:
            case 32: result = WriteWords(raster, source); break;
            default: result = Fail(ErrUnsupportedDepth); break;
            }
        }
    }
    if (resampled) ImageDestroy(resampled);
    return result;
}
