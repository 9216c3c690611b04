// METRICS1 and METRICS2: bitmap fonts whose glyphs are rectangles of texture
// pages. Glyph coordinates are fractions of the page image as read; the page
// raster always holds the whole image, resampled to the raster's size when
// the device wants another.
#include <cstdio>
#include <cstring>
#include <string>

#include "renderlib/src/image.h"
#include "renderlib/src/imageformat.h"
#include "renderlib/src/imageraster.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/resample.h"
#include "renderlib/src/texture.h"
#include "renderlib/tool/2d/font2dmet.h"

namespace {

constexpr i32 PageFormatFlags = RasterFormatMipmap | RasterFormatAutoMipmap;

struct PageNames {
    char image[Font2dMetLineSize];
    char mask[Font2dMetLineSize];
    int count;
};

PageNames ReadNames(const char* line) {
    PageNames names{};
    names.count = std::sscanf(line, "%s %s", names.image, names.mask);
    return names;
}

// The mask's brightness becomes the image's alpha.
void ApplyMask(Image* image, const char* maskName) {
    Image* mask = ImageRead(maskName);
    if (!mask) return;
    ImageMakeMask(mask);
    ImageApplyMask(image, mask);
    ImageDestroy(mask);
}

i32 PowerOfTwoAtLeast(i32 n) {
    i32 side = 1;
    while (side < n && side < (1 << 30)) side <<= 1;
    return side;
}

// Takes the image. The raster is the size the device wants for it; when
// that would lose pixels, a square of a power of two that holds the image,
// which the device must then take as it is.
Raster* MakeRaster(Image* image) {
    i32 width = 0, height = 0, depth = 0, format = 0;
    bool sized = ImageFindRasterFormat(image, RasterTypeTexture, &width, &height, &depth, &format) != nullptr;
    if (sized && (width < image->width || height < image->height)) {
        const i32 side = PowerOfTwoAtLeast(image->width > image->height ? image->width : image->height);
        Image* square = ImageResample(image, side, side);
        ImageDestroy(image);
        image = square;
        sized = image && ImageFindRasterFormat(image, RasterTypeTexture, &width, &height, &depth, &format) &&
                width == side && height == side;
    } else if (sized && (width != image->width || height != image->height)) {
        Image* resized = ImageResample(image, width, height);
        ImageDestroy(image);
        image = resized;
        sized = image != nullptr;
    }
    Raster* raster = sized ? RasterCreate(width, height, depth, format | PageFormatFlags) : nullptr;
    bool written = false;
    if (raster) {
        // A raster that builds its own mip levels takes the image unlocked.
        const bool autoMip = ((i32{raster->format} << 8) & RasterFormatAutoMipmap) != 0;
        if (autoMip) {
            written = RasterSetFromImage(raster, image) != nullptr;
        } else if (RasterLock(raster, 0, RasterLockWrite)) {
            written = RasterSetFromImage(raster, image) != nullptr;
            RasterUnlock(raster);
        }
    }
    if (image) ImageDestroy(image);
    if (raster && !written) {
        RasterDestroy(raster);
        raster = nullptr;
    }
    return raster;
}

// Takes the image: its raster becomes page `index` of the font ("a" to "d")
// and the raster of the glyphs from firstGlyph on.
bool AddPage(Font2d* font, Image* image, i32 index, u32 firstGlyph) {
    Raster* raster = MakeRaster(image);
    if (!raster) return false;
    Texture* texture = TextureCreate(raster);
    if (!texture) {
        RasterDestroy(raster);
        return false;
    }
    const char name[2] = {static_cast<char>('a' + index), '\0'};
    TextureSetName(texture, name);
    TexDictionaryAddTexture(font->textures, texture);
    for (u32 i = firstGlyph; i < font->glyphCount; ++i) font->glyphs[i].raster = raster;
    return true;
}

void SetRectangle(Glyph2d* glyph, f32 left, f32 top, f32 right, f32 bottom, const Image* image, i32 page) {
    const f32 w = static_cast<f32>(image->width);
    const f32 h = static_cast<f32>(image->height);
    glyph->uLeft = left / w;
    glyph->vTop = top / h;
    glyph->uRight = right / w;
    glyph->vBottom = bottom / h;
    glyph->page = static_cast<u8>('a' + page);
}

// A 32-bit copy of the image when it is palettised (null on failure).
Image* AsTrueColour(Image* image) {
    if (image->depth == 32) return image;
    Image* copy = ImageCreate(image->width, image->height, 32);
    if (copy && (!ImageAllocatePixels(copy) || !ImageCopy(copy, image))) {
        ImageDestroy(copy);
        copy = nullptr;
    }
    ImageDestroy(image);
    return copy;
}

u32 Pixel(const Image* image, i32 x, i32 y) {
    u32 value;
    std::memcpy(&value, image->pixels + y * image->stride + 4 * x, 4);
    return value;
}

// The characters of a METRICS2 page, read line by line as the cells take
// them.
struct PageText {
    Font2dMetLines* lines;
    const char* next = "";
    bool malformed = false;

