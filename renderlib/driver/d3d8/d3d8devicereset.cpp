/*
 * Takes the device through a reset. Direct3D 8 refuses to reset while default-pool resources
 * exist, so cached state is forgotten and those resources are released first; then the device is
 * reset and the modules rebuild their parts in a fixed order. The first failure ends the sequence
 * with 0. The immediate-3D index buffer takes part through two registered callbacks.
 */
#include "renderlib/driver/d3d8/d3d82drend.h"
#include "renderlib/driver/d3d8/d3d8device.h"
#include "renderlib/driver/d3d8/d3d8devicecontrol.h"
#include "renderlib/driver/d3d8/d3d8devlifecycle.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/driver/d3d8/d3d8videomode.h"
#include "renderlib/src/plcore/freelist.h"

namespace {

struct Im3DCallBacks {
    D3D8ResourceCallBack release;
    D3D8ResourceCallBack restore;
};

// Starts out null, so a reset before any registration skips both calls.
Im3DCallBacks im3DIndexBuffer;

void ReleaseDefaultPool() {
    // Cached setters skip a value they believe the device has. A reset wipes the device's state,
    // so a cache that remembered it would drop calls that are needed.
    D3D8DeviceHandlesForget();
    D3D8TransformCacheForget();
    D3D8MaterialForget();
    D3D8UnsetBindings();
    D3D8Im2DClose();
    if (im3DIndexBuffer.release) im3DIndexBuffer.release();
    D3D8PixelShadersRelease();
    // Ahead of the dynamic buffers' release, which nulls each slot's pointer: without it a slot
    // could not find its record to mark it unused.
    D3D8SharedVertexBuffersForget();
    if (D3D8HasHardwareTnL()) D3D8DynamicVertexBuffersRelease();
    D3D8RasterReleaseVideoMemory();
    FreeListPurgeAll();
}

// A windowed back buffer must have the desktop's format: after a change of
// the desktop the mode takes the new format.
HRESULT ResetWithDesktopFormat() {
    D3D8Driver& driver = d3d8Driver;
    D3DDISPLAYMODE desktop{};
    const HRESULT read = driver.d3d->GetAdapterDisplayMode(driver.adapter, &desktop);
    if (D3D8Failed(read)) return read;
    driver.currentMode.format = desktop.Format;
    driver.currentMode.depth = D3D8FormatDepth(desktop.Format);
    driver.present.BackBufferFormat = desktop.Format;
    return driver.device->Reset(&driver.present);
}

}  // namespace

void D3D8SetIm3DIndexBufferCallBacks(D3D8ResourceCallBack release, D3D8ResourceCallBack restore) {
    im3DIndexBuffer = Im3DCallBacks{release, restore};
}

i32 D3D8DeviceReset(bool afterNotReset) {
    D3D8Driver& driver = d3d8Driver;
    ReleaseDefaultPool();
    HRESULT result = driver.device->Reset(&driver.present);
    if (result == D3DERR_INVALIDCALL && afterNotReset && driver.present.Windowed) result = ResetWithDesktopFormat();
    if (D3D8Failed(result)) return 0;
    D3D8FetchTargets();
    if (!D3D8RasterRestoreVideoMemory()) return 0;
    // Ahead of the shared buffers at the end, which then find their old records, with buffers
    // again, by format and length.
    if (D3D8HasHardwareTnL() && !D3D8DynamicVertexBuffersRestore()) return 0;
    if (!D3D8PixelShadersRestore()) return 0;
    D3D8RenderStateRestore();
    if (!D3D8LightsRestore()) return 0;
    if (!D3D8Im2DOpen()) return 0;
    if (im3DIndexBuffer.restore && !im3DIndexBuffer.restore()) return 0;
    ++driver.resetCount;
    return D3D8SharedVertexBuffersCreate();
}
