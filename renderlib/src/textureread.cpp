/*
 * Builds textures from image files, the default way for TextureRead to get one that is not loaded,
 * and fills mip levels by resampling. Read forms the file names, loads the level 0 image with its
 * mask, creates a raster to suit, gathers the other levels where they come from files, and has
 * WriteLevels convert and store them. The settings and the naming callback come from the texture
 * module's globals, so the module must be open. TextureQuantiseImages gives a set of images one
 * common palette.
 */
#include "renderlib/src/textureread.h"

#include <cstring>

#include "renderlib/src/image.h"
#include "renderlib/src/imageformat.h"
#include "renderlib/src/imageraster.h"
#include "renderlib/src/palquant.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/resample.h"
#include "renderlib/src/texture.h"

namespace {

constexpr std::size_t NameLimit = 255;
// A cut name, a level suffix, an image file extension and the terminator.
constexpr std::size_t NameCapacity = NameLimit + 2 + ImageExtensionSize + 1;
// Levels of the largest texture the lock can describe.
constexpr i32 MaxLevels = 32;
constexpr i32 PaletteBits = RasterFormatPal8 | RasterFormatPal4;

struct NameBuffers {
    char name[NameCapacity];
    char mask[NameCapacity];
};

// Null gives an empty string. The cut to 255 characters leaves room in the buffer for the level
// suffix and file extension added later.
void CutName(char* buffer, const char* name) {
    const std::size_t length = name ? std::strlen(name) : 0;
    if (length > NameLimit) ErrorReport(CoreModuleId, ErrStringTooLong);
    const std::size_t kept = length < NameLimit ? length : NameLimit;
    if (kept) std::memcpy(buffer, name, kept);
    buffer[kept] = '\0';
}

// The level's file names.
void LevelNames(NameBuffers* buffers, const char* name, const char* mask, u8 level, i32 format) {
    // Copied afresh for each level, so the callback's suffix lands on the plain name and not after
    // an earlier suffix.
    CutName(buffers->name, name);
    CutName(buffers->mask, mask);
    TextureModuleGlobals()->mipmapNameCB(buffers->name, buffers->mask, level, format);
}

void AppendFileType(char* name) {
    // An empty name stands for no mask and must not turn into a bare extension.
    if (!name[0]) return;
    if (const char* extension = ImageFindFileType(name)) std::strncat(name, extension, ImageExtensionSize - 1);
}

bool SamePalettes(Image* const* images, i32 count) {
    if (!images[0]->palette || images[0]->depth == 32) return false;
    const std::size_t bytes = (images[0]->depth == 4 ? 16 : 256) * 4;
    for (i32 i = 1; i < count; ++i) {
        if (images[i]->depth != images[0]->depth || !images[i]->palette ||
            std::memcmp(images[i]->palette, images[0]->palette, bytes) != 0)
            return false;
    }
    return true;
}

// The raster keeps bits 8 to 15 of the format word, so shifting left by 8 lines them up with the
// RasterFormat constants.
bool IsPalettised(const Raster* raster) { return ((i32{raster->format} << 8) & PaletteBits) != 0; }

// 4 for a 16-entry palette, 8 for 256.
i32 PaletteDepth(i32 format) { return (format & RasterFormatPal4) ? 4 : 8; }

// The flag keeps an image that is already corrected from being corrected twice.
bool GammaCorrect(Image* image) {
    return (image->flags & ImageFlagGammaCorrected) || ImageGammaCorrect(image) != nullptr;
}

// The image (a file name with an extension found along the path), resized to
// the wanted size; a wanted size of 0 takes the size, depth and format word
// a raster of the format's type would have.
Image* ReadImage(char* name, char* mask, i32* width, i32* height, i32* depth, i32* format) {
    AppendFileType(name);
    AppendFileType(mask);
    Image* image = ImageReadMasked(name, mask);
    if (!image) return nullptr;
    if (*width == 0 || *height == 0) {
        if (!ImageFindRasterFormat(image, *format, width, height, depth, format)) {
            ImageDestroy(image);
            ErrorReport(CoreModuleId, ErrImageDepth);
            return nullptr;
        }
    }
    if (image->width == *width && image->height == *height) return image;
    // ImageResample gives 32 bits whatever it receives, so a palettised image is quantised back:
    // an 8-bit image of 100 by 60 wanted at 64 by 64 becomes a 32-bit one and then gets a new
    // 256-colour palette.
    const i32 originalDepth = image->depth;
    Image* resized = ImageResample(image, *width, *height);
    ImageDestroy(image);
    if (resized && originalDepth != 32 && !TextureQuantiseImages(&resized, 1, originalDepth)) {
        ImageDestroy(resized);
        resized = nullptr;
    }
    return resized;
}

void DestroyImages(Image** images, i32 count) {
    for (i32 i = 0; i < count; ++i)
        if (images[i]) ImageDestroy(images[i]);
}

// Quantised to the raster's palette, or gamma-corrected, then written into
// the levels from first on.
bool WriteLevels(Raster* raster, Image** images, i32 first, i32 count) {
    // All levels go through one call, since they share the raster's palette. Gamma correction of
    // every level also comes before the first lock, so a failure there leaves the raster
    // unwritten.
    if (IsPalettised(raster) &&
        !TextureQuantiseImages(images + first, count - first, PaletteDepth(i32{raster->format} << 8)))
        return false;
    for (i32 level = first; level < count; ++level)
        if (!GammaCorrect(images[level])) return false;
    for (i32 level = first; level < count; ++level) {
        if (!RasterLock(raster, static_cast<u8>(level), RasterLockWrite)) return false;
        const bool written = RasterSetFromImage(raster, images[level]) != nullptr;
        RasterUnlock(raster);
        if (!written) return false;
    }
    return true;
}

// The size of a level, from its lock.
bool LevelSize(Raster* raster, i32 level, i32* width, i32* height) {
    // While a level is locked, the raster's width and height are that level's, so they are read
    // before the unlock.
    if (!RasterLock(raster, static_cast<u8>(level), RasterLockRead)) return false;
    *width = raster->width;
    *height = raster->height;
    RasterUnlock(raster);
    return true;
}

// Takes over the raster: if no texture can be created it is destroyed here, and the caller must
// not use it again.
Texture* MakeTexture(Raster* raster, const char* name, const char* mask) {
    Texture* texture = TextureCreate(raster);
    if (!texture) {
        RasterDestroy(raster);
        return nullptr;
    }
    TextureSetName(texture, name);
    TextureSetMaskName(texture, mask ? mask : "");
    return texture;
}

Texture* Read(const char* name, const char* mask, i32 flags) {
    NameBuffers buffers;
    LevelNames(&buffers, name, mask, 0, flags);
    i32 width = 0;
    i32 height = 0;
    i32 depth = 0;
    i32 format = flags;
    Image* images[MaxLevels] = {};
    // The zero sizes make ReadImage choose size, depth and format from the image, ready for
    // RasterCreate.
    images[0] = ReadImage(buffers.name, buffers.mask, &width, &height, &depth, &format);
    if (!images[0]) return nullptr;
    Raster* raster = RasterCreate(width, height, depth, format);
    if (!raster) {
        ImageDestroy(images[0]);
        return nullptr;
    }
    // The branches below go by the raster's own format, not by the flags asked for.
    const i32 created = i32{raster->format} << 8;
    bool done;
    if (!(created & RasterFormatMipmap)) {
        done = WriteLevels(raster, images, 0, 1);
    } else if (created & RasterFormatAutoMipmap) {
        // Writing level 0 builds the others.
        done = RasterSetFromImage(raster, images[0]) != nullptr;
    } else {
        const i32 levels = RasterGetNumLevels(raster);
        done = levels >= 1 && levels <= MaxLevels;
        // Each level needs its own file: a raster of 7 levels has six more read here, each resized
        // to its level if need be. One missing file fails the whole texture.
        for (i32 level = 1; done && level < levels; ++level) {
            LevelNames(&buffers, name, mask, static_cast<u8>(level), created);
            i32 levelWidth = 0;
            i32 levelHeight = 0;
            i32 levelDepth = 0;
            i32 levelFormat = created;
            done = LevelSize(raster, level, &levelWidth, &levelHeight);
            if (done) images[level] = ReadImage(buffers.name, buffers.mask, &levelWidth, &levelHeight, &levelDepth,
                                                &levelFormat);
            done = done && images[level];
        }
        done = done && WriteLevels(raster, images, 0, levels);
    }
    DestroyImages(images, MaxLevels);
    if (!done) {
        RasterDestroy(raster);
        return nullptr;
    }
    return MakeTexture(raster, name, mask);
}

}  // namespace

