/*
 * Gives the CPU access to a raster's pixels and palette and puts the changes back on the device.
 * Textures are locked in place, while cameras and camera textures are locked through a
 * system-memory copy that is filled when reading and written back at the unlock. Between lock and
 * unlock the raster's extension holds the locked surface, and the raster itself has the level's
 * size, stride and pixel pointer, so each successful lock needs its unlock. Palette locks are
 * separate: they expose the palette record, and a written one is sent to the device at the unlock.
 */
#include "renderlib/driver/d3d8/d3d8rasterlock.h"

#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8errors.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8rastersurface.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/texture.h"

namespace {

constexpr u8 LockedBits = D3D8RasterLockedRead | D3D8RasterLockedWrite;
constexpr u8 PaletteLockedBits = D3D8PaletteLockedRead | D3D8PaletteLockedWrite;

bool IsTexture(const Raster* raster) {
    return raster->type == RasterTypeNormal || raster->type == RasterTypeTexture;
}

bool IsCamera(const Raster* raster) {
    return raster->type == RasterTypeCamera || raster->type == RasterTypeCameraTexture;
}

i32 Fail(i32 code) {
    ErrorReport(CoreModuleId, code);
    return 0;
}

// A mip level's side never drops below 1: 64 at level 2 is 16, and 4 at level 3 would be 0 and
// gives 1.
i32 Shifted(i32 value, UINT level) { return value >> level > 0 ? value >> level : 1; }

// The raster's area of its top raster's level.
RECT LevelArea(const Raster* raster, UINT level) {
    // Offsets shrink with the level like the sizes do: a sub raster at x 32, 64 wide, spans 8 to
    // 24 at level 2.
    const LONG x = raster->offsetX >> level;
    const LONG y = raster->offsetY >> level;
    return RECT{x, y, x + Shifted(raster->width, level), y + Shifted(raster->height, level)};
}

// The surface a camera raster shows (its own, or the back buffer) or a level
// of a camera texture, with a reference; null when there is none.
IDirect3DSurface8* CameraSurface(Raster* top, UINT level) {
    IDirect3DSurface8* surface = nullptr;
    if (top->type == RasterTypeCameraTexture) return D3D8RasterLevelSurface(top, level);
    if (IDirect3DSurface8* own = D3D8RasterGetExt(top)->ownSurface) {
        // GetBackBuffer returns a counted reference, so the own surface gets one too and callers
        // can release whichever they receive.
        own->AddRef();
        return own;
    }
    if (D3D8Failed(d3d8Driver.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface))) return nullptr;
    return surface;
}

bool LockTexture(Raster* raster, Raster* top, D3D8RasterExt* ext, UINT level, DWORD flags) {
    ext->lockSurface = D3D8RasterLevelSurface(top, level);
    if (!ext->lockSurface) return false;
    const RECT area = LevelArea(raster, level);
    // A top raster locks its whole level. A sub raster locks its area, so the pointer starts at
    // its first pixel while the pitch stays that of the full surface.
    if (D3D8Failed(ext->lockSurface->LockRect(&ext->lockedRect, raster == top ? nullptr : &area, flags))) {
        ext->lockSurface->Release();
        // Cleared so that D3D8RasterUnlock sees no lock to undo.
        ext->lockSurface = nullptr;
        return false;
    }
    return true;
}

// A system-memory surface of the size and format: for a lock that reads,
// the one kept from the last camera lock when it fits (the read overwrites
// it); else a new one, which holds zeros.
// The driver's rule is a new image surface at every camera lock, released
// at its unlock. The unlock keeps it here instead, for the next lock: the
// view effects lock the view every frame, and each frame took a surface
// that was made, cleared and freed for one copy.
IDirect3DSurface8* LockCopy(UINT width, UINT height, D3DFORMAT format, bool read) {
    // A write-only lock skips the kept copy: its old pixels would reach the screen wherever the
    // caller writes nothing.
    if (IDirect3DSurface8* kept = read ? d3d8Driver.lockCopy : nullptr) {
        D3DSURFACE_DESC desc{};
        if (!D3D8Failed(kept->GetDesc(&desc)) && desc.Width == width && desc.Height == height && desc.Format == format) {
            // Ownership moves to the caller, so a second camera locked meanwhile can't be given
            // the same surface.
            d3d8Driver.lockCopy = nullptr;
            return kept;
        }
    }
    IDirect3DSurface8* copy = nullptr;
    if (D3D8Failed(d3d8Driver.device->CreateImageSurface(width, height, format, &copy))) return nullptr;
    return copy;
}