    // The next code, or -1 at the end of the file or at a malformed
    // character.
    i32 Next() {
        while (*next == '\0') {
            if (!lines->Next()) return -1;
            next = lines->line;
        }
        const i32 code = Font2dDecodeUtf8(&next);
        malformed = code < 0;
        return code;
    }
};

// Finds the marker-framed cells of the page image and gives each the next
// character. False when the image has no cell height or a character is
// malformed.
bool ReadCells(Font2d* font, const Image* image, i32 page, Font2dMetLines* lines, i32* cellHeight) {
    const u32 marker = Pixel(image, 0, 0);
    i32 h = 1;
    while (h < image->height && Pixel(image, 0, h) != marker) ++h;
    // Glyphs sit 2 pixels inside their cells: a cell needs 3 rows.
    if (h >= image->height || h < 3) return false;
    *cellHeight = h;
    PageText text{lines};
    for (i32 top = 0; top + h <= image->height; top += h) {
        i32 x0 = 0;
        for (i32 x = 1; x < image->width; ++x) {
            if (Pixel(image, x, top) != marker) continue;
            if (x == x0 + 1) break;  // two markers side by side end the band
            const i32 code = text.Next();
            if (code < 0) return !text.malformed;
            if (code <= Font2dMaxCode) {
                Glyph2d* glyph = Font2dAddGlyph(font, code);
                if (!glyph) return false;
                SetRectangle(glyph, static_cast<f32>(x0 + 2), static_cast<f32>(top + 2), static_cast<f32>(x - 2),
                             static_cast<f32>(top + h - 2), image, page);
                glyph->advance = static_cast<f32>(x - x0 - 4) / static_cast<f32>(h - 2);
            }
            x0 = x;
        }
    }
    return true;
}

}  // namespace

bool Font2dReadMetrics1(Font2d* font, Font2dMetLines* lines) {
    if (!lines->Next()) return false;
    const PageNames names = ReadNames(lines->line);
    if (names.count < 1) return false;
    Image* image = ImageRead(names.image);
    if (!image) return false;
    ApplyMask(image, names.count == 2 ? names.mask : ("m" + std::string(names.image)).c_str());
    i32 baselinePixels = 0;
    if (lines->Next()) std::sscanf(lines->line, "%d", &baselinePixels);
    i32 height = 0;
    while (lines->Next()) {
        i32 code, left, top, right, bottom;
        if (std::sscanf(lines->line, "%i %i %i %i %i", &code, &left, &top, &right, &bottom) != 5) continue;
        // An empty or inverted rectangle has no size to measure the advance by.
        if (bottom <= top || right < left || code < 0 || code > Font2dMaxCode) continue;
        Glyph2d* glyph = Font2dAddGlyph(font, code);
        if (!glyph) {
            ImageDestroy(image);
            return false;
        }
        SetRectangle(glyph, static_cast<f32>(left), static_cast<f32>(top), static_cast<f32>(right),
                     static_cast<f32>(bottom), image, 0);
        glyph->advance = static_cast<f32>(right - left) / static_cast<f32>(bottom - top);
        height = bottom - top;
    }
    font->kind = Font2dKindBitmap;
    font->intergap = 0.0f;
    font->height = static_cast<f32>(height);
    font->baseline = height ? static_cast<f32>(baselinePixels) / static_cast<f32>(height) : 0.0f;
    return AddPage(font, image, 0, 0);
}

bool Font2dReadMetrics2(Font2d* font, Font2dMetLines* lines) {
    font->kind = Font2dKindBitmap;
    font->intergap = 0.0f;
    i32 page = 0;
    for (; page < Font2dMaxPages && lines->Next(); ++page) {
        const PageNames names = ReadNames(lines->line);
        if (names.count < 1) break;
        i32 baselinePixels = 0;
        if (!lines->Next() || std::sscanf(lines->line, "%d", &baselinePixels) != 1) return false;
        Image* image = ImageRead(names.image);
        image = image ? AsTrueColour(image) : nullptr;
        if (!image) return false;
        const u32 firstGlyph = font->glyphCount;
        i32 h = 0;
        if (!ReadCells(font, image, page, lines, &h)) {
            ImageDestroy(image);
            return false;
        }
        if (names.count == 2) ApplyMask(image, names.mask);
        if (!AddPage(font, image, page, firstGlyph)) return false;
        font->height = static_cast<f32>(h - 2);
        font->baseline = static_cast<f32>(baselinePixels) / static_cast<f32>(h - 2);
    }
    return page > 0;
}