// The automatic setting counts only while mipmapping is on.
Texture* TextureDefaultRead(const char* name, const char* maskName) {
    const TextureGlobals* globals = TextureModuleGlobals();
    if (!globals->mipmapping) return Read(name, maskName, RasterTypeTexture);
    return Read(name, maskName,
                RasterTypeTexture | RasterFormatMipmap | (globals->autoMipmapping ? RasterFormatAutoMipmap : 0));
}

// Level 3 turns "brick" into "brickm3" and level 11 into "brickmb"; level 0 and levels above 15
// leave the names alone. The buffers need room for two more characters.
i32 TextureDefaultMipmapName(char* name, char* maskName, u8 level, i32 /*format*/) {
    if (level < 1 || level > 15) return 1;
    const char suffix[3] = {'m', "0123456789abcdef"[level], '\0'};
    std::strcat(name, suffix);
    if (maskName[0]) std::strcat(maskName, suffix);
    return 1;
}

// Each level is resampled from the one full-size 32-bit source, not from the level before it, so
// rounding does not build up. Without an image the source is the raster itself, and its level 0 is
// left as it is.
Raster* TextureDefaultMipmapGeneration(Raster* raster, Image* image) {
    Image* source = image;
    Image* made = nullptr;
    if (!image || image->depth != 32) {
        const i32 width = image ? image->width : raster->width;
        const i32 height = image ? image->height : raster->height;
        made = ImageCreate(width, height, 32);
        bool filled = made && ImageAllocatePixels(made);
        filled = filled && (image ? ImageCopy(made, image) != 0 : ImageSetFromRaster(made, raster) != nullptr);
        if (!filled) {
            if (made) ImageDestroy(made);
            return nullptr;
        }
        source = made;
    }
    const u8 savedFormat = raster->format;
    // Cleared while the levels are written, since writing level 0 of an automatic raster builds
    // the others and would start this work again. The saved format goes back on success and
    // failure alike.
    raster->format = static_cast<u8>(raster->format & ~(RasterFormatAutoMipmap >> 8));
    const i32 levels = RasterGetNumLevels(raster);
    const i32 first = image ? 0 : 1;
    Image* images[MaxLevels] = {};
    bool done = levels >= 1 && levels <= MaxLevels;
    for (i32 level = first; done && level < levels; ++level) {
        i32 width = 0;
        i32 height = 0;
        done = LevelSize(raster, level, &width, &height);
        if (done) images[level] = ImageResample(source, width, height);
        done = done && images[level];
    }
    // With no image and a raster of a single level there is nothing to write, which counts as
    // success.
    if (done && first < levels) done = WriteLevels(raster, images, first, levels);
    DestroyImages(images, MaxLevels);
    if (made) ImageDestroy(made);
    raster->format = savedFormat;
    return done ? raster : nullptr;
}

