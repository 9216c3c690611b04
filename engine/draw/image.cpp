/*
 * Keeps pictures as ImageQuad records from a block pool and draws them as blended rectangles. A
 * record starts from a file, a plain colour or a ViewCamera, the last by way of the ImageFilter
 * functions, and file images can be shared by name through a cache. Image_Init must come first,
 * since making a record needs the pool and drawing reads the sizes and the scaling switch in
 * g_images. Both drawing calls end in DrawFrame, which does nothing outside a camera update.
 * Image_Destroy frees a single record, Image_Shutdown those still left in the pool.
 */
#include "engine/draw/image.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "engine/assets/rescache.h"
#include "engine/core/blockpool.h"
#include "engine/core/filesys.h"
#include "engine/draw/camera.h"
#include "engine/draw/imagefilter.h"
#include "renderlib/src/device.h"
#include "renderlib/src/image.h"
#include "renderlib/src/imageformat.h"
#include "renderlib/src/imageraster.h"
#include "renderlib/src/pipe/p2/immediate.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/resample.h"
#include "renderlib/src/texture.h"

namespace {

constexpr f32 kPerWidth = 0.0015625f;      // 1 / 640
constexpr f32 kPerHeight = 0.0020833334f;  // 1 / 480
constexpr u32 kLinearFilter = 2;

struct ImageModule {
    BlockPool* pool;
    ResourceCache* cache;
    // Non-zero: positions and sizes are in a 640 x 480 frame; zero: in pixels.
    u32 scaling;
    u32 screenWidth;
    u32 screenHeight;
};

ImageModule g_images = {};

bool EndsWithBmp(const char* name) {
    const std::size_t n = std::strlen(name);
    if (n < 4) return false;
    const char* end = name + n - 4;
    // The casts keep bytes from 128 up from reaching tolower as negative values.
    return end[0] == '.' && std::tolower(static_cast<unsigned char>(end[1])) == 'b' &&
           std::tolower(static_cast<unsigned char>(end[2])) == 'm' &&
           std::tolower(static_cast<unsigned char>(end[3])) == 'p';
}

// Size and depth come from the caller; of what the format search returns only the format is used.
// If the pixels cannot be copied, the new raster is destroyed here, so the caller gets a filled
// raster or null.
Raster* TextureRaster(Image* image, i32 width, i32 height, i32 depth) {
    i32 w, h, d, format;
    if (!ImageFindRasterFormat(image, RasterTypeTexture, &w, &h, &d, &format)) return nullptr;
    if (depth == 32) format = (format & ~RasterFormatPixelMask) | RasterFormat8888;
    Raster* raster = RasterCreate(width, height, depth, RasterTypeTexture | (format & ~RasterTypeMask));
    if (raster && !RasterSetFromImage(raster, image)) {
        RasterDestroy(raster);
        return nullptr;
    }
    return raster;
}

// The file's pixels in a texture raster; larger than the device takes, at
// half size through a 32-bit copy into a 16-bit raster.
Raster* MakeRaster(Image* image, bool bmp) {
    const i32 max = EngineGetMaxTextureSize();
    // A limit of 0 or less counts as no limit.
    if (max <= 0 || (image->width <= max && image->height <= max))
        return TextureRaster(image, image->width, image->height, bmp ? 32 : 0);
    // Both sides are halved even if only one is too large, and neither drops below 1: 2048 x 1
    // becomes 1024 x 1.
    const i32 w = image->width / 2 > 0 ? image->width / 2 : 1;
    const i32 h = image->height / 2 > 0 ? image->height / 2 : 1;
    Image* full = ImageCreate(image->width, image->height, 32);
    Image* half = nullptr;
    // Each step runs only if the one before worked; otherwise half stays null, and so does the
    // result.
    if (full && ImageAllocatePixels(full) && ImageCopy(full, image)) half = ImageResample(full, w, h);
    Raster* raster = half ? TextureRaster(half, w, h, 16) : nullptr;
    if (full) ImageDestroy(full);
    if (half) ImageDestroy(half);
    return raster;
}

// Sets only these fields. The pointers and flags stay as BlockPool_Alloc gives them, and
// FreeRecord counts on unused pointers being null.
ImageQuad* NewRecord(u32 width, u32 height) {
    if (!g_images.pool) return nullptr;
    auto* image = static_cast<ImageQuad*>(BlockPool_Alloc(g_images.pool));
    if (!image) return nullptr;
    image->width = width;
    image->height = height;
    image->colour = image->centreColour = 0xFFFFFFFFu;
    image->frameSize[0][0] = static_cast<f32>(width);
    image->frameSize[0][1] = static_cast<f32>(height);
    image->frameCount = 1;
    return image;
}

void SetBlend(u32 mode) {
    static constexpr i32 kSource[5] = {5, 1, 2, 1, 3};
    static constexpr i32 kDestination[5] = {6, 4, 2, 3, 2};
    // Image_SetBlendMode stores its value unchecked, so an unknown mode becomes alpha blending
    // here, before it indexes the tables.
    if (mode > IMAGE_BLEND_GLOW) mode = IMAGE_BLEND_ALPHA;
    RenderStateSet(RenderStateSrcBlend, kSource[mode]);
    RenderStateSet(RenderStateDestBlend, kDestination[mode]);
}

Im2DVertex Vertex(f32 x, f32 y, Colour colour, f32 u, f32 v) { return {x, y, Im2DGetFarScreenZ(), 1.0f, colour, u, v}; }

// Draws one frame as four triangles that meet in the middle, so that the centre can have a colour
// of its own that runs out into the corners' colour.
void DrawFrame(ImageQuad* image, u32 frame, f32 x, f32 y, f32 w, f32 h) {
    if (!Camera_IsUpdating()) return;
    f32 sx = 1.0f, sy = 1.0f;
    if (g_images.scaling) {
        // On a 1280 x 960 picture both factors are 2: x 100 with width 50 covers columns 200 to
        // 300.
        sx = static_cast<f32>(g_images.screenWidth) * kPerWidth;
        sy = static_cast<f32>(g_images.screenHeight) * kPerHeight;
    }
    const f32 x0 = sx * x, y0 = sy * y, x1 = x0 + sx * w, y1 = y0 + sy * h;
    const f32 cx = 0.5f * (x0 + x1), cy = 0.5f * (y0 + y1);
    // Without a raster the rectangle shows its vertex colours alone.
    Raster* raster = (image->flags & IMAGE_PLAIN) ? nullptr : image->rasters[frame];
    // Texture coordinates inset by half a texel.
    const f32 fw = image->frameSize[frame][0] > 0.0f ? image->frameSize[frame][0] : 1.0f;
    const f32 fh = image->frameSize[frame][1] > 0.0f ? image->frameSize[frame][1] : 1.0f;
    // For a frame 64 wide u runs from 0.0078125 to 0.9921875. A size of 0 or less counts as 1,
    // which avoids a division by zero and puts both ends at 0.5.
    const f32 u0 = 0.5f / fw, u1 = 1.0f - 0.5f / fw, v0 = 0.5f / fh, v1 = 1.0f - 0.5f / fh;
    const Im2DVertex centre = Vertex(cx, cy, image->centreColour, 0.5f, 0.5f);
    const Im2DVertex corner[4] = {Vertex(x0, y0, image->colour, u0, v0), Vertex(x1, y0, image->colour, u1, v0),
                                  Vertex(x1, y1, image->colour, u1, v1), Vertex(x0, y1, image->colour, u0, v1)};
    Im2DVertex fan[12];
    for (int i = 0; i < 4; ++i) {
        fan[3 * i] = centre;
        fan[3 * i + 1] = corner[i];
        // The remainder joins the fourth triangle back to the first corner.
        fan[3 * i + 2] = corner[(i + 1) % 4];
    }
    // These states are set for each frame and not put back, so later drawing must set the ones it
    // needs.
    RenderStateSet(RenderStateTextureRaster, reinterpret_cast<std::uintptr_t>(raster));
    RenderStateSet(RenderStateTextureFilter, 2);
    RenderStateSet(RenderStateCullMode, 1);
    RenderStateSet(RenderStateVertexAlphaEnable, 1);
    RenderStateSet(RenderStateFogEnable, 0);
    SetBlend(image->blendMode);
    RenderStateSet(RenderStateZTestEnable, 0);
    RenderStateSet(RenderStateZWriteEnable, 0);
    Im2DRenderPrimitive(PrimTypeTriList, fan, 12);
}

void FreeRecord(ImageQuad* image) {
    if (image->sourceImage) ImageDestroy(image->sourceImage);
    if (image->extraRaster) RasterDestroy(image->extraRaster);
    ImageFilter_Destroy(image);
    // A texture owns its raster.
    const Raster* owned = image->texture ? image->texture->raster : nullptr;
    // The raster pointer is read before this call because the texture may be gone after it. The
    // loop below only compares with it, so that the same raster is not destroyed twice.
    if (image->texture) TextureDestroy(image->texture);
    for (Raster* raster : image->rasters)
        if (raster && raster != owned) RasterDestroy(raster);
    BlockPool_Free(g_images.pool, image);
}

}  // namespace

