/*
 * Creates images, manages their pixel memory and applies colour work such as masks, gamma and
 * copies between depths. Pixels and palette share one block made by AllocatePixelBlock, and
 * AdoptPixels hands it to an image only once it is complete, so a failed allocation leaves the old
 * picture in place. Images come from a free list in the module globals, which also hold the gamma
 * tables, the search path buffers and the format list. ImageModuleOpen has to succeed before
 * images can be created or gamma set.
 */
#include "renderlib/src/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"

namespace {

constexpr i32 ImagesPerBlock = 128;
constexpr i32 FormatsPerBlock = 8;
constexpr i32 InitialPathSize = 256;

PluginRegistry imageRegistry = PluginRegistryMake(static_cast<i32>(sizeof(Image)));
FreeList imageFreeListDescriptor;
FreeList formatFreeListDescriptor;

i32 imageModuleOffset = -1;
i32 imageModuleOpenCount = 0;

void* Alloc(std::size_t bytes) { return engineInstance->memoryFuncs.alloc(bytes); }
void Free(void* memory) { engineInstance->memoryFuncs.free(memory); }

// Zero also serves as the answer "this depth has no palette" in the tests below.
i32 PaletteEntries(i32 depth) {
    if (depth == 4) return 16;
    if (depth == 8) return 256;
    return 0;
}

// Whole bytes a pixel, then the row rounded up to a multiple of 4. At depth 4 and width 5, (4 + 7)
// / 8 is 1 byte a pixel, and 5 + 3 with the low two bits cleared gives 8. The 64-bit arithmetic
// keeps a large width from overflowing before the size check.
i64 RowBytes(i32 depth, i32 width) { return (static_cast<i64>(depth + 7) / 8 * width + 3) & ~i64{3}; }

// One block of stride x height pixel bytes followed by the palette, or null
// with the error recorded.
u8* AllocatePixelBlock(i32 width, i32 height, i32 depth, i32* stride, u8** palette) {
    if (depth < 1 || depth > 32) {
        ErrorReport(CoreModuleId, ErrImageDepth);
        return nullptr;
    }
    if (width < 0 || height < 0) {
        ErrorReport(CoreModuleId, ErrImageSizes);
        return nullptr;
    }
    const i64 rowBytes = RowBytes(depth, width);
    const i64 paletteBytes = i64{PaletteEntries(depth)} * 4;
    // Divides instead of multiplying, so the test itself cannot overflow; max keeps a height of 0
    // from dividing by zero. A 32-bit image 16384 wide has rows of 65536 bytes, so 4096 rows pass
    // and 4097 do not. The limit also makes the later cast of the stride to i32 fit.
    if (rowBytes > (ImageMaxPixelBytes - paletteBytes) / std::max(height, 1)) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, rowBytes, height);
        return nullptr;
    }
    const i64 pixelBytes = rowBytes * height;
    const i64 bytes = pixelBytes + paletteBytes;
    // A block is never empty, so an empty image still owns a pointer.
    auto* block = static_cast<u8*>(Alloc(static_cast<std::size_t>(std::max<i64>(bytes, 1))));
    if (!block) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, bytes);
        return nullptr;
    }
    *stride = static_cast<i32>(rowBytes);
    *palette = PaletteEntries(depth) ? block + pixelBytes : nullptr;
    return block;
}

// The palette needs no free of its own because it lies in the pixel block. Memory the image does
// not own is only let go of, and the sizes, depth and stride stay.
void ReleasePixels(Image* image) {
    if (image->flags & ImageFlagOwnsPixels) Free(image->pixels);
    image->pixels = nullptr;
    image->palette = nullptr;
    image->flags &= ~ImageFlagOwnsPixels;
}

// The image's pixels become a block from AllocatePixelBlock, which it owns.
void AdoptPixels(Image* image, u8* pixels, i32 stride, u8* palette) {
    // Frees the old block, so callers must have finished reading the old pixels and palette by
    // now.
    ReleasePixels(image);
    image->stride = stride;
    image->pixels = pixels;
    image->palette = palette;
    image->flags |= ImageFlagOwnsPixels;
}

