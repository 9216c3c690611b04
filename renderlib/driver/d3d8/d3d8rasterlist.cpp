/*
 * Keeps a linked list of live rasters so that their video memory can be let go before a device
 * reset and made again after it, and hands out numbered palette records. D3D8RasterListOpen must
 * come before the first add. Around a reset, D3D8RasterReleaseVideoMemory goes first and
 * D3D8RasterRestoreVideoMemory second; the entries stay listed in between. List entries and
 * palettes come from free lists held in one shared state, which D3D8RasterListClose frees and
 * zeroes.
 */
#include "renderlib/driver/d3d8/d3d8rasterlist.h"

#include "os/win32/window.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8rastercreate.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/raster.h"

namespace {

constexpr i32 EntriesPerBlock = 127;
constexpr i32 PalettesPerBlock = 64;
constexpr i32 NumberStackGrowth = 512;

struct LiveRaster {
    Raster* raster;
    LiveRaster* next;
};

struct RasterListState {
    FreeList* entries;
    LiveRaster* head;
    FreeList* palettes;
    i32* freeNumbers;  // stack of freed palette numbers
    i32 freeCount;
    i32 freeCapacity;
    i32 nextNumber;
};

RasterListState state;

// A top raster is its own parent or has none. The reset walks skip sub rasters, whose pixels
// belong to the top raster.
bool IsTop(const Raster* raster) { return raster->parent == raster || !raster->parent; }

// Grows the stack by 512 numbers when it is full: the first push asks for 2048 bytes. Gives 0 when
// memory runs out.
i32 PushFreeNumber(i32 number) {
    if (state.freeCount == state.freeCapacity) {
        const i32 capacity = state.freeCapacity + NumberStackGrowth;
        void* grown = engineInstance->memoryFuncs.realloc(state.freeNumbers,
                                                           static_cast<std::size_t>(capacity) * sizeof(i32));
        if (!grown) {
            ErrorReport(CoreModuleId, ErrOutOfMemory, static_cast<i32>(capacity * sizeof(i32)));
            return 0;
        }
        // Stored only after the null check, so a failed realloc leaves the old stack and its count
        // usable.
        state.freeNumbers = static_cast<i32*>(grown);
        state.freeCapacity = capacity;
    }
    state.freeNumbers[state.freeCount++] = number;
    return 1;
}

void ReleaseRaster(Raster* raster) {
    D3D8RasterExt* ext = D3D8RasterGetExt(raster);
    switch (raster->type) {
    case RasterTypeZBuffer:
        // A raster that shares the device's depth buffer took no reference on it, see
        // RestoreRaster, so it must not release one. Its pointer is still cleared, since the
        // buffer goes with the reset.
        if (ext->resource && !ext->sharesDeviceDepth) ext->resource->Release();
        ext->resource = nullptr;
        break;
    case RasterTypeCamera:
        // A swap chain of another window is made again at the camera's next
        // update.
        D3D8RasterReleaseOwnSurface(ext);
        break;
    case RasterTypeCameraTexture:
        if (ext->resource) ext->resource->Release();
        ext->resource = nullptr;
        break;
    // Textures are managed by Direct3D and outlive the reset, so nothing is released for them.
    default: break;
    }
}

i32 RestoreRaster(Raster* raster) {
    D3D8RasterExt* ext = D3D8RasterGetExt(raster);
    switch (raster->type) {
    case RasterTypeZBuffer:
        // A raster made without a resource of its own has nothing to rebuild.
        if (raster->flags & RasterDontAllocate) return 1;
        if (ext->sharesDeviceDepth) {
            // The shared depth buffer follows the window, so the raster takes the client area's
            // size; a client rectangle starts at 0,0, which makes right and bottom the width and
            // height. d3d8Driver.depthStencil must already be the buffer made after the reset. No
            // reference is added here.
            RECT client{};
            GetClientRect(d3d8Driver.window, &client);
            ext->resource = d3d8Driver.depthStencil;
            raster->width = raster->originalWidth = client.right;
            raster->height = raster->originalHeight = client.bottom;
            return 1;
        }
        return D3D8RasterCreateZBuffer(raster);
    case RasterTypeCameraTexture:
        return (raster->flags & RasterDontAllocate) ? 1 : D3D8RasterCreateCameraTexture(raster);
    case RasterTypeCamera: return 1;
    default:
        // The texture itself survived, but its palette entries are sent to the device again under
        // the same number.
        if (ext->palette)
            d3d8Driver.device->SetPaletteEntries(static_cast<UINT>(ext->palette->number), ext->palette->entries);
        return 1;
    }
}

}  // namespace

