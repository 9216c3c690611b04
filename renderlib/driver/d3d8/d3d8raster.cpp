/*
 * Adds the Direct3D 8 extension to rasters as a plugin and finds it again by the offset that
 * registration returned. Until D3D8RasterPluginAttach succeeds, that offset is negative and
 * D3D8RasterGetExt gives null.
 */
#include "renderlib/driver/d3d8/d3d8raster.h"

#include "renderlib/src/raster.h"

namespace {

i32 extOffset = -1;

void* ExtConstruct(void* raster, i32 offset, i32 /*size*/) {
    auto* ext = reinterpret_cast<D3D8RasterExt*>(static_cast<u8*>(raster) + offset);
    // ExtDestruct reads the surface and the swap chain, so they must be null even if nothing else
    // ever fills in the extension.
    ext->ownSurface = nullptr;
    ext->window = nullptr;
    ext->swapChain = nullptr;
    return raster;
}

void* ExtDestruct(void* raster, i32 offset, i32 /*size*/) {
    D3D8RasterReleaseOwnSurface(reinterpret_cast<D3D8RasterExt*>(static_cast<u8*>(raster) + offset));
    return raster;
}

}  // namespace

i32 D3D8RasterPluginAttach() {
    extOffset = RasterRegisterPlugin(static_cast<i32>(sizeof(D3D8RasterExt)), D3D8RasterPluginId, ExtConstruct,
                                     ExtDestruct, nullptr);
    return extOffset >= 0 ? 1 : 0;
}

void D3D8RasterReleaseOwnSurface(D3D8RasterExt* ext) {
    if (ext->ownSurface) ext->ownSurface->Release();
    if (ext->swapChain) ext->swapChain->Release();
    // Cleared so that a second call releases nothing twice.
    ext->ownSurface = nullptr;
    ext->swapChain = nullptr;
}

D3D8RasterExt* D3D8RasterGetExt(Raster* raster) {
    if (extOffset < 0) return nullptr;
    return reinterpret_cast<D3D8RasterExt*>(reinterpret_cast<u8*>(raster) + extOffset);
}