// Keeps a camera lock's copy for the next lock, in place of the one kept.
void KeepLockCopy(IDirect3DSurface8* copy) {
    // The previous copy is released first, as the driver holds one at a time. The new one comes
    // with the caller's reference.
    D3D8RasterDropLockCopy();
    d3d8Driver.lockCopy = copy;
}

// Into a system-memory copy of the raster's area, which holds the pixels
// when reading.
bool LockCamera(Raster* raster, Raster* top, D3D8RasterExt* ext, UINT level, bool read, DWORD flags) {
    IDirect3DSurface8* surface = CameraSurface(top, level);
    if (!surface) return false;
    const RECT area = LevelArea(raster, level);
    D3DSURFACE_DESC desc{};
    // The copy takes the surface's own format because CopyRects doesn't convert between formats.
    ext->lockSurface = D3D8Failed(surface->GetDesc(&desc))
                           ? nullptr
                           : LockCopy(static_cast<UINT>(area.right - area.left),
                                      static_cast<UINT>(area.bottom - area.top), desc.Format, read);
    bool locked = ext->lockSurface != nullptr;
    if (locked && read) {
        // The copy is only as large as the area, so the pixels go to its origin and the lock below
        // needs no rectangle.
        const POINT origin{0, 0};
        locked = !D3D8Failed(d3d8Driver.device->CopyRects(surface, &area, 1, ext->lockSurface, &origin));
    }
    locked = locked && !D3D8Failed(ext->lockSurface->LockRect(&ext->lockedRect, nullptr, flags));
    // The reference is needed only for the description and the copy; D3D8RasterUnlock fetches the
    // surface again to write back.
    surface->Release();
    if (!locked && ext->lockSurface) ext->lockSurface->Release();
    if (!locked) ext->lockSurface = nullptr;
    return locked;
}

// The lower levels again from level 0.
void RegenerateMipmaps(Raster* raster) {
    // The format byte holds bits 8-15 of the format word, so it is shifted back before the flag is
    // tested. The mipmaps belong to the top raster, even when a sub raster was written.
    if ((i32{raster->format} << 8) & RasterFormatAutoMipmap) TextureRasterGenerateMipmaps(D3D8RasterTop(raster), nullptr);
}

}  // namespace

// Bits 0-7 of levelAndMode are the lock mode and bits 8-15 the mip level; a camera has only level
// 0. Gives 0 when the raster is already locked, is of a type without a pixel lock such as a depth
// buffer, or the device refuses.
i32 D3D8RasterLock(u8** pixels, Raster* raster, i32 levelAndMode) {
    // A non-null pixel pointer marks the raster as locked, so a second lock is refused until
    // D3D8RasterUnlock clears it.
    if (raster->pixels) return Fail(ErrRasterLocked);
    const i32 mode = levelAndMode & 0xFF;
    const UINT level = raster->type == RasterTypeCamera ? 0 : static_cast<UINT>((levelAndMode >> 8) & 0xFF);
    const bool write = (mode & RasterLockWrite) != 0;
    const bool read = (mode & RasterLockRead) != 0;
    // Without writing, the lock is read-only and leaves the texture's dirty region alone, so
    // Direct3D doesn't upload a managed texture again for a mere read.
    const DWORD flags = D3DLOCK_NOSYSLOCK | (write ? 0 : D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE);
    Raster* top = D3D8RasterTop(raster);
    // The lock is recorded in the raster's own extension, while the surface comes from the top
    // raster.
    D3D8RasterExt* ext = D3D8RasterGetExt(raster);
    bool locked = false;
    if (IsTexture(raster))
        locked = LockTexture(raster, top, ext, level, flags);
    else if (IsCamera(raster))
        locked = d3d8Driver.device && LockCamera(raster, top, ext, level, read, flags);
    if (!locked) return 0;

    raster->pixels = static_cast<u8*>(ext->lockedRect.pBits);
    raster->stride = ext->lockedRect.Pitch;
    // The caller sees the size of the locked level: 256 by 128 at level 3 becomes 32 by 16. This
    // has to follow the lock, which works out its area from the full size.
    raster->width = Shifted(raster->width, level);
    raster->height = Shifted(raster->height, level);
    ext->lockedMipLevel = static_cast<i32>(level);
    if (read) raster->privateFlags |= D3D8RasterLockedRead;
    if (write) raster->privateFlags |= D3D8RasterLockedWrite;
    *pixels = raster->pixels;
    return 1;
}

