#pragma once
// Images: system-memory pictures of 4 or 8 bits a pixel (one palette index a
// byte, with a palette of 16 or 256 entries) or 32 bits a pixel. Pixels and
// palette entries are four bytes R, G, B, A. Also the gamma tables, the image
// file formats by extension and the search path images are read along
// (imageformat.h).
#include "base/types.h"
#include "renderlib/src/plcore/freelist.h"
#include "renderlib/src/plcore/plugin.h"

enum : i32 {
    ImageFlagOwnsPixels = 0x1,      // pixels and palette are one block the image frees
    ImageFlagGammaCorrected = 0x2,
};

struct Image {
    i32 flags;
    i32 width;
    i32 height;
    i32 depth;   // bits a pixel: 4, 8 or 32
    i32 stride;  // bytes a row
    u8* pixels;
    u8* palette;
};

using ImageReadFunction = Image* (*)(const char* fileName);
using ImageWriteFunction = Image* (*)(Image* image, const char* fileName);

constexpr i32 ImageExtensionSize = 20;

// A registered file format: its extension with a leading '.', in lower and in
// upper case.
struct ImageFormat {
    char lowerExtension[ImageExtensionSize];
    char upperExtension[ImageExtensionSize];
    ImageReadFunction read;
    ImageWriteFunction write;
    ImageFormat* next;
};

struct ImageGlobals {
    FreeList* imageFreeList;
    char* path;  // directories each ending in '\', separated by ';'
    i32 pathSize;
    u8 gammaTable[256];
    u8 invGammaTable[256];
    f32 gammaValue;
    char* scratchPath;
    i32 scratchPathSize;
    FreeList* formatFreeList;
    ImageFormat* formats;  // in registration order
};

// Pixel blocks above this many bytes are refused as out of memory.
constexpr i64 ImageMaxPixelBytes = i64{1} << 28;
// A picture in a file may hold at most this many bytes of pixels as its
// header gives them (width x height x bits a pixel / 8): the file readers
// refuse a larger one from the header, before they allocate or decode
// anything, so that a small file cannot make the game unpack hundreds of
// megabytes.
constexpr i64 ImageFileMaxBytes = i64{1} << 26;
// Whether a file's header sizes and bits a pixel are within that limit.
bool ImageFileSizeAllowed(i64 width, i64 height, i64 bitsPerPixel);

Image* ImageCreate(i32 width, i32 height, i32 depth);
i32 ImageDestroy(Image* image);
// stride = bytes a pixel x width rounded up to 4; the palette follows the
// pixels in the same block.
Image* ImageAllocatePixels(Image* image);
// The game calls neither of these two; part of the library's interface.
Image* ImageFreePixels(Image* image);
Image* ImageResize(Image* image, i32 width, i32 height);
// Each palette entry's (4, 8 bits) or pixel's (32 bits) alpha becomes the
// largest of its R, G, B.
Image* ImageMakeMask(Image* image);
// The mask's alphas become the image's; a palettised image becomes 32-bit.
Image* ImageApplyMask(Image* image, const Image* mask);
// Same sizes; same depth, 4 to 8, or 4 or 8 to 32.
i32 ImageCopy(Image* destination, const Image* source);
Image* ImageGammaCorrect(Image* image);
i32 ImageSetGamma(f32 gammaValue);

// The game registers no image plug-in; part of the library's interface.
i32 ImageRegisterPlugin(i32 size, i32 pluginID, PluginObjectConstructor constructCB,
                        PluginObjectDestructor destructCB, PluginObjectCopy copyCB);

// Null while the module is not open.
ImageGlobals* ImageModuleGlobals();
void* ImageModuleOpen(void* instance, i32 offset, i32 size);
void* ImageModuleClose(void* instance, i32 offset, i32 size);
