/*
 * Creates and destroys the device side of rasters. D3D8RasterCreate resets the extension, settles
 * the format word and depth for the raster's type, makes the resource and lists the raster if it
 * must be handled around a device reset. Cube maps take a second step: the raster is made without
 * a resource, marked as a cube and only then given its faces. D3D8RasterDestroy first detaches the
 * raster from texture stages, context and render targets, then releases what it owns.
 */
#include "renderlib/driver/d3d8/d3d8rastercreate.h"

#include <initializer_list>

#include "os/win32/window.h"
#include "renderlib/driver/d3d8/d3d8convrt.h"
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8errors.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8rastercontext.h"
#include "renderlib/driver/d3d8/d3d8rasterformat.h"
#include "renderlib/driver/d3d8/d3d8rasterlist.h"
#include "renderlib/driver/d3d8/d3d8rasterlock.h"
#include "renderlib/driver/d3d8/d3d8rastersurface.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/driver/d3d8/d3d8videomode.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/raster.h"

namespace {

constexpr i32 PaletteBits = RasterFormatPal8 | RasterFormatPal4;
constexpr i32 FlagBits = 0xF000;
constexpr i32 ZBuffer16 = 0x0700;
constexpr i32 ZBuffer32 = 0x0900;

// A raster stores only bits 8-15 of the format word, in one byte; 0x0900 is kept as 0x09 and comes
// back as 0x0900.
i32 FormatWord(const Raster* raster) { return i32{raster->format} << 8; }

// Gives -1 because the format functions return a format word, and D3D8RasterCreate takes a
// negative one as failure.
i32 Refuse() {
    ErrorReport(CoreModuleId, ErrInvalidRasterFormat);
    return -1;
}

// Gives 0 so that a creation function can record the error and fail in one statement.
i32 DeviceError(const char* message) {
    ErrorReport(CoreModuleId, ErrDevice, message);
    return 0;
}

RECT ClientRect() {
    RECT client{};
    GetClientRect(d3d8Driver.window, &client);
    return client;
}

i32 RowDepth(i32 format) {
    const D3D8RasterFormatRow* row = D3D8RasterFormatRowOf(format);
    return row ? row->depth : 0;
}

// Direct3D makes no surface with a zero side, so such a side becomes 1.
UINT Size(i32 value) { return static_cast<UINT>(value > 0 ? value : 1); }

// Zero asks Direct3D for the full chain of mipmaps down to 1 by 1.
UINT Levels(i32 format) { return (format & RasterFormatMipmap) ? 0 : 1; }

// The format word (bits 8-15) a raster of the type gets, and its depth; -1
// when the device cannot have it.
i32 TextureFormat(i32 format, i32* depth) {
    // A requested pixel format is either accepted as it stands or refused, not replaced by a
    // similar one. Only a request without one reaches D3D8RasterChooseFormat at the end.
    const i32 pixel = format & RasterFormatPixelMask;
    if (format & RasterFormatPal4) return Refuse();
    if ((format & RasterFormatPal8) && pixel) {
        const bool alphaPalettes = (d3d8Driver.caps.TextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE) != 0;
        // The pixel field of a palettised format describes the palette entries. Entries with alpha
        // need a device cap of their own.
        const bool entryOk = pixel == RasterFormat888 || (pixel == RasterFormat8888 && alphaPalettes);
        if (!D3D8CheckTextureFormat(D3DFMT_P8) || !entryOk) return Refuse();
        *depth = 8;
        return format & 0xFF00;
    }
    if (pixel) {
        const D3DFORMAT d3dFormat = D3D8RasterD3DFormat(pixel);
        if (d3dFormat == D3DFMT_UNKNOWN || !D3D8CheckTextureFormat(d3dFormat)) return Refuse();
        *depth = RowDepth(pixel);
        return format & 0xFF00;
    }
    const i32 chosen = D3D8RasterChooseFormat(format) & 0xFF00;
    *depth = (chosen & PaletteBits) ? 8 : RowDepth(chosen);
    return chosen;
}

i32 ZBufferFormat(i32 format, i32* depth) {
    const i32 pixel = format & RasterFormatPixelMask;
    *depth = D3D8ZBufferDepth();
    // The depth follows the device's z-buffer, so a caller can only leave the pixel field empty or
    // name the matching value.
    const i32 wanted = *depth == 16 ? ZBuffer16 : ZBuffer32;
    if (pixel && pixel != wanted) return Refuse();
    return (format & FlagBits) | wanted;
}

i32 CameraFormat(i32 format, i32* depth) {
    // A camera raster shows the display's pixels, so no format but the display mode's can be given
    // to it.
    const i32 display = D3D8FormatToRasterFormat(d3d8Driver.currentMode.format);
    const i32 pixel = format & RasterFormatPixelMask;
    if (pixel && pixel != display) return Refuse();
    *depth = d3d8Driver.currentMode.depth;
    return (format & FlagBits) | display;
}

i32 CameraTextureFormat(i32 format, i32* depth) {
    i32 pixel = format & RasterFormatPixelMask;
    if (pixel) {
        const D3DFORMAT d3dFormat = D3D8RasterD3DFormat(pixel);
        if (d3dFormat == D3DFMT_UNKNOWN || !D3D8CheckRenderTargetFormat(d3dFormat)) return Refuse();
    } else {
        // Without a request, 888 is used if the z-buffer is not 16-bit and the device can render
        // to it; otherwise 565 is taken.
        const bool use888 = D3D8ZBufferDepth() != 16 && D3D8CheckRenderTargetFormat(D3DFMT_X8R8G8B8);
        pixel = use888 ? RasterFormat888 : RasterFormat565;
    }
    *depth = RowDepth(pixel);
    return (format & FlagBits) | pixel;
}

// Once more after the managed resources were discarded, when video memory
// ran out.
template <typename Create>
HRESULT WithDiscardRetry(Create create) {
    HRESULT result = create();
    if (result == D3DERR_OUTOFVIDEOMEMORY) {
        // Zero discards all managed resources from video memory. Direct3D keeps system copies of
        // them and loads them again on use, so this costs time but no data.
        d3d8Driver.device->ResourceManagerDiscardBytes(0);
        result = create();
    }
    return result;
}

// A plain texture of the raster's size, or a cube texture whose faces are
// its width square.
HRESULT CreateTextureResource(Raster* raster, DWORD usage, D3DFORMAT d3dFormat, D3DPOOL pool) {
    IDirect3DDevice8* device = d3d8Driver.device;
    const UINT levels = Levels(FormatWord(raster));
    D3D8RasterExt* ext = D3D8RasterGetExt(raster);
    HRESULT result;
    // The cube flag decides the interface behind ext->resource, so it must be set before this
    // call. The local pointers start as null, and the resource is stored whether or not creation
    // succeeded.
    if (ext->cubeMap) {
        IDirect3DCubeTexture8* cube = nullptr;
        result = device->CreateCubeTexture(Size(raster->width), levels, usage, d3dFormat, pool, &cube);
        ext->resource = cube;
    } else {
        IDirect3DTexture8* texture = nullptr;
        result = device->CreateTexture(Size(raster->width), Size(raster->height), levels, usage, d3dFormat, pool,
                                       &texture);
        ext->resource = texture;
    }
    return result;
}

i32 CreateTexture(Raster* raster) {
    const i32 format = FormatWord(raster);
    D3D8RasterExt* ext = D3D8RasterGetExt(raster);
    if (format & PaletteBits) {
        const i32 entry = format & RasterFormatPixelMask;
        if (entry != RasterFormat888 && entry != RasterFormat8888)
            return DeviceError("Palletized texture can only be RASTERFORMAT888 or RASTERFORMAT8888.");
        ext->palette = D3D8PaletteCreate();
        if (!ext->palette) return 0;
    }
    // The type is added because the format word lacks it and the size rules differ for normal
    // rasters. The raster's own size is changed: 300 by 200 may become 256 by 128.
    D3D8TextureAdjustSize(&raster->width, &raster->height, raster->type | format);
    // The device limits can shrink the sides differently, but the faces of a cube are square.
    if (ext->cubeMap) raster->height = raster->width;
    // Direct3D restores managed textures itself after a reset, which is why a texture without a
    // palette is not listed by Tracked.
    if (D3D8Failed(CreateTextureResource(raster, 0, D3D8RasterD3DFormat(format), D3DPOOL_MANAGED))) {
        // The palette was made before the texture, so it has to go when the texture fails.
        if (ext->palette) D3D8PaletteDestroy(ext->palette);
        ext->palette = nullptr;
        return DeviceError("Failed to create texture.");
    }
    return 1;
}

// Takes the back buffer's description: no pixels of its own.
i32 DescribeCamera(Raster* raster) {
    const RECT client = ClientRect();
    if (raster->width > client.right || raster->height > client.bottom) return DeviceError("Camera raster is too big.");
    IDirect3DSurface8* backBuffer = nullptr;
    D3DSURFACE_DESC desc{};
    if (!D3D8Failed(d3d8Driver.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
        backBuffer->GetDesc(&desc);
        backBuffer->Release();
    }
    // The depth of the real back buffer replaces the one taken from the display mode.
    raster->depth = D3D8FormatDepth(desc.Format);
    raster->stride = 0;
    raster->flags |= RasterDontAllocate;
    return 1;
}

// These are rasters tied to device state that a reset discards: depth surfaces, render targets,
// cameras and palettes.
bool Tracked(const Raster* raster) {
    switch (raster->type) {
    case RasterTypeZBuffer:
    case RasterTypeCamera:
    case RasterTypeCameraTexture: return true;
    default: return (FormatWord(raster) & PaletteBits) != 0;
    }
}

void ReleaseResource(D3D8RasterExt* ext) {
    if (ext->palette) D3D8PaletteDestroy(ext->palette);
    ext->palette = nullptr;
    // A shared depth surface belongs to the driver and had no reference added, so it is only
    // forgotten here.
    if (ext->resource && !ext->sharesDeviceDepth) ext->resource->Release();
    ext->resource = nullptr;
    ext->sharesDeviceDepth = 0;
}

// The device's targets go back to its own when they are the raster's.
void LeaveTargets(Raster* raster, const D3D8RasterExt* ext) {
    IDirect3DDevice8* device = d3d8Driver.device;
    if (!device || !ext->resource) return;
    IDirect3DSurface8* target = nullptr;
    IDirect3DSurface8* depth = nullptr;
    // Released at once because the pointers serve for comparison; the device keeps its own
    // references to surfaces in use.
    if (!D3D8Failed(device->GetRenderTarget(&target))) target->Release();
    if (!D3D8Failed(device->GetDepthStencilSurface(&depth))) depth->Release();
    if (raster->type == RasterTypeCameraTexture) {
        // Any face of a cube map may be the target.
        for (UINT face = 0; face < (ext->cubeMap ? 6u : 1u); ++face) {
            IDirect3DSurface8* level = D3D8RasterFaceSurface(raster, face, 0);
            if (level) level->Release();
            // The current depth surface is passed back in, as a null there would remove it.
            if (level && level == target) device->SetRenderTarget(d3d8Driver.renderTarget, depth);
        }
    }
    // The null render target leaves the colour target alone. A shared surface is the device's own
    // and may stay in use.
    if (raster->type == RasterTypeZBuffer && ext->resource == depth && !ext->sharesDeviceDepth)
        device->SetRenderTarget(nullptr, d3d8Driver.depthStencil);
}

}  // namespace

i32 D3D8RasterCreateCameraTexture(Raster* raster) {
    const i32 format = FormatWord(raster);
    if (format & PaletteBits) return DeviceError("RASTERTYPECAMERATEXTURE can not be palletized.");
    // Render targets must live in the default pool, which uses video memory directly, so running
    // out is tried once more after a discard.
    const HRESULT result = WithDiscardRetry([&] {
        return CreateTextureResource(raster, D3DUSAGE_RENDERTARGET, D3D8RasterD3DFormat(format), D3DPOOL_DEFAULT);
    });
    if (result == D3DERR_OUTOFVIDEOMEMORY) return DeviceError("Out of video memory. Failed to create raster.");
    // If the device refuses a render target, a plain texture in the display format takes its
    // place, and the raster's format and depth are changed to match. Clears then reach it by
    // copying.
    if (D3D8Failed(result)) {
        const D3DFORMAT display = d3d8Driver.currentMode.format;
        if (D3D8Failed(CreateTextureResource(raster, 0, display, D3DPOOL_DEFAULT)))
            return DeviceError("Failed to create raster.");
        raster->format = static_cast<u8>((format & FlagBits) >> 8 | D3D8FormatToRasterFormat(display) >> 8);
        raster->depth = d3d8Driver.currentMode.depth;
    }
    return 1;
}

Raster* D3D8RasterCreateCubeMap(i32 edge, i32 format) {
    const i32 type = format & RasterTypeMask;
    const bool textureType = type == RasterTypeNormal || type == RasterTypeTexture || type == RasterTypeCameraTexture;
    // An edge of 0 is refused here, unlike in D3D8RasterCreate, which accepts empty rasters.
    if (edge <= 0 || !textureType || !d3d8Driver.device || !(d3d8Driver.caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP)) {
        Refuse();
        return nullptr;
    }
    // Made without a resource, then given six faces.
    Raster* raster = RasterCreate(edge, edge, 0, format | RasterDontAllocate);
    if (!raster) return nullptr;
    // D3D8RasterCreate resets the extension, so the mark can be set only once the raster exists,
    // and it must be there before the resource is made.
    D3D8RasterGetExt(raster)->cubeMap = 1;
    // The flag only held back the allocation; from here on the raster has pixels of its own.
    raster->flags &= static_cast<u8>(~RasterDontAllocate);
    if (!(type == RasterTypeCameraTexture ? D3D8RasterCreateCameraTexture(raster) : CreateTexture(raster))) {
        RasterDestroy(raster);
        return nullptr;
    }
    // Taken again because CreateTexture may have reduced the edge to fit the device.
    raster->originalWidth = raster->width;
    raster->originalHeight = raster->height;
    return raster;
}

i32 D3D8RasterCreateZBuffer(Raster* raster) {
    D3D8RasterExt* ext = D3D8RasterGetExt(raster);
    const RECT client = ClientRect();
    // A z-buffer of exactly the window's client size shares the device's depth surface instead of
    // using more video memory.
    if (raster->width == client.right && raster->height == client.bottom && d3d8Driver.depthStencil) {
        ext->resource = d3d8Driver.depthStencil;
        ext->sharesDeviceDepth = 1;
        return 1;
    }
    D3DFORMAT format = D3DFMT_D24X8;
    if (D3D8ZBufferDepth() == 16) {
        // D15S1 comes first because it has a stencil bit, at the price of one depth bit.
        format = D3D8CheckDepthStencilFormat(D3DFMT_D15S1) ? D3DFMT_D15S1 : D3DFMT_D16;
    } else {
        // The order prefers more stencil bits: 8, then 4, then none. D24X8 remains if the device
        // supports none of these.
        for (const D3DFORMAT candidate : {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32}) {
            if (!D3D8CheckDepthStencilFormat(candidate)) continue;
            format = candidate;
            break;
        }
    }
    IDirect3DSurface8* surface = nullptr;
    const HRESULT result = WithDiscardRetry([&] {
        return d3d8Driver.device->CreateDepthStencilSurface(Size(raster->width), Size(raster->height), format,
                                                            D3DMULTISAMPLE_NONE, &surface);
    });
    if (result == D3DERR_OUTOFVIDEOMEMORY) return DeviceError("Out of video memory. Failed to create raster.");
    if (D3D8Failed(result)) return DeviceError("Failed to create raster.");
    ext->resource = surface;
    return 1;
}

// The raster must be new: pointers in the extension are overwritten without being released. Width
// and height are read from the raster, so the caller sets them beforehand.
i32 D3D8RasterCreate(Raster* raster, i32 format) {
    D3D8RasterExt* ext = D3D8RasterGetExt(raster);
    raster->pixels = nullptr;
    raster->palette = nullptr;
    *ext = D3D8RasterExt{};
    ext->lockedMipLevel = 255;
    raster->type = static_cast<u8>(format & RasterTypeMask);
    // Keeps bits 3-7 of the format word; the type is held separately.
    raster->flags = static_cast<u8>(format & 0xF8);

    i32 depth = 0;
    i32 chosen = -1;
    switch (raster->type) {
    case RasterTypeNormal:
    case RasterTypeTexture: chosen = TextureFormat(format, &depth); break;
    case RasterTypeZBuffer: chosen = ZBufferFormat(format, &depth); break;
    case RasterTypeCamera: chosen = CameraFormat(format, &depth); break;
    case RasterTypeCameraTexture: chosen = CameraTextureFormat(format, &depth); break;
    default: chosen = Refuse(); break;
    }
    if (chosen < 0) return 0;
    // Stored before anything is made, because the creation functions read the format back through
    // FormatWord.
    raster->format = static_cast<u8>(chosen >> 8);
    raster->depth = depth;
    raster->stride = 0;
    const D3D8RasterFormatRow* row = D3D8RasterFormatRowOf(chosen);
    ext->hasAlpha = row && row->alpha ? 1 : 0;

    if (raster->width == 0 || raster->height == 0) {
        raster->flags |= RasterDontAllocate;
        if (raster->depth == 0) raster->depth = 16;
        // An empty raster of another type is finished here. A camera goes on, so it is still
        // listed, but the flag set above keeps DescribeCamera from running.
        if (raster->type != RasterTypeCamera) return 1;
    }
    if (!(raster->flags & RasterDontAllocate)) {
        // Only a raster that needs a resource fails without a device.
        if (!d3d8Driver.device) return 0;
        i32 made = 0;
        switch (raster->type) {
        case RasterTypeZBuffer: made = D3D8RasterCreateZBuffer(raster); break;
        case RasterTypeCamera: made = DescribeCamera(raster); break;
        case RasterTypeCameraTexture: made = D3D8RasterCreateCameraTexture(raster); break;
        default: made = CreateTexture(raster); break;
        }
        if (!made) return 0;
    }
    // Set after creation, since CreateTexture may have changed the size.
    raster->originalWidth = raster->width;
    raster->originalHeight = raster->height;
    if (Tracked(raster) && !D3D8RasterListAdd(raster)) {
        // An unlisted raster would keep its resource through a device reset, so it is not allowed
        // to exist.
        ReleaseResource(ext);
        return 0;
    }
    return 1;
}

i32 D3D8RasterDestroy(Raster* raster) {
    D3D8RasterExt* ext = D3D8RasterGetExt(raster);
    // The lock has to end while the resource it refers to still exists.
    if (raster->pixels) D3D8RasterUnlock(raster);
    // The stage count is passed over when there is no device, as nothing can be bound then.
    for (u32 stage = 0; d3d8Driver.device && stage < D3D8StageCount; ++stage)
        if (D3D8GetStageTexture(stage) == raster) D3D8SetStageRaster(nullptr, stage);
    if (D3D8RasterGetContext() == raster) D3D8RasterSetContext(nullptr);
    // Has to run before the release, because it finds the raster's surfaces through ext->resource.
    LeaveTargets(raster, ext);
    D3D8RasterListRemove(raster);
    ReleaseResource(ext);
    return 1;
}

// A sub-raster gets no resource here; it takes the parent's layout and type, and its own size
// counts as the original one.
i32 D3D8RasterSubRaster(Raster* subRaster, Raster* parent) {
    subRaster->stride = parent->stride;
    subRaster->depth = parent->depth;
    subRaster->type = parent->type;
    subRaster->format = parent->format;
    subRaster->originalWidth = subRaster->width;
    subRaster->originalHeight = subRaster->height;
    return 1;
}
