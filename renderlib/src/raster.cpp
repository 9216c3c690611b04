/*
 * Forwards raster operations to the device's standard functions and manages the raster records and
 * the context stack around them. Records come from a free list whose entry size is taken from the
 * plug-in registry when the module opens, so plug-ins must be registered before that. The globals
 * hold the free list, the stack and an empty raster that fills the bottom of the stack. Creating a
 * raster runs the device first and then the plug-in constructors; destroying it goes the other
 * way.
 */
#include "renderlib/src/raster.h"

#include <cstring>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/resource.h"

namespace {

constexpr i32 RastersPerBlock = 128;

// Starts at the size of a bare Raster, and registered plug-ins add their data to it. It is static,
// so registration works before the module is open.
PluginRegistry rasterRegistry = PluginRegistryMake(static_cast<i32>(sizeof(Raster)));
FreeList rasterFreeListDescriptor;

i32 rasterModuleOffset = -1;
i32 rasterModuleOpenCount = 0;

i32 Call(i32 function, void* out, void* inOut, i32 integer) {
    // A device function that is not set counts as a failed call, giving 0.
    const DeviceStandardFunction call = engineInstance->stdFunc.function[function];
    return call ? call(out, inOut, integer) : 0;
}

// A zeroed record of the registry's size: its own parent, no pixels.
Raster* NewRecord(FreeList* rasters, i32 width, i32 height, i32 depth) {
    auto* raster = static_cast<Raster*>(engineInstance->freeListAlloc(rasters));
    if (!raster) return nullptr;
    std::memset(raster, 0, static_cast<std::size_t>(rasterRegistry.sizeOfStruct));
    raster->parent = raster;
    raster->width = width;
    raster->height = height;
    raster->depth = depth;
    return raster;
}

// Needs the module to be open, since the globals are null otherwise.
void FreeRecord(Raster* raster) { engineInstance->freeListFree(RasterModuleGlobals()->rasterFreeList, raster); }

}  // namespace

Raster* RasterCreate(i32 width, i32 height, i32 depth, i32 format) {
    if (rasterModuleOpenCount == 0) return nullptr;
    Raster* raster = NewRecord(RasterModuleGlobals()->rasterFreeList, width, height, depth);
    if (!raster) return nullptr;
    // The device gets the record with size and depth filled in, and the full format word as the
    // integer.
    if (!Call(StdFuncRasterCreate, nullptr, raster, format)) {
        FreeRecord(raster);
        return nullptr;
    }
    // By now the device has accepted the raster, so a plug-in failure must undo the device part
    // before the record goes back to the free list.
    if (!PluginRegistryInitObject(&rasterRegistry, raster)) {
        Call(StdFuncRasterDestroy, nullptr, raster, 0);
        FreeRecord(raster);
        return nullptr;
    }
    return raster;
}

i32 RasterDestroy(Raster* raster) {
    // Plug-in destructors run while the device's part still exists, and the record is freed last
    // because both earlier steps use it.
    PluginRegistryDeInitObject(&rasterRegistry, raster);
    Call(StdFuncRasterDestroy, nullptr, raster, 0);
    FreeRecord(raster);
    return 1;
}

Raster* RasterSubRaster(Raster* subRaster, Raster* raster, const RasterRect* rect) {
    // Only a raster created without pixels of its own can become a window into another.
    if (!(subRaster->flags & RasterDontAllocate)) return nullptr;
    subRaster->width = rect->w;
    subRaster->height = rect->h;
    // Offsets add up through nested sub-rasters, so they are relative to the top-level raster: a
    // rectangle at 5 inside a sub-raster at 10 gives 15. The sum must fit 16 bits.
    subRaster->offsetX = static_cast<i16>(raster->offsetX + rect->x);
    subRaster->offsetY = static_cast<i16>(raster->offsetY + rect->y);
    // Size and offsets are already written when the device is asked, and they stay changed if it
    // refuses.
    if (!Call(StdFuncRasterSubRaster, subRaster, raster, 0)) return nullptr;
    // Takes the parent's parent, not the raster itself, so a chain of sub-rasters points straight
    // at the top-level one.
    subRaster->parent = raster->parent;
    return subRaster;
}

u8* RasterLock(Raster* raster, u8 level, i32 lockMode) {
    u8* pixels = nullptr;
    // Level 2 locked for writing is passed as 0x201, so the lock mode has to stay within the low 8
    // bits.
    if (!Call(StdFuncRasterLock, &pixels, raster, (i32{level} << 8) | lockMode)) return nullptr;
    return pixels;
}

Raster* RasterUnlock(Raster* raster) {
    Call(StdFuncRasterUnlock, nullptr, raster, 0);
    return raster;
}

u8* RasterLockPalette(Raster* raster, i32 lockMode) {
    u8* palette = nullptr;
    if (!Call(StdFuncRasterLockPalette, &palette, raster, lockMode)) return nullptr;
    return palette;
}

Raster* RasterUnlockPalette(Raster* raster) {
    Call(StdFuncRasterUnlockPalette, nullptr, raster, 0);
    // The lock bits are cleared after the device call and whatever its result.
    raster->privateFlags &= static_cast<u8>(~RasterPrivatePaletteLocked);
    return raster;
}

i32 RasterGetNumLevels(Raster* raster) {
    // The record keeps the format word shifted right by 8, so it is shifted back before the test:
    // a stored 0x80 becomes 0x8000.
    if (!((raster->format << 8) & RasterFormatMipmap)) return 1;
    i32 count = 0;
    return Call(StdFuncRasterNumLevels, &count, raster, 0) ? count : -1;
}

