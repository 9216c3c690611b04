#pragma once
// Locking a raster's pixels and palette. A texture level is locked in place;
// a camera raster or camera texture is copied into a system-memory image
// surface, and written back at unlock when it was locked for writing.
#include "base/types.h"

struct Raster;

// Private flags of a locked raster.
enum : u8 {
    D3D8RasterLockedRead = 0x02,
    D3D8RasterLockedWrite = 0x04,
    D3D8PaletteLockedRead = 0x08,
    D3D8PaletteLockedWrite = 0x10,
};

// levelAndMode: mip level << 8 | lock mode (bit 0 write, bit 1 read). The
// raster then describes the locked level. A locked raster records 0x8000000E.
i32 D3D8RasterLock(u8** pixels, Raster* raster, i32 levelAndMode);
// Not locked: 0x80000011.
i32 D3D8RasterUnlock(Raster* raster);
i32 D3D8RasterLockPalette(u8** palette, Raster* raster, i32 lockMode);
i32 D3D8RasterUnlockPalette(Raster* raster);
i32 D3D8RasterGetMipLevels(i32* count, Raster* raster);
// Frees the copy kept for camera locks (at device stop).
void D3D8RasterDropLockCopy();