void Image_Init(u32 screenWidth, u32 screenHeight) {
    // On a repeated call the pool and cache are kept; only the sizes and the scaling switch are
    // set anew.
    if (!g_images.pool) g_images.pool = BlockPool_Create(sizeof(ImageQuad), 0);
    if (!g_images.cache) g_images.cache = ResCache_Create();
    g_images.scaling = 1;
    g_images.screenWidth = screenWidth;
    g_images.screenHeight = screenHeight;
}

void Image_Shutdown() {
    if (g_images.pool) {
        BlockPool_Iterate(
            g_images.pool,
            [](void* block, void*) -> u32 {
                // Not Image_Destroy, which leaves a record alone when ResCache_Release returns 0.
                FreeRecord(static_cast<ImageQuad*>(block));
                return 0;
            },
            nullptr);
        BlockPool_Release(g_images.pool);
    }
    if (g_images.cache) ResCache_Destroy(g_images.cache);
    // With the pool pointer null again, Image_Load and Image_Destroy do nothing until the next
    // Image_Init.
    g_images = ImageModule{};
}

BlockPool* Image_GetPool() { return g_images.pool; }
BlockPool* Image_GetCache() { return g_images.cache; }
void Image_SetScreenScaling(u32 on) { g_images.scaling = on ? 1 : 0; }

