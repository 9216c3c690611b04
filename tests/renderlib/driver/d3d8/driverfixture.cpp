/*
 * Brings the rendering engine up on the Direct3D 8 driver for one test and takes it down
 * afterwards. SetUp makes the window and names the driver; Open and Start then carry the engine as
 * far as the test wants. InstallRasterFunctions routes raster calls to the functions here, which
 * keep the Direct3D resource in the raster's extension. What the helpers make is recorded in the
 * fixture, and TearDown destroys users before the things they use.
 */
#include "driverfixture.h"

#include <cstring>

#include "os/win32/message.h"
#include "renderlib/driver/d3d8/d3d8device.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/src/plcore/error.h"

namespace {

constexpr const char* WindowClass = "DriverTestClass";

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A sub-raster's parent is another raster, so only a raster that is its own parent may release the
// resource.
bool OwnsResource(const Raster* raster) { return raster->parent == raster; }

// Camera rasters have no pixels of their own (the back buffer); a z raster
// of the window's size is the device's own depth surface; a camera texture
// is a render-target texture; a texture is managed, 8888 or 888.
i32 CreateRaster(void*, void* inOut, i32 format) {
    auto* raster = static_cast<Raster*>(inOut);
    // The format word packs the type under RasterTypeMask, flags in bits 3 to 7 and the pixel
    // format in bits 8 to 15: 0x0584 gives flags 0x80 and format 0x05.
    raster->type = static_cast<u8>(format & RasterTypeMask);
    raster->flags = static_cast<u8>(format & 0xF8);
    raster->format = static_cast<u8>(format >> 8);
    D3D8RasterExt* ext = D3D8RasterGetExt(raster);
    const bool pixels = !(format & RasterDontAllocate);
    switch (raster->type) {
    case RasterTypeCamera:
        raster->flags |= RasterDontAllocate;
        raster->depth = 32;
        return 1;
    case RasterTypeZBuffer:
        raster->flags |= RasterDontAllocate;
        // Borrowed from the driver without a new reference, which is why DestroyRaster does not
        // release z rasters.
        if (pixels) ext->resource = d3d8Driver.depthStencil;
        return 1;
    case RasterTypeCameraTexture: {
        raster->depth = 32;
        if (!pixels) return 1;
        IDirect3DTexture8* texture = nullptr;
        if (d3d8Driver.device->CreateTexture(static_cast<UINT>(raster->width), static_cast<UINT>(raster->height), 1,
                                             D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                             &texture) < 0)
            return 0;
        ext->resource = texture;
        return 1;
    }
    case RasterTypeNormal:
    case RasterTypeTexture: {
        const bool alpha = (format & RasterFormatPixelMask) == RasterFormat8888;
        raster->depth = 32;
        IDirect3DTexture8* texture = nullptr;
        if (d3d8Driver.device->CreateTexture(static_cast<UINT>(raster->width), static_cast<UINT>(raster->height), 1, 0,
                                             alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8, D3DPOOL_MANAGED,
                                             &texture) < 0)
            return 0;
        ext->resource = texture;
        ext->hasAlpha = alpha ? 1 : 0;
        return 1;
    }
    default: return 0;
    }
}

i32 DestroyRaster(void*, void* inOut, i32) {
    auto* raster = static_cast<Raster*>(inOut);
    D3D8RasterExt* ext = D3D8RasterGetExt(raster);
    if (raster->type != RasterTypeZBuffer && OwnsResource(raster) && ext->resource) ext->resource->Release();
    ext->resource = nullptr;
    return 1;
}

i32 SubRaster(void* out, void* inOut, i32) {
    auto* sub = static_cast<Raster*>(out);
    const auto* parent = static_cast<const Raster*>(inOut);
    sub->type = parent->type;
    sub->format = parent->format;
    sub->depth = parent->depth;
    sub->stride = parent->stride;
    return 1;
}

}  // namespace

void DriverTest::SetUp() {
    D3DRef_ResetProfile();
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = WindowClass;
    // Registration fails while the class name is taken, so TearDown has to unregister it.
    ASSERT_NE(RegisterClassA(&wc), 0);
    window = MakeWindow(160, 120);
    EngineSetDriver(D3D8GetDevice, D3D8RasterPluginAttach);
}