// For depths 4 and 8 with a palette only. The mask keeps the index inside the palette: at depth 4
// a byte of 0x1F gives entry 15, at byte offset 60.
const u8* PaletteColour(const Image* image, const u8* pixel) {
    return image->palette + static_cast<std::size_t>(*pixel & (PaletteEntries(image->depth) - 1)) * 4;
}

// Expands a 4- or 8-bit image into a new 32-bit block that the image then owns.
Image* ConvertTo32(Image* image) {
    i32 stride = 0;
    u8* palette = nullptr;
    // Depth 32 has no palette, so the new palette pointer comes back null and AdoptPixels clears
    // the image's.
    u8* pixels = AllocatePixelBlock(image->width, image->height, 32, &stride, &palette);
    if (!pixels) return nullptr;
    for (i32 y = 0; y < image->height; ++y) {
        const u8* in = image->pixels + static_cast<std::size_t>(y) * image->stride;
        u8* out = pixels + static_cast<std::size_t>(y) * stride;
        for (i32 x = 0; x < image->width; ++x) std::memcpy(out + x * 4, PaletteColour(image, in + x), 4);
    }
    AdoptPixels(image, pixels, stride, palette);
    // Changed only after the loop, since PaletteColour takes its index mask from the image's
    // depth.
    image->depth = 32;
    return image;
}

bool SameSize(const Image* a, const Image* b) { return a->width == b->width && a->height == b->height; }

// Scales to 0..255, where adding 0.5 before the cast rounds to nearest: base 0.5 with exponent 1
// gives 127.5 + 0.5, so 128.
u8 TableEntry(f32 base, f32 exponent) {
    const f32 value = 255.0f * std::pow(base, exponent) + 0.5f;
    // Also keeps NaN and infinity from a degenerate gamma out of the cast.
    if (!(value >= 0.0f)) return 0;
    // Infinity ends here as 255, before the cast.
    return value >= 255.0f ? u8{255} : static_cast<u8>(static_cast<i32>(value));
}

// The size must be at least 1, for the terminator.
char* AllocateEmptyString(i32 size) {
    auto* text = static_cast<char*>(Alloc(static_cast<std::size_t>(size)));
    if (!text) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, size);
        return nullptr;
    }
    text[0] = '\0';
    return text;
}

}  // namespace

// Makes the header only: pixels and palette are null until ImageAllocatePixels or the caller sets
// them. Sizes and depth are stored unchecked; AllocatePixelBlock judges them later.
Image* ImageCreate(i32 width, i32 height, i32 depth) {
    if (imageModuleOpenCount == 0) return nullptr;
    auto* image = static_cast<Image*>(engineInstance->freeListAlloc(ImageModuleGlobals()->imageFreeList));
    if (!image) return nullptr;
    // Uses the registry's size rather than sizeof(Image), so plug-in data starts as zeros before
    // the constructors run.
    std::memset(image, 0, static_cast<std::size_t>(imageRegistry.sizeOfStruct));
    image->width = width;
    image->height = height;
    image->depth = depth;
    if (!PluginRegistryInitObject(&imageRegistry, image)) {
        engineInstance->freeListFree(ImageModuleGlobals()->imageFreeList, image);
        return nullptr;
    }
    return image;
}

i32 ImageDestroy(Image* image) {
    ReleasePixels(image);
    PluginRegistryDeInitObject(&imageRegistry, image);
    engineInstance->freeListFree(ImageModuleGlobals()->imageFreeList, image);
    return 1;
}