Raster* RasterPushContext(Raster* raster) {
    RasterGlobals* globals = RasterModuleGlobals();
    if (!globals) return nullptr;
    // stackDepth is the index of the top entry, and entry 0 belongs to the empty raster, which
    // leaves room for nine pushes.
    if (globals->stackDepth + 1 >= RasterContextStackSize) {
        ErrorReport(CoreModuleId, ErrRasterContextStackFull);
        return nullptr;
    }
    // The device switches first, so a refusal leaves the stack as it was.
    if (!Call(StdFuncSetRasterContext, nullptr, raster, 0)) return nullptr;
    globals->contextStack[++globals->stackDepth] = raster;
    return raster;
}

Raster* RasterPopContext() {
    RasterGlobals* globals = RasterModuleGlobals();
    if (!globals || globals->stackDepth == 0) {
        ErrorReport(CoreModuleId, ErrNoRasterContext);
        return nullptr;
    }
    // The entry leaves the stack before the device is asked, so a null result from the call below
    // still means one level was popped.
    Raster* popped = globals->contextStack[globals->stackDepth--];
    // Popping the last pushed raster makes the empty raster current, so the device is handed a
    // real record rather than null.
    if (!Call(StdFuncSetRasterContext, nullptr, globals->contextStack[globals->stackDepth], 0)) return nullptr;
    return popped;
}

Raster* RasterGetCurrentContext() {
    const RasterGlobals* globals = RasterModuleGlobals();
    // With nothing pushed this is the empty raster; null means the module is not open.
    return globals ? globals->contextStack[globals->stackDepth] : nullptr;
}

i32 RasterClear(i32 pixelValue) {
    const RasterGlobals* globals = RasterModuleGlobals();
    if (!globals || globals->stackDepth == 0) {
        ErrorReport(CoreModuleId, ErrNoRasterContext);
        return 0;
    }
    return Call(StdFuncRasterClear, nullptr, nullptr, pixelValue) ? 1 : 0;
}

Raster* RasterRender(Raster* raster, i32 x, i32 y) {
    RasterRect rect{x, y, raster->width, raster->height};
    return Call(StdFuncRasterRender, raster, &rect, 0) ? raster : nullptr;
}

Raster* RasterRenderScaled(Raster* raster, const RasterRect* rect) {
    // The device takes a non-const pointer; the copy keeps the caller's rectangle unchanged.
    RasterRect copy = *rect;
    return Call(StdFuncRasterRenderScaled, raster, &copy, 0) ? raster : nullptr;
}

Raster* RasterShowRaster(Raster* raster, void* window, u32 flags) {
    // The frame advances even when presenting then fails.
    ResourcesNextFrame();
    return Call(StdFuncRasterShowRaster, raster, window, static_cast<i32>(flags)) ? raster : nullptr;
}

i32 RasterRegisterPlugin(i32 size, i32 pluginID, PluginObjectConstructor constructCB,
                         PluginObjectDestructor destructCB, PluginObjectCopy copyCB) {
    return PluginRegistryAddPlugin(&rasterRegistry, size, pluginID, constructCB, destructCB, copyCB);
}

RasterGlobals* RasterModuleGlobals() {
    // The count guards the offset, which is meaningful only after an open.
    return rasterModuleOpenCount > 0 ? EngineModuleGlobals<RasterGlobals>(rasterModuleOffset) : nullptr;
}

void* RasterModuleOpen(void* instance, i32 offset, i32 /*size*/) {
    rasterModuleOffset = offset;
    RasterGlobals* globals = EngineModuleGlobals<RasterGlobals>(offset);
    *globals = RasterGlobals{};
    globals->rasterFreeList = FreeListCreateAndPreallocate(rasterRegistry.sizeOfStruct, RastersPerBlock,
                                                           static_cast<i32>(alignof(Raster)), 1,
                                                           &rasterFreeListDescriptor);
    if (!globals->rasterFreeList) return nullptr;
    Raster* empty = NewRecord(globals->rasterFreeList, 0, 0, 0);
    if (!empty || !PluginRegistryInitObject(&rasterRegistry, empty)) {
        // Freed through the local globals, because FreeRecord would get null globals while the
        // open count is still 0.
        if (empty) engineInstance->freeListFree(globals->rasterFreeList, empty);
        FreeListDestroy(globals->rasterFreeList);
        globals->rasterFreeList = nullptr;
        return nullptr;
    }
    empty->flags = RasterDontAllocate;
    globals->emptyRaster = empty;
    // The stack depth is already 0 from the reset above, so the empty raster is the current
    // context from the start.
    globals->contextStack[0] = empty;
    // Counted last, so RasterModuleGlobals stays null until everything is set up, also for plug-in
    // constructors run on the empty raster.
    ++rasterModuleOpenCount;
    return instance;
}

void* RasterModuleClose(void* instance, i32 offset, i32 /*size*/) {
    RasterGlobals* globals = EngineModuleGlobals<RasterGlobals>(offset);
    // The empty raster was never given to the device for creation, so only its plug-in data is
    // taken down. This runs before the count drops, while the globals can still be reached.
    PluginRegistryDeInitObject(&rasterRegistry, globals->emptyRaster);
    engineInstance->freeListFree(globals->rasterFreeList, globals->emptyRaster);
    FreeListDestroy(globals->rasterFreeList);
    *globals = RasterGlobals{};
    --rasterModuleOpenCount;
    return instance;
}