i32 D3D8RasterUnlock(Raster* raster) {
    D3D8RasterExt* ext = D3D8RasterGetExt(raster);
    if (!raster->pixels || !ext->lockSurface || (!IsTexture(raster) && !IsCamera(raster)))
        return Fail(ErrRasterNotLocked);
    // Both facts are read now because the lock flags and the level are changed further down.
    const bool written = (raster->privateFlags & D3D8RasterLockedWrite) != 0;
    const bool level0 = ext->lockedMipLevel == 0;
    // The copy is unlocked before CopyRects reads from it.
    ext->lockSurface->UnlockRect();
    if (IsCamera(raster) && written) {
        const UINT level = static_cast<UINT>(ext->lockedMipLevel);
        // Without a surface to write to, the changes are dropped and the unlock still completes.
        if (IDirect3DSurface8* surface = CameraSurface(D3D8RasterTop(raster), level)) {
            const POINT at{raster->offsetX >> level, raster->offsetY >> level};
            d3d8Driver.device->CopyRects(ext->lockSurface, nullptr, 0, surface, &at);
            surface->Release();
        }
    }
    if (IsCamera(raster)) {
        // The copy's reference passes to the driver, so it must not be released here as a
        // texture's level surface is.
        KeepLockCopy(ext->lockSurface);
    } else {
        ext->lockSurface->Release();
    }
    ext->lockSurface = nullptr;
    ext->lockedRect = D3DLOCKED_RECT{};
    // Undoes the level size set by the lock. This relies on originalWidth and originalHeight being
    // kept up to date whenever the raster is resized.
    raster->width = raster->originalWidth;
    raster->height = raster->originalHeight;
    raster->stride = 0;
    raster->pixels = nullptr;
    raster->privateFlags &= static_cast<u8>(~LockedBits);
    // Runs once the lock state is cleared, so a lock of the same raster during the mipmap work
    // isn't refused. Writes to a lower level leave the other levels as they are.
    if (written && level0 && raster->type != RasterTypeCamera) {
        RegenerateMipmaps(raster);
        ext->lockedMipLevel = 255;
    }
    return 1;
}

i32 D3D8RasterLockPalette(u8** palette, Raster* raster, i32 lockMode) {
    if (!IsTexture(raster) && raster->type != RasterTypeCameraTexture) return Fail(ErrRasterLocked);
    // The palette belongs to the top raster, so a sub raster exposes and changes its parent's
    // entries.
    D3D8Palette* record = D3D8RasterGetExt(D3D8RasterTop(raster))->palette;
    if (!record) return Fail(ErrInvalidRasterFormat);
    // The caller gets the record's own entries, not a copy: changes are in the record at once but
    // reach the device only at the unlock.
    raster->palette = reinterpret_cast<u8*>(record->entries);
    // A write lock sets the read bit as well.
    raster->privateFlags |= (lockMode & RasterLockWrite) ? PaletteLockedBits : u8{D3D8PaletteLockedRead};
    *palette = raster->palette;
    return 1;
}

i32 D3D8RasterUnlockPalette(Raster* raster) {
    if (!IsTexture(raster) && raster->type != RasterTypeCameraTexture) return Fail(ErrRasterNotLocked);
    const D3D8Palette* record = D3D8RasterGetExt(D3D8RasterTop(raster))->palette;
    // Only a write lock sends the entries. The record keeps them either way, which lets them be
    // sent again after a device reset.
    if ((raster->privateFlags & D3D8PaletteLockedWrite) && record && d3d8Driver.device)
        d3d8Driver.device->SetPaletteEntries(static_cast<UINT>(record->number), record->entries);
    raster->palette = nullptr;
    raster->privateFlags &= static_cast<u8>(~PaletteLockedBits);
    return 1;
}

void D3D8RasterDropLockCopy() {
    if (d3d8Driver.lockCopy) d3d8Driver.lockCopy->Release();
    // Cleared so that a repeated call does nothing and the next reading lock makes a new surface.
    d3d8Driver.lockCopy = nullptr;
}

i32 D3D8RasterGetMipLevels(i32* count, Raster* raster) {
    Raster* top = D3D8RasterTop(raster);
    // Cameras and depth buffers have a single level.
    if (!IsTexture(top) && top->type != RasterTypeCameraTexture) {
        *count = 1;
        return 1;
    }
    if (IDirect3DBaseTexture8* texture = D3D8RasterTexture(top)) {
        *count = static_cast<i32>(texture->GetLevelCount());
        return 1;
    }
    // With no texture to ask, counts a full chain down to 1 from the longer side: 64 by 16 gives
    // 64, 32, 16, 8, 4, 2, 1, so 7 levels. A raster of size 0 still counts as 1.
    i32 largest = raster->width > raster->height ? raster->width : raster->height;
    i32 levels = 0;
    while (largest > 0) {
        largest >>= 1;
        ++levels;
    }
    *count = levels > 0 ? levels : 1;
    return 1;
}