bool ImageFileSizeAllowed(i64 width, i64 height, i64 bitsPerPixel) {
    if (width <= 0 || height <= 0 || bitsPerPixel <= 0) return true;  // the reader's own checks refuse these
    // Dividing the limit avoids the overflow that width x height x bits could cause with values
    // from a file. At 32 bits a pixel and a height of 4096, the largest width that passes is 4096.
    return width <= ImageFileMaxBytes * 8 / bitsPerPixel / height;
}

Image* ImageAllocatePixels(Image* image) {
    i32 stride = 0;
    u8* palette = nullptr;
    // A block the image already owns is replaced and freed, without copying its contents.
    u8* pixels = AllocatePixelBlock(image->width, image->height, image->depth, &stride, &palette);
    if (!pixels) return nullptr;
    AdoptPixels(image, pixels, stride, palette);
    return image;
}

// Width, height and depth survive, so ImageAllocatePixels can be called again on the same image.
Image* ImageFreePixels(Image* image) {
    ReleasePixels(image);
    return image;
}

Image* ImageResize(Image* image, i32 width, i32 height) {
    // Pixels the image does not own are neither copied nor reallocated: just the sizes change, and
    // the stride stays as the caller set it. This also covers an image that has no pixels yet.
    if (!(image->flags & ImageFlagOwnsPixels)) {
        image->width = width;
        image->height = height;
        return image;
    }
    i32 stride = 0;
    u8* palette = nullptr;
    u8* pixels = AllocatePixelBlock(width, height, image->depth, &stride, &palette);
    if (!pixels) return nullptr;
    // Only the part common to both sizes is copied, from the top left corner. Going from 100 x 50
    // to 60 x 80 copies 60 pixels in each of 50 rows; the rows added below are not written here.
    const std::size_t rowBytes =
        static_cast<std::size_t>(std::min(width, image->width)) * static_cast<std::size_t>((image->depth + 7) / 8);
    for (i32 y = 0; y < std::min(height, image->height); ++y)
        std::memcpy(pixels + static_cast<std::size_t>(y) * stride,
                    image->pixels + static_cast<std::size_t>(y) * image->stride, rowBytes);
    if (palette) std::memcpy(palette, image->palette, static_cast<std::size_t>(PaletteEntries(image->depth)) * 4);
    AdoptPixels(image, pixels, stride, palette);
    // Set last, because the copy above still needs the old width and height.
    image->width = width;
    image->height = height;
    return image;
}

Image* ImageMakeMask(Image* image) {
    auto mask = [](u8* colour) { colour[3] = std::max({colour[0], colour[1], colour[2]}); };
    // With a palette it is enough to change the entries: the pixels are indices and pick up the
    // new alpha through them. Depths other than 4, 8 and 32 come back unchanged.
    if (image->depth == 4 || image->depth == 8) {
        if (!image->palette) return image;
        for (i32 i = 0; i < PaletteEntries(image->depth); ++i) mask(image->palette + i * 4);
    } else if (image->depth == 32 && image->pixels) {
        for (i32 y = 0; y < image->height; ++y)
            for (i32 x = 0; x < image->width; ++x) mask(image->pixels + static_cast<std::size_t>(y) * image->stride + x * 4);
    }
    return image;
}

Image* ImageApplyMask(Image* image, const Image* mask) {
    // Sizes, depths and pointers are all checked before the conversion to 32 bits, so a refused
    // mask leaves the image as it was.
    if (!SameSize(image, mask)) {
        ErrorReport(CoreModuleId, ErrImageSizes);
        return nullptr;
    }
    const bool palettised = image->depth == 4 || image->depth == 8;
    const bool maskPalettised = mask->depth == 4 || mask->depth == 8;
    if ((!palettised && image->depth != 32) || (!maskPalettised && mask->depth != 32)) {
        ErrorReport(CoreModuleId, ErrImageDepth);
        return nullptr;
    }
    if (!image->pixels || !mask->pixels || (palettised && !image->palette) || (maskPalettised && !mask->palette)) {
        ErrorReport(CoreModuleId, ErrNullArgument);
        return nullptr;
    }
    if (palettised && !ConvertTo32(image)) return nullptr;
    for (i32 y = 0; y < image->height; ++y) {
        // Pixels and stride are read after ConvertTo32, which replaces both.
        u8* out = image->pixels + static_cast<std::size_t>(y) * image->stride;
        const u8* in = mask->pixels + static_cast<std::size_t>(y) * mask->stride;
        for (i32 x = 0; x < image->width; ++x)
            out[x * 4 + 3] = maskPalettised ? PaletteColour(mask, in + x)[3] : in[x * 4 + 3];
    }
    return image;
}

