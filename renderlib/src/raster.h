#pragma once
// Rasters: device-owned pixel surfaces (textures, camera frame buffers, depth
// buffers, or a rectangle of another raster). Every operation is forwarded to
// a device standard function; the raster layer also keeps the stack of
// raster contexts that 2D drawing renders into.
//
// Standard-function arguments (out, in/out, integer):
//   4 create         (null, raster, format word)
//   5 destroy        (null, raster, 0)
//   6 image from     (image, raster, 0)
//   7 raster from    (raster, image, 0)
//   9 find format    (scratch raster, image, raster type)
//  11 set context    (null, raster, 0)
//  12 sub raster     (sub raster, parent raster, 0)
//  14 clear          (null, null, pixel value)
//  15 lock           (u8** pixels, raster, mip level << 8 | lock mode)
//  16 unlock         (null, raster, 0)
//  18 render scaled  (raster, RasterRect*, 0)
//  19 render         (raster, RasterRect* with the raster's size, 0)
//  20 show           (raster, window, flags)
//  23 lock palette   (u8** palette, raster, lock mode)
//  24 unlock palette (null, raster, 0)
//  28 mip levels     (i32* count, raster, 0)
#include "base/types.h"
#include "renderlib/src/plcore/freelist.h"
#include "renderlib/src/plcore/plugin.h"

struct Image;

// Bits of the format word given to RasterCreate.
enum : i32 {
    RasterTypeMask = 0x7,
    RasterTypeNormal = 0,
    RasterTypeZBuffer = 1,
    RasterTypeCamera = 2,
    RasterTypeTexture = 4,
    RasterTypeCameraTexture = 5,
    RasterDontAllocate = 0x80,  // creation flag: no pixels of its own
    RasterFormatPixelMask = 0x0F00,
    RasterFormat1555 = 0x0100,
    RasterFormat565 = 0x0200,
    RasterFormat4444 = 0x0300,
    RasterFormatLum8 = 0x0400,
    RasterFormat8888 = 0x0500,
    RasterFormat888 = 0x0600,
    RasterFormat555 = 0x0A00,
    RasterFormatAutoMipmap = 0x1000,
    RasterFormatPal8 = 0x2000,
    RasterFormatPal4 = 0x4000,
    RasterFormatMipmap = 0x8000,
};

// Private flags.
enum : u8 {
    RasterPrivateGammaCorrected = 0x01,
    RasterPrivatePaletteLocked = 0x18,
};

// Lock modes.
enum : i32 {
    RasterLockWrite = 0x1,
    RasterLockRead = 0x2,
};

struct Raster {
    Raster* parent;  // itself, or the top-level raster of a sub-raster
    u8* pixels;      // while locked
    u8* palette;     // while the palette is locked
    i32 width;       // of the locked level while locked
    i32 height;
    i32 depth;
    i32 stride;
    i16 offsetX;  // within the parent
    i16 offsetY;
    u8 type;
    u8 flags;         // creation flags
    u8 privateFlags;
    u8 format;        // format word >> 8
    // Kept by the device.
    u8* originalPixels;
    i32 originalWidth;
    i32 originalHeight;
    i32 originalStride;
};

struct RasterRect {
    i32 x;
    i32 y;
    i32 w;
    i32 h;
};

constexpr i32 RasterContextStackSize = 10;

// A tenth push (the stack is full) records this core error.
constexpr i32 ErrRasterContextStackFull = 20;

struct RasterGlobals {
    Raster* contextStack[RasterContextStackSize];
    i32 stackDepth;
    // Entry 0 of the stack: type 0, no pixels, size 0. A whole record of the
    // raster registry, so that device functions may read plug-in data.
    Raster* emptyRaster;
    FreeList* rasterFreeList;
};

Raster* RasterCreate(i32 width, i32 height, i32 depth, i32 format);
i32 RasterDestroy(Raster* raster);
Raster* RasterSubRaster(Raster* subRaster, Raster* raster, const RasterRect* rect);
u8* RasterLock(Raster* raster, u8 level, i32 lockMode);
Raster* RasterUnlock(Raster* raster);
u8* RasterLockPalette(Raster* raster, i32 lockMode);
Raster* RasterUnlockPalette(Raster* raster);
// 1 without mip levels in the format; -1 when the device cannot tell.
i32 RasterGetNumLevels(Raster* raster);

Raster* RasterPushContext(Raster* raster);
Raster* RasterPopContext();
Raster* RasterGetCurrentContext();
// Clears the current context; nothing pushed records error 21.
// The game does not call it; part of the library's interface.
i32 RasterClear(i32 pixelValue);
Raster* RasterRender(Raster* raster, i32 x, i32 y);
Raster* RasterRenderScaled(Raster* raster, const RasterRect* rect);
// Advances the resource arena a frame, then presents.
Raster* RasterShowRaster(Raster* raster, void* window, u32 flags);

i32 RasterRegisterPlugin(i32 size, i32 pluginID, PluginObjectConstructor constructCB,
                         PluginObjectDestructor destructCB, PluginObjectCopy copyCB);

// Null while the module is not open.
RasterGlobals* RasterModuleGlobals();
void* RasterModuleOpen(void* instance, i32 offset, i32 size);
void* RasterModuleClose(void* instance, i32 offset, i32 size);