void DriverTest::TearDown() {
    // Cameras go first, since they point at frames and rasters. Rasters then go newest first, so a
    // sub-raster kept after its parent is destroyed before it.
    for (Camera* camera : cameras) CameraDestroy(camera);
    for (auto raster = rasters.rbegin(); raster != rasters.rend(); ++raster) RasterDestroy(*raster);
    for (Frame* frame : frames) FrameDestroy(frame);
    // The status is read again after EngineStop, so a started engine can go through both steps,
    // while one that was only opened is just closed.
    if (engineInstance->engineStatus == EngineStateStarted) EngineStop();
    if (engineInstance->engineStatus == EngineStateOpened) EngineClose();
    EngineTerm();
    ErrorRecord error;
    ErrorGet(&error);
    for (HWND w : windows) DestroyWindow(w);
    MSG msg;
    // Empties the thread's queue, so messages left by this test do not reach the next one.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    // Succeeds only once the windows of the class are gone.
    UnregisterClassA(WindowClass, nullptr);
    D3DRef_ResetProfile();
}

HWND DriverTest::MakeWindow(int width, int height) {
    // A popup has no border or caption, so its client area is as large as the window.
    HWND w = CreateWindowA(WindowClass, "driver", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
    windows.push_back(w);
    return w;
}

void DriverTest::Open() {
    ASSERT_EQ(EngineInit(nullptr, 0, 0), 1);
    const EngineOpenParams params{window};
    ASSERT_EQ(EngineOpen(&params), 1);
}

void DriverTest::Start() {
    Open();
    ASSERT_EQ(EngineStart(), 1);
}

i32 DriverTest::Request(i32 request, void* out, void* inOut, i32 integer) {
    return engineInstance->device.system(request, out, inOut, integer);
}

void DriverTest::InstallRasterFunctions() {
    DeviceStandardFunction* slots = engineInstance->stdFunc.function;
    slots[StdFuncRasterCreate] = CreateRaster;
    slots[StdFuncRasterDestroy] = DestroyRaster;
    slots[StdFuncRasterSubRaster] = SubRaster;
}

// Only the camera and its frame are recorded for TearDown; the rasters are the caller's to Keep.
Camera* DriverTest::MakeCamera(Raster* frameBuffer, Raster* zBuffer) {
    Camera* camera = CameraCreate();
    Frame* frame = FrameCreate();
    cameras.push_back(camera);
    frames.push_back(frame);
    ObjectHasFrameSetFrame(&camera->object, frame);
    camera->frameBuffer = frameBuffer;
    camera->zBuffer = zBuffer;
    return camera;
}

Raster* DriverTest::Keep(Raster* raster) {
    EXPECT_NE(raster, nullptr);
    rasters.push_back(raster);
    return raster;
}

std::vector<u32> DriverTest::BackBufferPixels() {
    IDirect3DDevice8* device = d3d8Driver.device;
    IDirect3DSurface8* back = nullptr;
    EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    IDirect3DSurface8* image = nullptr;
    // A back buffer can be locked only if it was created lockable, so the pixels go through a
    // system memory surface. It has the same format because CopyRects does not convert.
    EXPECT_EQ(device->CreateImageSurface(desc.Width, desc.Height, desc.Format, &image), D3D_OK);
    EXPECT_EQ(device->CopyRects(back, nullptr, 0, image, nullptr), D3D_OK);
    std::vector<u32> pixels;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(image->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (UINT y = 0; y < desc.Height; ++y) {
        // The pitch may be larger than Width * 4, so rows are found by pitch.
        const u8* row = static_cast<const u8*>(locked.pBits) + y * static_cast<UINT>(locked.Pitch);
        for (UINT x = 0; x < desc.Width; ++x) {
            u32 value;
            std::memcpy(&value, row + x * 4, 4);
            // The top byte is alpha or undefined; dropping it leaves 0xRRGGBB.
            pixels.push_back(value & 0xFFFFFFu);
        }
    }
    image->UnlockRect();
    image->Release();
    back->Release();
    return pixels;
}