i32 D3D8RasterListOpen() {
    state.head = nullptr;
    // The palette free list is not made here but by the first D3D8PaletteCreate.
    state.entries = FreeListCreate(static_cast<i32>(sizeof(LiveRaster)), EntriesPerBlock,
                                   static_cast<i32>(alignof(LiveRaster)));
    return state.entries ? 1 : 0;
}

void D3D8RasterListClose() {
    if (state.entries) FreeListDestroy(state.entries);
    if (state.palettes) FreeListDestroy(state.palettes);
    if (state.freeNumbers) engineInstance->memoryFuncs.free(state.freeNumbers);
    // Zeroing everything makes late calls harmless: adding gives 0, removing finds an empty list,
    // and D3D8PaletteDestroy returns at once. Palette numbers start from 0 again.
    state = RasterListState{};
}

i32 D3D8RasterListAdd(Raster* raster) {
    if (!state.entries) return 0;
    auto* entry = static_cast<LiveRaster*>(engineInstance->freeListAlloc(state.entries));
    if (!entry) return 0;
    *entry = LiveRaster{raster, state.head};
    // New entries go to the front, so the reset walks meet the newest raster first.
    state.head = entry;
    return 1;
}

void D3D8RasterListRemove(Raster* raster) {
    // Walks the links rather than the entries, so unlinking the head needs no special case. Only
    // the first match goes; a raster that isn't listed is ignored.
    for (LiveRaster** link = &state.head; *link; link = &(*link)->next) {
        if ((*link)->raster != raster) continue;
        LiveRaster* entry = *link;
        *link = entry->next;
        engineInstance->freeListFree(state.entries, entry);
        return;
    }
}

D3D8Palette* D3D8PaletteCreate() {
    if (!state.palettes) {
        state.palettes = FreeListCreate(static_cast<i32>(sizeof(D3D8Palette)), PalettesPerBlock,
                                        static_cast<i32>(alignof(D3D8Palette)));
        if (!state.palettes) return nullptr;
    }
    auto* palette = static_cast<D3D8Palette*>(engineInstance->freeListAlloc(state.palettes));
    if (!palette) return nullptr;
    *palette = D3D8Palette{};
    // The number is taken after the allocation succeeded, so a failure uses none up. After numbers
    // 3 and 5 are freed in that order, the next palettes get 5, then 3, then nextNumber.
    palette->number = state.freeCount > 0 ? state.freeNumbers[--state.freeCount] : state.nextNumber++;
    return palette;
}

void D3D8PaletteDestroy(D3D8Palette* palette) {
    // Once the device stopped, the records went with their free list.
    if (!state.palettes) return;
    // Must precede the free, as the number is read from the record. If the stack can't grow, the
    // number is not reused, but the record is still freed.
    PushFreeNumber(palette->number);
    engineInstance->freeListFree(state.palettes, palette);
}

void D3D8RasterReleaseVideoMemory() {
    for (LiveRaster* entry = state.head; entry; entry = entry->next)
        if (IsTop(entry->raster)) ReleaseRaster(entry->raster);
}

// Stops at the first raster that can't be rebuilt and gives 0; the ones before it in the list are
// already restored.
i32 D3D8RasterRestoreVideoMemory() {
    for (LiveRaster* entry = state.head; entry; entry = entry->next)
        if (IsTop(entry->raster) && !RestoreRaster(entry->raster)) return 0;
    return 1;
}