ImageQuad* Image_Load(const char* name, u32 useCache) {
    if (!name || !g_images.pool) return nullptr;
    ImageSetPath("");
    // A hit hands out the shared record itself, so a colour or blend mode set on it shows wherever
    // that image is drawn.
    if (useCache)
        if (auto* found = static_cast<ImageQuad*>(ResCache_Find(g_images.cache, name, nullptr))) return found;
    const char* path = Fs_ResolvePath(name, 0);
    Image* file = path ? ImageRead(path) : nullptr;
    if (!file) return nullptr;
    // The record keeps the file's size even when MakeRaster halves the pixels, so the picture is
    // drawn no smaller.
    ImageQuad* image = NewRecord(static_cast<u32>(file->width), static_cast<u32>(file->height));
    if (!image) {
        ImageDestroy(file);
        return nullptr;
    }
    const bool bmp = EndsWithBmp(name);
    image->flags = IMAGE_LOADED | (bmp ? IMAGE_BMP : 0);
    // A null raster does not fail the load: the image keeps its size and draws in its colour
    // alone.
    image->rasters[0] = MakeRaster(file, bmp);
    ImageDestroy(file);
    if (useCache) ResCache_Add(g_images.cache, name, image, 0);
    return image;
}

ImageQuad* Image_Create(const Colour* colour, u32 width, u32 height) {
    ImageQuad* image = NewRecord(width, height);
    if (!image) return nullptr;
    image->flags = IMAGE_PLAIN;
    // Without a colour the white from NewRecord stays.
    if (colour) image->colour = image->centreColour = *colour;
    return image;
}

ImageQuad* Image_CreateFromSource(const ViewCamera* source, u32 level) {
    if (!source) return nullptr;
    ImageQuad* image = NewRecord(source->width, source->height);
    if (!image) return nullptr;
    image->flags = IMAGE_LOADED | IMAGE_BMP | IMAGE_FILTERED;
    // Kept as a pointer and read again by the refresh calls, so the camera must outlive them.
    image->source = source;
    if (!ImageFilter_Create(image, level)) {
        FreeRecord(image);
        return nullptr;
    }
    return image;
}

void Image_RefreshFromSource(ImageQuad* image) {
    if (image && image->source) ImageFilter_Run(image, false);
}

void Image_RefreshWithGlow(ImageQuad* image) {
    // Without filterRasterA this does the same as Image_RefreshFromSource.
    if (image && image->source) ImageFilter_Run(image, image->filterRasterA != nullptr);
}