// Copies into memory the destination already has; nothing is allocated, and the arguments are
// checked before the first byte is written.
i32 ImageCopy(Image* destination, const Image* source) {
    if (!SameSize(destination, source)) {
        ErrorReport(CoreModuleId, ErrImageSizes);
        return 0;
    }
    const i32 from = source->depth;
    const i32 to = destination->depth;
    // Expansion writes colours instead of indices, so the destination needs no palette. The
    // remaining accepted pairs can be copied byte for byte, because 4-bit and 8-bit pixels both
    // take one byte.
    const bool expand = (from == 4 || from == 8) && to == 32;
    if (!(from == to || (from == 4 && to == 8) || expand)) {
        ErrorReport(CoreModuleId, ErrImageDepth);
        return 0;
    }
    const bool palettes = PaletteEntries(from) > 0;
    if (!destination->pixels || !source->pixels || (palettes && !source->palette) ||
        (PaletteEntries(to) > 0 && !destination->palette)) {
        ErrorReport(CoreModuleId, ErrNullArgument);
        return 0;
    }
    // Pixel bytes without the row padding, since the two strides may differ.
    const std::size_t rowBytes = static_cast<std::size_t>(source->width) * static_cast<std::size_t>((from + 7) / 8);
    for (i32 y = 0; y < source->height; ++y) {
        u8* out = destination->pixels + static_cast<std::size_t>(y) * destination->stride;
        const u8* in = source->pixels + static_cast<std::size_t>(y) * source->stride;
        if (expand) {
            for (i32 x = 0; x < source->width; ++x) std::memcpy(out + x * 4, PaletteColour(source, in + x), 4);
        } else {
            std::memcpy(out, in, rowBytes);
        }
    }
    // The indices keep their colours: a 16-entry palette goes to the front of
    // a 256-entry one.
    if (palettes && !expand)
        std::memcpy(destination->palette, source->palette, static_cast<std::size_t>(PaletteEntries(from)) * 4);
    // Only the gamma mark follows the pixels; whether the destination owns its block does not
    // change.
    destination->flags = (destination->flags & ~ImageFlagGammaCorrected) | (source->flags & ImageFlagGammaCorrected);
    return 1;
}

Image* ImageGammaCorrect(Image* image) {
    const ImageGlobals* globals = ImageModuleGlobals();
    if (!globals) return nullptr;
    const u8* table = globals->gammaTable;
    auto correct = [table](u8* colour) {
        // Three channels only: alpha is coverage, not a colour, and stays as it is.
        for (i32 c = 0; c < 3; ++c) colour[c] = table[colour[c]];
    };
    if (image->depth == 4 || image->depth == 8) {
        if (!image->palette) {
            ErrorReport(CoreModuleId, ErrNullArgument);
            return nullptr;
        }
        // Correcting each entry once covers every pixel that uses it. The gamma flag is set
        // afterwards but not tested first, so a second call applies the table again.
        for (i32 i = 0; i < PaletteEntries(image->depth); ++i) correct(image->palette + i * 4);
    } else if (image->depth == 32) {
        if (!image->pixels) {
            ErrorReport(CoreModuleId, ErrNullArgument);
            return nullptr;
        }
        for (i32 y = 0; y < image->height; ++y)
            for (i32 x = 0; x < image->width; ++x)
                correct(image->pixels + static_cast<std::size_t>(y) * image->stride + x * 4);
    } else {
        ErrorReport(CoreModuleId, ErrNotGammaImage);
        return nullptr;
    }
    image->flags |= ImageFlagGammaCorrected;
    return image;
}