// Replaces the array's entries in place with images of the wanted depth, destroying the old ones.
// After a failure part-way some entries are new and others old, all still the caller's to destroy.
i32 TextureQuantiseImages(Image** images, i32 count, i32 depth) {
    if (count < 1 || SamePalettes(images, count)) return 1;
    PalQuant quantiser;
    if (!PalQuantCreate(&quantiser)) return 0;
    bool done = true;
    for (i32 i = 0; done && i < count; ++i) done = PalQuantAddImage(&quantiser, images[i], 1.0f) != 0;
    u8 palette[PalQuantMaxColours * 4] = {};
    // Depth 4 makes 16 colours, a palette of 64 bytes in the copy below; depth 8 makes 256 colours
    // and 1024 bytes.
    if (done) PalQuantMakePalette(palette, 1 << depth, &quantiser);
    for (i32 i = 0; done && i < count; ++i) {
        Image* mapped = ImageCreate(images[i]->width, images[i]->height, depth);
        done = mapped && ImageAllocatePixels(mapped);
        if (!done) {
            if (mapped) ImageDestroy(mapped);
            break;
        }
        PalQuantMapImage(mapped->pixels, mapped->stride, depth, 0, &quantiser, images[i]);
        std::memcpy(mapped->palette, palette, static_cast<std::size_t>(4 << depth));
        // Carries the mark over, so GammaCorrect does not correct these colours again.
        mapped->flags |= images[i]->flags & ImageFlagGammaCorrected;
        ImageDestroy(images[i]);
        images[i] = mapped;
    }
    PalQuantDestroy(&quantiser);
    return done ? 1 : 0;
}