Texture* Image_GetTexture(ImageQuad* image) {
    if (!image || (image->flags & IMAGE_PLAIN) || !image->rasters[0]) return nullptr;
    // Made at the first request and then kept. If TextureCreate fails the field stays null, the
    // raster remains the image's own and the next call tries again.
    if (!image->texture) {
        // The texture takes the raster over: it goes with the texture's
        // last reference (a material may hold one past the image).
        image->texture = TextureCreate(image->rasters[0]);
        if (image->texture)
            image->texture->filterAddressing = (image->texture->filterAddressing & ~TextureFilterMask) | kLinearFilter;
    }
    return image->texture;
}

void Image_Destroy(ImageQuad* image) {
    if (!image || !g_images.pool) return;
    // Cached or not, an image is freed only when ResCache_Release returns non-zero.
    if (ResCache_Release(g_images.cache, image)) FreeRecord(image);
}

ImageQuad* Image_SetBlendMode(ImageQuad* image, u32 mode) {
    if (image) image->blendMode = mode;
    return image;
}

u32 Image_GetWidth(const ImageQuad* image) { return image ? image->width : 0; }
u32 Image_GetHeight(const ImageQuad* image) { return image ? image->height : 0; }

// Draws frame 0 only, into rect (x, y, width, height) or over the whole picture. Under scaling the
// whole is 640 x 480, because DrawFrame multiplies by the screen factors itself.
u32 Image_Draw(ImageQuad* image, u32, const f32* rect, u32) {
    if (!image) return 0;
    if (rect) {
        DrawFrame(image, 0, rect[0], rect[1], rect[2], rect[3]);
    } else if (g_images.scaling) {
        DrawFrame(image, 0, 0.0f, 0.0f, 640.0f, 480.0f);
    } else {
        DrawFrame(image, 0, 0.0f, 0.0f, static_cast<f32>(g_images.screenWidth),
                  static_cast<f32>(g_images.screenHeight));
    }
    return 1;
}

void Image_DrawScaled(ImageQuad* image, f32 x, f32 y, u32 anchor) {
    if (!image) return;
    // The anchor moves the whole image once, before the frame offsets are added: under scaling x
    // -100 becomes 540.
    if (anchor == 1) {
        if (x < 0.0f) x += g_images.scaling ? 640.0f : static_cast<f32>(g_images.screenWidth);
        if (y < 0.0f) y += g_images.scaling ? 480.0f : static_cast<f32>(g_images.screenHeight);
    }
    // frameCount is capped so that the loop stays within the per-frame arrays.
    const u32 frames = image->frameCount < IMAGE_MAX_FRAMES ? image->frameCount : IMAGE_MAX_FRAMES;
    for (u32 i = 0; i < frames; ++i)
        DrawFrame(image, i, x + image->frameOffset[i][0], y + image->frameOffset[i][1], image->frameSize[i][0],
                  image->frameSize[i][1]);
}

void Image_SetColour(ImageQuad* image, f32 r, f32 g, f32 b, f32 a) {
    if (!image) return;
    image->colour = image->centreColour = Colour_MakeARGB(Colour_ByteFromUnit(a), Colour_ByteFromUnit(r), Colour_ByteFromUnit(g), Colour_ByteFromUnit(b));
}

// Changes the centre only. Call it after Image_SetColour or Image_SetAlpha, as both overwrite the
// centre colour.
void Image_SetColour2(ImageQuad* image, f32 r, f32 g, f32 b, f32 a) {
    if (image) image->centreColour = Colour_MakeARGB(Colour_ByteFromUnit(a), Colour_ByteFromUnit(r), Colour_ByteFromUnit(g), Colour_ByteFromUnit(b));
}

void Image_SetAlpha(ImageQuad* image, f32 alpha) {
    if (!image) return;
    image->colour = (image->colour & 0x00FFFFFFu) | static_cast<u32>(Colour_ByteFromUnit(alpha)) << 24;
    // The centre takes over the corners' red, green and blue too, so a separate centre colour ends
    // here.
    image->centreColour = image->colour;
}

void Image_SetColour2Alpha(ImageQuad* image, f32 alpha) {
    // Red, green and blue come from the corners, not from the old centre: with opaque corners,
    // alpha 0 makes the image fade out towards its middle.
    if (image) image->centreColour = (image->colour & 0x00FFFFFFu) | static_cast<u32>(Colour_ByteFromUnit(alpha)) << 24;
}