// Fills both tables, gammaTable with the exponent 1 / gammaValue and invGammaTable with
// gammaValue. With a gamma of 2, entry 64 has base 0.251, whose square root is 0.501, so
// gammaTable[64] is 128. Images corrected earlier are not touched.
i32 ImageSetGamma(f32 gammaValue) {
    if (imageModuleOpenCount == 0) return 0;
    ImageGlobals* globals = ImageModuleGlobals();
    // Entry 0 is set by hand and the loop starts at 1, so pow is not asked for a power of zero.
    globals->gammaTable[0] = 0;
    globals->invGammaTable[0] = 0;
    for (i32 i = 1; i < 256; ++i) {
        const f32 base = static_cast<f32>(i) * 0.003921569f;
        globals->gammaTable[i] = TableEntry(base, 1.0f / gammaValue);
        globals->invGammaTable[i] = TableEntry(base, gammaValue);
    }
    globals->gammaValue = gammaValue;
    return 1;
}

i32 ImageRegisterPlugin(i32 size, i32 pluginID, PluginObjectConstructor constructCB,
                        PluginObjectDestructor destructCB, PluginObjectCopy copyCB) {
    return PluginRegistryAddPlugin(&imageRegistry, size, pluginID, constructCB, destructCB, copyCB);
}

ImageGlobals* ImageModuleGlobals() {
    return imageModuleOpenCount > 0 ? EngineModuleGlobals<ImageGlobals>(imageModuleOffset) : nullptr;
}

void* ImageModuleOpen(void* instance, i32 offset, i32 /*size*/) {
    imageModuleOffset = offset;
    ImageGlobals* globals = EngineModuleGlobals<ImageGlobals>(offset);
    *globals = ImageGlobals{};
    globals->imageFreeList = FreeListCreateAndPreallocate(imageRegistry.sizeOfStruct, ImagesPerBlock,
                                                          static_cast<i32>(alignof(Image)), 1,
                                                          &imageFreeListDescriptor);
    globals->formatFreeList = FreeListCreateAndPreallocate(static_cast<i32>(sizeof(ImageFormat)), FormatsPerBlock,
                                                           static_cast<i32>(alignof(ImageFormat)), 1,
                                                           &formatFreeListDescriptor);
    globals->path = AllocateEmptyString(InitialPathSize);
    globals->scratchPath = AllocateEmptyString(InitialPathSize);
    if (!globals->imageFreeList || !globals->formatFreeList || !globals->path || !globals->scratchPath) {
        // ImageModuleClose lowers the count, so it is raised first to come out level. Close can
        // tell which free lists were made because the globals were cleared before the allocations.
        ++imageModuleOpenCount;
        ImageModuleClose(instance, offset, 0);
        return nullptr;
    }
    globals->pathSize = InitialPathSize;
    globals->scratchPathSize = InitialPathSize;
    ++imageModuleOpenCount;
    // Has to follow the increment, as ImageSetGamma does nothing while the count is 0. A gamma of
    // 1 makes both tables map each value to itself.
    ImageSetGamma(1.0f);
    return instance;
}

// Works from the offset it is given rather than ImageModuleGlobals, so it also serves a failed
// open. The format nodes came from formatFreeList and are not freed one by one.
void* ImageModuleClose(void* instance, i32 offset, i32 /*size*/) {
    ImageGlobals* globals = EngineModuleGlobals<ImageGlobals>(offset);
    Free(globals->path);
    Free(globals->scratchPath);
    if (globals->formatFreeList) FreeListDestroy(globals->formatFreeList);
    if (globals->imageFreeList) FreeListDestroy(globals->imageFreeList);
    *globals = ImageGlobals{};
    --imageModuleOpenCount;
    return instance;
}
