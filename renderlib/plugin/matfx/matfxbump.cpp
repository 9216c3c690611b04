// The bump slot's bumped texture: the base texture with the bump texture's
// brightness as its alpha, shared through the current texture dictionary
// under a name woven from the two names.
#include <cstring>

#include "renderlib/driver/d3d8/d3d8texdic.h"
#include "renderlib/plugin/matfx/matfxplugin.h"
#include "renderlib/src/image.h"
#include "renderlib/src/imageraster.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/resample.h"
#include "renderlib/src/texture.h"
#include "renderlib/world/material.h"

namespace {

// Longest woven name without its terminator; the buffer passed to WeaveNames must be one byte
// larger.
constexpr std::size_t WovenNameLength = 30;

// Gives back the slot's reference and nulls the field, so releasing an empty field does nothing.
void Release(Texture*& texture) {
    if (texture) TextureDestroy(texture);
    texture = nullptr;
}

// One character of the first name, then one of the second, each advancing
// only while it has characters.
void WeaveNames(const char* first, const char* second, char* woven) {
    // "ab" and "xyz" weave to "axbyz": once one name runs out, the other goes on alone until it
    // ends or the limit is reached.
    std::size_t n = 0;
    while (n < WovenNameLength && (*first || *second)) {
        if (*first) woven[n++] = *first++;
        if (n < WovenNameLength && *second) woven[n++] = *second++;
    }
    woven[n] = '\0';
}

// A 32-bit image of the raster's pixels; null when out of memory.
Image* ImageOfRaster(Raster* raster) {
    Image* image = ImageCreate(raster->width, raster->height, 32);
    if (!image) return nullptr;
    if (!ImageAllocatePixels(image) || !ImageSetFromRaster(image, raster)) {
        ImageDestroy(image);
        return nullptr;
    }
    return image;
}

Image* WhiteImage(i32 width, i32 height) {
    Image* image = ImageCreate(width, height, 32);
    if (!image) return nullptr;
    if (!ImageAllocatePixels(image)) {
        ImageDestroy(image);
        return nullptr;
    }
    // Filled row by row because the stride may be larger than four bytes per pixel. With opaque
    // white as the base, only the bump mask shapes the result.
    for (i32 y = 0; y < height; ++y) std::memset(image->pixels + y * image->stride, 0xFF, 4 * std::size_t(width));
    return image;
}

// The base image masked by the bump image, as a texture.
Texture* TextureFromImage(Image* image, const Texture* base, const Texture* bump, const char* name) {
    i32 width = 0, height = 0, depth = 0, format = 0;
    // Size, depth and format of the raster come from this query, so its width may differ from the
    // image's.
    if (!ImageFindRasterFormat(image, RasterTypeTexture, &width, &height, &depth, &format)) return nullptr;
    const Raster* source = (base ? base : bump)->raster;
    // The raster keeps its format flags shifted down by eight bits, so they are shifted back up
    // before the test. A mipmapped source gives a mipmapped result.
    if ((i32{source->format} << 8) & RasterFormatMipmap) format |= RasterFormatMipmap | RasterFormatAutoMipmap;
    Raster* raster = RasterCreate(width, height, depth, format);
    if (!raster) return nullptr;
    if (!RasterSetFromImage(raster, image)) {
        RasterDestroy(raster);
        return nullptr;
    }
    Texture* texture = TextureCreate(raster);
    if (!texture) {
        RasterDestroy(raster);
        return nullptr;
    }
    // The base's addressing carries over only when its U and V modes agree; otherwise those bits
    // stay zero. The filter bits are copied either way, and without a base the whole word is zero.
    u32 filterAddressing = 0;
    if (base) {
        const u32 u = (base->filterAddressing >> TextureAddressUShift) & TextureAddressMask;
        const u32 v = (base->filterAddressing >> TextureAddressVShift) & TextureAddressMask;
        if (u == v) filterAddressing = u << TextureAddressUShift | u << TextureAddressVShift;
        filterAddressing |= base->filterAddressing & TextureFilterMask;
    }
    texture->filterAddressing = filterAddressing;
    TextureSetName(texture, name);
    return texture;
}

// Compressed rasters are refused before any image is made. Both images are temporary and are
// destroyed here whether or not a texture results.
Texture* BuildBumpedTexture(const Texture* base, const Texture* bump, const char* name) {
    if (D3D8RasterIsCompressed(bump->raster) || (base && D3D8RasterIsCompressed(base->raster))) return nullptr;
    Image* bumpImage = ImageOfRaster(bump->raster);
    if (!bumpImage) return nullptr;
    Image* baseImage = base ? ImageOfRaster(base->raster) : WhiteImage(bumpImage->width, bumpImage->height);
    Texture* texture = nullptr;
    if (baseImage) {
        if (bumpImage->width != baseImage->width || bumpImage->height != baseImage->height) {
            // The mask must match the base in size: a 64 by 64 bump over a 256 by 256 base is
            // resampled to 256 by 256. A failed resample leaves bumpImage null, and the test below
            // then skips the masking.
            Image* resampled = ImageResample(bumpImage, baseImage->width, baseImage->height);
            ImageDestroy(bumpImage);
            bumpImage = resampled;
        }
        if (bumpImage && ImageMakeMask(bumpImage) && ImageApplyMask(baseImage, bumpImage))
            texture = TextureFromImage(baseImage, base, bump, name);
        ImageDestroy(baseImage);
    }
    if (bumpImage) ImageDestroy(bumpImage);
    return texture;
}

}  // namespace

Material* MatFXMaterialSetBumpTexture(Material* material, Texture* bumpTexture) {
    MatFXSlot* slot = MatFXFindSlot(material, MatFXSlotBump);
    if (!slot) return nullptr;
    MatFXBumpData& bump = slot->bump;
    Release(bump.bumpTexture);
    Release(bump.bumpedTexture);
    // Zero stands until a width is known, so the early returns below cannot leave the inverse of
    // an old texture's width behind.
    bump.invBumpWidth = 0.0f;
    const Texture* base = material->texture;
    if (!bumpTexture) {
        // With the bump cleared, the base's width is used instead: 128 gives 0.0078125.
        if (base && base->raster && base->raster->width > 0) bump.invBumpWidth = 1.0f / base->raster->width;
        return material;
    }
    ++bumpTexture->refCount;
    bump.bumpTexture = bumpTexture;
    // Without usable rasters the bump texture is still kept, but nothing is built: bumpedTexture
    // stays null, invBumpWidth stays zero, and the call succeeds.
    if (!bumpTexture->raster || bumpTexture->raster->width == 0 || (base && (!base->raster || base->raster->width == 0)))
        return material;

    char name[WovenNameLength + 1];
    // A material without a base texture weaves the bump name with itself, "ab" giving "aabb".
    WeaveNames(base ? base->name : bumpTexture->name, bumpTexture->name, name);
    TexDictionary* dictionary = TexDictionaryGetCurrent();
    // Materials with the same woven name share one texture: a hit takes another reference, a miss
    // builds the texture and adds it for later calls.
    Texture* bumped = dictionary ? TexDictionaryFindNamedTexture(dictionary, name) : nullptr;
    if (bumped) {
        ++bumped->refCount;
    } else {
        bumped = BuildBumpedTexture(base, bumpTexture, name);
        // The slot keeps the new bump texture and its reference even when null is returned here.
        if (!bumped) return nullptr;
        if (dictionary) TexDictionaryAddTexture(dictionary, bumped);
    }
    bump.bumpedTexture = bumped;
    bump.invBumpWidth = 1.0f / bumped->raster->width;
    return material;
}
