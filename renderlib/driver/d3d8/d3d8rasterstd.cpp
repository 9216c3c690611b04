/*
 * Adapts the driver's typed raster, image and texture functions to the one signature that the
 * device's standard-function table holds. Each adapter casts the two untyped pointers and the
 * integer to what its target takes and returns the target's result. Which pointer carries the
 * raster differs from slot to slot, so a caller must follow the adapter for that slot.
 * D3D8RasterFillStandardFunctions writes the adapters into the table.
 */
#include "renderlib/driver/d3d8/d3d8rasterstd.h"

#include "renderlib/driver/d3d8/d3d8convrt.h"
#include "renderlib/driver/d3d8/d3d8pixel.h"
#include "renderlib/driver/d3d8/d3d8rastercontext.h"
#include "renderlib/driver/d3d8/d3d8rastercreate.h"
#include "renderlib/driver/d3d8/d3d8rasterlock.h"
#include "renderlib/driver/d3d8/d3d8texdic.h"
#include "renderlib/src/device.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/texture.h"

namespace {

Raster* AsRaster(void* p) { return static_cast<Raster*>(p); }

// Despite its name, inOut is only read here: it holds the colour, and the pixel goes to out.
i32 RgbaToPixel(void* out, void* inOut, i32 format) {
    return D3D8RgbaToPixel(static_cast<u32*>(out), static_cast<const RGBA*>(inOut), format);
}
// Reads a full 32 bits from inOut even for a narrower pixel format, so the caller must supply four
// readable bytes.
i32 PixelToRgba(void* out, void* inOut, i32 format) {
    return D3D8PixelToRgba(static_cast<RGBA*>(out), *static_cast<const u32*>(inOut), format);
}
i32 Create(void*, void* inOut, i32 format) { return D3D8RasterCreate(AsRaster(inOut), format); }
i32 Destroy(void*, void* inOut, i32) { return D3D8RasterDestroy(AsRaster(inOut)); }
i32 ImageFromRaster(void* out, void* inOut, i32) { return D3D8ImageFromRaster(static_cast<Image*>(out), AsRaster(inOut)); }
// The roles are swapped against ImageFromRaster: the raster is the target in out, the image the
// source in inOut.
i32 RasterFromImage(void* out, void* inOut, i32) { return D3D8RasterFromImage(AsRaster(out), static_cast<Image*>(inOut)); }
i32 TextureSetRaster(void* out, void* inOut, i32) {
    // Stores the pointer only; a raster the texture held before is not destroyed here.
    static_cast<Texture*>(out)->raster = AsRaster(inOut);
    return 1;
}
i32 FindRasterFormat(void* out, void* inOut, i32 flags) {
    return D3D8ImageFindRasterFormat(AsRaster(out), static_cast<Image*>(inOut), flags);
}
i32 SetContext(void*, void* inOut, i32) { return D3D8RasterSetContext(AsRaster(inOut)); }
i32 SubRaster(void* out, void* inOut, i32) { return D3D8RasterSubRaster(AsRaster(out), AsRaster(inOut)); }
i32 ClearRect(void*, void* inOut, i32 value) {
    return D3D8RasterClearRect(static_cast<const RasterRect*>(inOut), static_cast<u32>(value));
}
i32 Clear(void*, void*, i32 value) { return D3D8RasterClear(static_cast<u32>(value)); }
i32 Lock(void* out, void* inOut, i32 levelAndMode) {
    return D3D8RasterLock(static_cast<u8**>(out), AsRaster(inOut), levelAndMode);
}
i32 Unlock(void*, void* inOut, i32) { return D3D8RasterUnlock(AsRaster(inOut)); }
// In the three render adapters out carries the source raster and inOut the rect; the destination
// is the current context raster. They differ only in the scaled and blended flags.
i32 RenderBlended(void* out, void* inOut, i32) {
    return D3D8RasterRender(AsRaster(out), static_cast<const RasterRect*>(inOut), false, true);
}
i32 RenderScaled(void* out, void* inOut, i32) {
    return D3D8RasterRender(AsRaster(out), static_cast<const RasterRect*>(inOut), true, true);
}
i32 Render(void* out, void* inOut, i32) {
    return D3D8RasterRender(AsRaster(out), static_cast<const RasterRect*>(inOut), false, false);
}
i32 LockPalette(void* out, void* inOut, i32 mode) {
    return D3D8RasterLockPalette(static_cast<u8**>(out), AsRaster(inOut), mode);
}
i32 UnlockPalette(void*, void* inOut, i32) { return D3D8RasterUnlockPalette(AsRaster(inOut)); }
i32 NativeSize(void* out, void* inOut, i32) {
    return D3D8NativeTextureSize(static_cast<i32*>(out), static_cast<const Texture*>(inOut));
}
// The stream comes in inOut and the texture pointer is returned through out; NativeWrite has the
// stream in out instead.
i32 NativeRead(void* out, void* inOut, i32) {
    return D3D8NativeTextureRead(static_cast<Stream*>(inOut), static_cast<Texture**>(out));
}
i32 NativeWrite(void* out, void* inOut, i32) {
    return D3D8NativeTextureWrite(static_cast<Stream*>(out), static_cast<const Texture*>(inOut));
}
i32 MipLevels(void* out, void* inOut, i32) { return D3D8RasterGetMipLevels(static_cast<i32*>(out), AsRaster(inOut)); }

struct Slot {
    i32 index;
    DeviceStandardFunction function;
};

// Each entry names its own slot, so the order here is free. A slot without a constant is given by
// its number.
constexpr Slot slots[] = {
    {2, RgbaToPixel},       {3, PixelToRgba},        {StdFuncRasterCreate, Create},
    {StdFuncRasterDestroy, Destroy},                 {StdFuncImageFromRaster, ImageFromRaster},
    {StdFuncRasterFromImage, RasterFromImage},       {StdFuncTextureSetRaster, TextureSetRaster},
    {StdFuncImageFindRasterFormat, FindRasterFormat}, {StdFuncSetRasterContext, SetContext},
    {StdFuncRasterSubRaster, SubRaster},             {13, ClearRect},
    {StdFuncRasterClear, Clear},                     {StdFuncRasterLock, Lock},
    {StdFuncRasterUnlock, Unlock},                   {17, RenderBlended},
    {StdFuncRasterRenderScaled, RenderScaled},       {StdFuncRasterRender, Render},
    {StdFuncRasterLockPalette, LockPalette},         {StdFuncRasterUnlockPalette, UnlockPalette},
    {StdFuncNativeTextureSize, NativeSize},          {StdFuncNativeTextureRead, NativeRead},
    {StdFuncNativeTextureWrite, NativeWrite},        {StdFuncRasterNumLevels, MipLevels},
};

}  // namespace

// Entries at or past count are skipped, which lets a shorter table be filled: with a count of 17,
// slot 16 is still written and slot 17 isn't. Slots that aren't listed keep what they held.
void D3D8RasterFillStandardFunctions(DeviceStandardFunctions* table, i32 count) {
    for (const Slot& slot : slots)
        if (slot.index < count) table->function[slot.index] = slot.function;
}
