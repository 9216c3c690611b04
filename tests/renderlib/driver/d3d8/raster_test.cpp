/*
 * Exercises rasters on the reference device, from the choice of a format through creation,
 * locking, clearing and drawing to a device reset. Tests alter the device profile first where they
 * need to, then start the driver, make rasters and compare pixels read back from them or from the
 * back buffer. Two word orders meet here: images and ReadBack use the Rgba order with red in the
 * low byte, while clears and locked 888 pixels have blue there. The window is 160 by 120, which
 * decides whether a depth buffer is shared and where a back buffer pixel lies.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "os/d3d8/testhooks.h"
#include "rasterfixture.h"
#include "renderlib/driver/d3d8/d3d8devicecontrol.h"
#include "renderlib/driver/d3d8/d3d8errors.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8rasterformat.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"

namespace {

constexpr u32 Red = Rgba(255, 0, 0, 255);
constexpr u32 Green = Rgba(0, 255, 0, 255);
constexpr u32 Blue = Rgba(0, 0, 255, 255);

// A device set-up and a request. An empty renderTargets keeps the profile's own list, while the
// formats in withoutTextures are taken out of the texture list one by one.
struct ChoiceCase {
    const char* what;
    D3DFORMAT desktop;
    bool p8;
    std::vector<D3DFORMAT> renderTargets;
    std::vector<D3DFORMAT> withoutTextures;
    i32 request;
    i32 chosen;  // bits 8-15; 0 with 0x8000000D
};

class ChoiceTest : public RasterTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceTest, FormatChosenForTheTypeAndDevice) {
    const ChoiceCase& c = GetParam();
    D3DRefProfile& profile = D3DRef_Profile();
    profile.desktopFormat = c.desktop;
    profile.p8Textures = c.p8;
    // A list given here replaces the profile's list outright, so {R565} leaves 565 as the one
    // render target format and a camera texture has to fall back to it.
    if (!c.renderTargets.empty()) profile.renderTargetFormats = c.renderTargets;
    for (D3DFORMAT format : c.withoutTextures) std::erase(profile.textureFormats, format);
    StartDriver();
    EXPECT_EQ(D3D8RasterChooseFormat(c.request), c.chosen);
    // A zero result must come with an error and any other result with none, so a fallback to
    // another format counts as a success.
    EXPECT_EQ(TakeErrorCode(), c.chosen ? i32{ErrNoError} : i32{ErrInvalidRasterFormat});
}

constexpr D3DFORMAT X888 = D3DFMT_X8R8G8B8;
constexpr D3DFORMAT R565 = D3DFMT_R5G6B5;

// The rows come in groups by raster type. The display format settles the depth format and also the
// fallbacks: a camera texture asked for as 4444 becomes 888 on the 32-bit display, and one asked
// for as 8888 becomes 565 on the 16-bit one. Tests are named by index because the descriptions
// contain spaces and commas, which GoogleTest does not accept in names.
INSTANTIATE_TEST_SUITE_P(
    Types, ChoiceTest,
    ::testing::Values(
        ChoiceCase{"depth buffer, 24-bit depth", X888, false, {}, {}, RasterTypeZBuffer, 0x0900},
        ChoiceCase{"depth buffer, 16-bit depth", R565, false, {}, {}, RasterTypeZBuffer, 0x0700},
        ChoiceCase{"depth buffer with a format", X888, false, {}, {}, RasterTypeZBuffer | RasterFormat565, 0},
        ChoiceCase{"camera", X888, false, {}, {}, RasterTypeCamera, RasterFormat888},
        ChoiceCase{"camera with a format", X888, false, {}, {}, RasterTypeCamera | RasterFormat888, 0},
        ChoiceCase{"camera texture", X888, false, {}, {}, RasterTypeCameraTexture, RasterFormat888},
        ChoiceCase{"camera texture without 888 targets", X888, false, {R565}, {}, RasterTypeCameraTexture,
                   RasterFormat565},
        ChoiceCase{"camera texture 4444 on 24-bit depth", X888, false, {}, {},
                   RasterTypeCameraTexture | RasterFormat4444, RasterFormat888},
        ChoiceCase{"camera texture 8888 on 16-bit depth", R565, false, {}, {},
                   RasterTypeCameraTexture | RasterFormat8888, RasterFormat565},
        ChoiceCase{"texture", X888, false, {}, {}, RasterTypeTexture, RasterFormat8888},
        ChoiceCase{"texture without 8888", X888, false, {}, {D3DFMT_A8R8G8B8}, RasterTypeTexture,
                   RasterFormat4444},
        ChoiceCase{"palette with P8", X888, true, {}, {}, RasterTypeTexture | RasterFormatPal8,
                   RasterFormatPal8 | RasterFormat8888},
        ChoiceCase{"palette without P8", X888, false, {}, {}, RasterTypeTexture | RasterFormatPal8,
                   RasterFormat8888},
        ChoiceCase{"4-bit palette", X888, true, {}, {}, RasterTypeTexture | RasterFormatPal4 | RasterFormat888,
                   RasterFormatPal8 | RasterFormat888},
        ChoiceCase{"888 palette without P8, 16-bit display", R565, false, {}, {},
                   RasterTypeTexture | RasterFormatPal8 | RasterFormat888, RasterFormat565},
        ChoiceCase{"888 without X8R8G8B8", X888, false, {}, {D3DFMT_X8R8G8B8}, RasterTypeTexture | RasterFormat888,
                   RasterFormat565},
        ChoiceCase{"luminance without L8", X888, false, {}, {D3DFMT_L8}, RasterTypeTexture | RasterFormatLum8,
                   RasterFormat888},
        ChoiceCase{"mip flags kept", X888, false, {}, {}, RasterTypeTexture | RasterFormatMipmap | RasterFormat565,
                   RasterFormatMipmap | RasterFormat565}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::to_string(info.index); });

// An unknown type differs from the zero results above: the requested format comes back unchanged
// while the error is still recorded. A non-zero result alone therefore does not mean that the
// request was good.
TEST_F(RasterTest, UnknownTypeIsReported) {
    StartDriver();
    EXPECT_EQ(D3D8RasterChooseFormat(3 | RasterFormat565), RasterFormat565);
    EXPECT_EQ(TakeErrorCode(), ErrInvalidRasterFormat);
}

// The cast is unchecked, so the resource must be a surface, as a depth buffer's is. A texture
// raster holds an IDirect3DTexture8 instead and has to be asked through GetLevelDesc.
D3DSURFACE_DESC SurfaceDesc(IUnknown* resource) {
    D3DSURFACE_DESC desc{};
    static_cast<IDirect3DSurface8*>(resource)->GetDesc(&desc);
    return desc;
}

TEST_F(RasterTest, RastersOfEveryType) {
    StartDriver();
    Raster* texture = MakeRaster(16, 8, RasterTypeTexture | RasterFormat1555);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(ResourceFormat(texture), D3DFMT_A1R5G5B5);
    EXPECT_EQ(texture->depth, 16);

    // A depth buffer of the window's size shares the driver's own depth surface. The 64 by 32 one
    // below gets a surface of its own, in the same D24S8 format.
    Raster* window = MakeRaster(160, 120, RasterTypeZBuffer);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(D3D8RasterGetExt(window)->resource, d3d8Driver.depthStencil);
    Raster* small = MakeRaster(64, 32, RasterTypeZBuffer);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(D3D8RasterGetExt(small)->resource, nullptr);
    EXPECT_NE(D3D8RasterGetExt(small)->resource, d3d8Driver.depthStencil);
    EXPECT_EQ(SurfaceDesc(D3D8RasterGetExt(small)->resource).Format, D3DFMT_D24S8);
    EXPECT_EQ(SurfaceDesc(D3D8RasterGetExt(small)->resource).Width, 64u);
    EXPECT_EQ(small->depth, 32);

    Raster* camera = MakeRaster(160, 120, RasterTypeCamera);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->depth, 32);
    // The flag was not in the request: the driver adds it, since a camera raster draws to the back
    // buffer and owns no pixels.
    EXPECT_TRUE(camera->flags & RasterDontAllocate);
    // The raster stores its format bits moved down by eight, so they are moved back up before
    // comparing.
    EXPECT_EQ(camera->format << 8, RasterFormat888);

    Raster* target = MakeRaster(32, 32, RasterTypeCameraTexture);
    ASSERT_NE(target, nullptr);
    D3DSURFACE_DESC desc{};
    static_cast<IDirect3DTexture8*>(D3D8RasterGetExt(target)->resource)->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    // Direct3D 8 wants render targets in the default pool, whose contents do not survive a device
    // reset. That is why the reset test at the end expects such a raster to be rebuilt.
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
}

// A request that must fail, with the error it leaves. The height is fixed at 16 in the test, so
// just the width can exceed the window.
struct RefusalCase {
    const char* what;
    bool p8;
    i32 width;
    i32 format;
    i32 error;
};

class RefusalTest : public RasterTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, RasterIsRefused) {
    D3DRef_Profile().p8Textures = GetParam().p8;
    StartDriver();
    EXPECT_EQ(MakeRaster(GetParam().width, 16, GetParam().format), nullptr);
    EXPECT_EQ(TakeErrorCode(), GetParam().error);
}

// Creation is stricter than the format choice. ChoiceTest shows Pal4 with 888 answered by Pal8
// with 888, yet asking for a raster of that format is refused rather than quietly changed. The
// palettised camera texture and the oversized camera fail with ErrDevice instead of the format
// error.
INSTANTIATE_TEST_SUITE_P(
    Requests, RefusalTest,
    ::testing::Values(
        RefusalCase{"4-bit palette", true, 16, RasterTypeTexture | RasterFormatPal4 | RasterFormat888,
                    ErrInvalidRasterFormat},
        RefusalCase{"565 palette", true, 16, RasterTypeTexture | RasterFormatPal8 | RasterFormat565,
                    ErrInvalidRasterFormat},
        RefusalCase{"palette without P8", false, 16, RasterTypeTexture | RasterFormatPal8 | RasterFormat888,
                    ErrInvalidRasterFormat},
        RefusalCase{"16-bit depth on a 24-bit buffer", false, 16, RasterTypeZBuffer | 0x0700,
                    ErrInvalidRasterFormat},
        RefusalCase{"camera in another format", false, 16, RasterTypeCamera | RasterFormat565,
                    ErrInvalidRasterFormat},
        RefusalCase{"camera texture in a non-target format", false, 16,
                    RasterTypeCameraTexture | RasterFormat4444, ErrInvalidRasterFormat},
        RefusalCase{"palettised camera texture", true, 16,
                    RasterTypeCameraTexture | RasterFormatPal8 | RasterFormat888, ErrDevice},
        RefusalCase{"camera bigger than the window", false, 200, RasterTypeCamera, ErrDevice},
        RefusalCase{"unknown type", false, 16, 3, ErrInvalidRasterFormat}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::to_string(info.index); });

// Writes the colour into every pixel of the locked level.
void Fill(Raster* raster, u32 colour) {
    // Width, height and stride are read from the raster itself, so they describe the locked level
    // or sub-raster. The raster must be locked for writing and have 32-bit pixels.
    for (i32 y = 0; y < raster->height; ++y)
        for (i32 x = 0; x < raster->width; ++x) {
            // Swaps red and blue from image order to the order of a 888 pixel and forces alpha to
            // 255: Red, 0xFF0000FF, becomes 0xFFFF0000.
            const u32 pixel = 0xFF000000u | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
            std::memcpy(raster->pixels + y * raster->stride + 4 * x, &pixel, 4);
        }
}

TEST_F(RasterTest, LocksDescribeTheLockedLevel) {
    StartDriver();
    Raster* raster = MakeRaster(16, 8, RasterTypeTexture | RasterFormatMipmap | RasterFormat888);
    ASSERT_NE(raster, nullptr);
    // 16x8 halves to 8x4, 4x2, 2x1 and 1x1, which makes five levels with the first; a side that
    // reaches 1 stays there.
    EXPECT_EQ(RasterGetNumLevels(raster), 5);
    u8* pixels = RasterLock(raster, 2, RasterLockWrite);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(raster->width, 4);
    EXPECT_EQ(raster->height, 2);
    // Level 2 is four pixels wide at four bytes each, so its rows are 16 bytes apart.
    EXPECT_EQ(raster->stride, 16);
    // One lock at a time holds for the whole raster: a read of another level is refused too, and
    // the first lock stays in force for the unlock that follows.
    EXPECT_EQ(RasterLock(raster, 0, RasterLockRead), nullptr);
    EXPECT_EQ(TakeErrorCode(), ErrRasterLocked);
    RasterUnlock(raster);
    // Unlocking has to put back the level 0 size that the lock replaced, or later code would take
    // the raster for a 4x2 one.
    EXPECT_EQ(raster->width, 16);
    EXPECT_EQ(raster->height, 8);
    EXPECT_EQ(raster->pixels, nullptr);
    EXPECT_EQ(raster->privateFlags, 0);
    RasterUnlock(raster);
    EXPECT_EQ(TakeErrorCode(), ErrRasterNotLocked);

    Raster* plain = MakeRaster(16, 8, RasterTypeTexture | RasterFormat888);
    EXPECT_EQ(RasterGetNumLevels(plain), 1);
}

TEST_F(RasterTest, SubRasterLocksItsAreaOfTheParent) {
    StartDriver();
    Raster* parent = MakeRaster(8, 8, RasterTypeTexture | RasterFormat888);
    ASSERT_NE(RasterSetFromImage(parent, MakeImage(8, 8, 32, {Blue})), nullptr);
    // Made without pixels or size; RasterSubRaster then gives it its area and the parent's depth.
    Raster* sub = MakeRaster(0, 0, RasterTypeTexture | RasterDontAllocate);
    ASSERT_NE(sub, nullptr);
    // The area starts at column 2, row 4 and is three wide and two high, so it covers columns 2 to
    // 4 and rows 4 and 5.
    const RasterRect rect{2, 4, 3, 2};
    ASSERT_EQ(RasterSubRaster(sub, parent, &rect), sub);
    EXPECT_EQ(sub->depth, 32);
    ASSERT_NE(RasterLock(sub, 0, RasterLockWrite), nullptr);
    EXPECT_EQ(sub->width, 3);
    // Fill steps by the sub-raster's stride, so the second row lands in the right place only if
    // the lock reports the parent's row length rather than three pixels' worth.
    Fill(sub, Red);
    RasterUnlock(sub);
    const std::vector<u32> pixels = ReadBack(parent);
    for (i32 y = 0; y < 8; ++y)
        for (i32 x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 4 && y < 6;
            EXPECT_EQ(pixels[y * 8 + x], inside ? Red : Blue) << x << "," << y;
        }
}

TEST_F(RasterTest, CameraRasterLocksThroughACopy) {
    StartDriver();
    Raster* camera = MakeRaster(160, 120, RasterTypeCamera);
    ASSERT_NE(RasterPushContext(camera), nullptr);
    ASSERT_EQ(RasterClear(0xFF00FF00), 1);
    // BackBufferPixels gives words without alpha and with red above green and blue, so this green
    // has neither the clear's alpha byte nor the order of the Rgba constants.
    EXPECT_EQ(BackBufferPixels()[0], 0x00FF00u);

    ASSERT_NE(RasterLock(camera, 0, RasterLockWrite), nullptr);
    u32 first;
    std::memcpy(&first, camera->pixels, 4);
    // The caller of a write-only lock must fill the whole area, because what it finds there is not
    // the picture on screen.
    EXPECT_NE(first & 0xFFFFFF, 0x00FF00u) << "a write-only lock does not copy the back buffer";
    Fill(camera, Red);
    RasterUnlock(camera);
    // Column 80 of row 60, the middle of the window: the unlock has copied the written pixels to
    // the back buffer.
    EXPECT_EQ(BackBufferPixels()[160 * 60 + 80], 0xFF0000u);

    EXPECT_EQ(ReadBack(camera)[5], Red);
    RasterPopContext();
}

// A view locked every frame goes through one kept copy: each lock that reads
// finds the camera's pixels of that moment, never the last lock's, and a
// write-only lock takes a copy of its own.
TEST_F(RasterTest, CameraLocksReuseTheirCopyWithoutStalePixels) {
    StartDriver();
    Raster* camera = MakeRaster(160, 120, RasterTypeCamera);
    ASSERT_NE(RasterPushContext(camera), nullptr);
    ASSERT_EQ(RasterClear(0xFF00FF00), 1);
    ASSERT_NE(RasterLock(camera, 0, RasterLockRead | RasterLockWrite), nullptr);
    u32 first;
    std::memcpy(&first, camera->pixels, 4);
    EXPECT_EQ(first & 0xFFFFFF, 0x00FF00u);
    Fill(camera, Red);
    RasterUnlock(camera);
    EXPECT_EQ(ReadBack(camera)[7], Red);
    ASSERT_EQ(RasterClear(0xFF0000FF), 1);
    // The kept copy still held red from the last lock, so blue here shows that a reading lock
    // fetches the back buffer again.
    EXPECT_EQ(ReadBack(camera)[7], Blue);
    ASSERT_NE(RasterLock(camera, 0, RasterLockWrite), nullptr);
    std::memcpy(&first, camera->pixels, 4);
    // The kept copy is blue after the ReadBack above. Finding blue here would mean that the
    // write-only lock had been handed that copy.
    EXPECT_NE(first & 0xFFFFFF, 0x0000FFu) << "a write-only lock starts from a copy of its own";
    RasterUnlock(camera);
    RasterPopContext();
}

TEST_F(RasterTest, CameraTextureLocksThroughACopy) {
    StartDriver();
    Raster* target = MakeRaster(8, 4, RasterTypeCameraTexture);
    // A default-pool render target cannot be locked directly in Direct3D 8, so both the upload and
    // the read back pass through a copy. The two colours alternate along each row, and since the
    // width is even, every row starts with green.
    ASSERT_NE(RasterSetFromImage(target, MakeImage(8, 4, 32, {Green, Blue})), nullptr);
    EXPECT_EQ(ReadBack(target), (std::vector<u32>{Green, Blue, Green, Blue, Green, Blue, Green, Blue, Green, Blue,
                                                  Green, Blue, Green, Blue, Green, Blue, Green, Blue, Green, Blue,
                                                  Green, Blue, Green, Blue, Green, Blue, Green, Blue, Green, Blue,
                                                  Green, Blue}));
}

TEST_F(RasterTest, CameraTextureMakesItsMipLevels) {
    StartDriver();
    Raster* target = MakeRaster(4, 4, RasterTypeCameraTexture | RasterFormatMipmap | RasterFormatAutoMipmap);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(RasterGetNumLevels(target), 3);
    // The image fills level 0 alone. Blue in level 2 must therefore come from the driver building
    // the smaller levels when the write ends.
    ASSERT_NE(RasterSetFromImage(target, MakeImage(4, 4, 32, {Blue})), nullptr);
    ASSERT_NE(RasterLock(target, 2, RasterLockRead), nullptr);
    EXPECT_EQ(target->width, 1);
    // ReadBack sizes its image from the raster, so while level 2 is locked it returns that level's
    // single pixel instead of the sixteen of level 0.
    EXPECT_EQ(ReadBack(target), std::vector<u32>(1, Blue));
    RasterUnlock(target);
}

TEST_F(RasterTest, PaletteNumbersAreReusedLastFreedFirst) {
    D3DRef_Profile().p8Textures = true;
    StartDriver();
    const i32 format = RasterTypeTexture | RasterFormatPal8 | RasterFormat888;
    // These two are made with RasterCreate and not MakeRaster because the test destroys them
    // itself; a recorded raster would be left in the list as a dangling pointer.
    Raster* first = RasterCreate(4, 4, 0, format);
    Raster* second = RasterCreate(4, 4, 0, format);
    const i32 a = D3D8RasterGetExt(first)->palette->number;
    const i32 b = D3D8RasterGetExt(second)->palette->number;
    EXPECT_NE(a, b);
    RasterDestroy(first);
    RasterDestroy(second);
    Raster* third = MakeRaster(4, 4, format);
    Raster* fourth = MakeRaster(4, 4, format);
    // The numbers were freed in the order a, b, so b is handed out first and a next, as from a
    // stack.
    EXPECT_EQ(D3D8RasterGetExt(third)->palette->number, b);
    EXPECT_EQ(D3D8RasterGetExt(fourth)->palette->number, a);
}

TEST_F(RasterTest, ClearsFillTheContext) {
    StartDriver();
    Raster* texture = MakeRaster(4, 4, RasterTypeTexture | RasterFormat565);
    ASSERT_NE(RasterPushContext(texture), nullptr);
    // The clear colour is a pixel in the raster's own format: 0xF800 is full red in 565, and its
    // five bits come back as 248.
    ASSERT_EQ(RasterClear(0xF800), 1);
    EXPECT_EQ(ReadBack(texture), std::vector<u32>(16, Rgba(248, 0, 0, 255)));
    const RasterRect rect{1, 1, 2, 8};
    // Called straight through the engine's function table to clear a rectangle. It asks for rows 1
    // to 8 of a raster with four rows, so it must be cut to rows 1 to 3.
    ASSERT_EQ(engineInstance->stdFunc.function[13](nullptr, const_cast<RasterRect*>(&rect), 0x001F), 1);
    const std::vector<u32> pixels = ReadBack(texture);
    EXPECT_EQ(pixels[0], Rgba(248, 0, 0, 255));
    EXPECT_EQ(pixels[5], Rgba(0, 0, 248, 255));
    // Index 14 is column 2 of row 3, the last pixel inside both the rectangle and the raster.
    EXPECT_EQ(pixels[14], Rgba(0, 0, 248, 255)) << "cut to the raster";
    RasterPopContext();

    // A depth buffer smaller than the render target cannot be its depth
    // surface: the clear fails and the device's depth surface stays.
    for (const i32 size : {160, 64}) {
        Raster* zBuffer = MakeRaster(size, size * 3 / 4, RasterTypeZBuffer);
        ASSERT_NE(RasterPushContext(zBuffer), nullptr);
        EXPECT_EQ(RasterClear(0), size == 160 ? 1 : 0);
        IDirect3DSurface8* depth = nullptr;
        ASSERT_EQ(d3d8Driver.device->GetDepthStencilSurface(&depth), D3D_OK);
        // GetDepthStencilSurface adds a reference, which would otherwise show up as a leak. The
        // pointer is just compared after this, not used.
        depth->Release();
        EXPECT_EQ(depth, d3d8Driver.depthStencil);
        RasterPopContext();
    }
}

TEST_F(RasterTest, RenderCopiesBetweenRastersOfOneFormat) {
    StartDriver();
    Raster* destination = MakeRaster(8, 8, RasterTypeTexture | RasterFormat888);
    ASSERT_NE(RasterSetFromImage(destination, MakeImage(8, 8, 32, {Blue})), nullptr);
    Raster* source = MakeRaster(2, 2, RasterTypeTexture | RasterFormat888);
    ASSERT_NE(RasterSetFromImage(source, MakeImage(2, 2, 32, {Red})), nullptr);
    ASSERT_NE(RasterPushContext(destination), nullptr);
    // Drawing into a texture raster is a plain copy: the 2x2 source covers columns 5 and 6 of rows
    // 1 and 2, and column 4 stays blue.
    ASSERT_EQ(RasterRender(source, 5, 1), source);
    const std::vector<u32> pixels = ReadBack(destination);
    EXPECT_EQ(pixels[1 * 8 + 5], Red);
    EXPECT_EQ(pixels[2 * 8 + 6], Red);
    EXPECT_EQ(pixels[1 * 8 + 4], Blue);

    // A copy does not convert, so a source in another format is refused, as is a depth buffer.
    // Both report ErrDevice.
    Raster* other = MakeRaster(2, 2, RasterTypeTexture | RasterFormat565);
    EXPECT_EQ(RasterRender(other, 0, 0), nullptr);
    EXPECT_EQ(TakeErrorCode(), ErrDevice);
    Raster* zBuffer = MakeRaster(2, 2, RasterTypeZBuffer);
    EXPECT_EQ(RasterRender(zBuffer, 0, 0), nullptr);
    EXPECT_EQ(TakeErrorCode(), ErrDevice);
    RasterPopContext();
}

TEST_F(RasterTest, RenderDrawsTexturesIntoTheBackBuffer) {
    StartDriver();
    Raster* camera = MakeRaster(160, 120, RasterTypeCamera);
    ASSERT_NE(RasterPushContext(camera), nullptr);
    ASSERT_EQ(RasterClear(0xFF0000FF), 1);
    Raster* texture = MakeRaster(4, 4, RasterTypeTexture | RasterFormat888);
    ASSERT_NE(RasterSetFromImage(texture, MakeImage(4, 4, 32, {Red, Green})), nullptr);
    ASSERT_EQ(RasterRender(texture, 10, 20), texture);
    std::vector<u32> pixels = BackBufferPixels();
    // The range takes in one pixel around the 4x4 texture, so a picture that is shifted or
    // stretched by one shows up as well.
    for (i32 y = 19; y <= 24; ++y)
        for (i32 x = 9; x <= 14; ++x) {
            const bool inside = x >= 10 && x < 14 && y >= 20 && y < 24;
            // The texture starts at the even column 10, so its even columns, which are red, fall
            // on even screen columns.
            const u32 expected = !inside ? 0x0000FFu : (x % 2 == 0 ? 0xFF0000u : 0x00FF00u);
            EXPECT_EQ(pixels[y * 160 + x], expected) << x << "," << y;
        }

    // Scaled, and blended by the texture's alpha.
    Raster* glass = MakeRaster(2, 2, RasterTypeTexture | RasterFormat8888);
    ASSERT_NE(RasterSetFromImage(glass, MakeImage(2, 2, 32, {Rgba(255, 0, 0, 128)})), nullptr);
    const RasterRect rect{40, 40, 8, 6};
    ASSERT_EQ(RasterRenderScaled(glass, &rect), glass);
    pixels = BackBufferPixels();
    const u32 mixed = pixels[42 * 160 + 44];
    // Alpha 128 of 255 leaves about 128 of the texture's red and 127 of the blue behind it; the
    // margin of 2 allows for rounding.
    EXPECT_NEAR(static_cast<int>(mixed >> 16 & 0xFF), 128, 2);
    EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 127, 2);
    EXPECT_EQ(pixels[45 * 160 + 47], mixed);
    // The rectangle ends at column 47 and row 45, so this pixel is just below it and the next one
    // just to its right.
    EXPECT_EQ(pixels[46 * 160 + 47], 0x0000FFu);
    EXPECT_EQ(pixels[45 * 160 + 48], 0x0000FFu);
    // Starts at 1 so that the check fails if the call leaves the value alone. Engine state 1 is
    // the raster on stage 0, and none was set before the drawing.
    std::uintptr_t stage = 1;
    D3D8RenderStateGetEngine(1, &stage);
    EXPECT_EQ(stage, 0u) << "the texture state is put back";
    RasterPopContext();
}

TEST_F(RasterTest, RenderDrawsIntoAViewportOfTheCamera) {
    StartDriver();
    Raster* camera = MakeRaster(160, 120, RasterTypeCamera);
    Raster* viewport = MakeRaster(0, 0, RasterTypeCamera | RasterDontAllocate);
    const RasterRect rect{80, 60, 40, 30};
    ASSERT_EQ(RasterSubRaster(viewport, camera, &rect), viewport);
    // The whole window is cleared through the camera raster first, so that a pixel drawn outside
    // the viewport would stand out.
    ASSERT_NE(RasterPushContext(camera), nullptr);
    ASSERT_EQ(RasterClear(0xFF0000FF), 1);
    RasterPopContext();
    ASSERT_NE(RasterPushContext(viewport), nullptr);
    Raster* texture = MakeRaster(2, 2, RasterTypeTexture | RasterFormat888);
    ASSERT_NE(RasterSetFromImage(texture, MakeImage(2, 2, 32, {Red})), nullptr);
    ASSERT_EQ(RasterRender(texture, 1, 2), texture);
    RasterPopContext();
    const std::vector<u32> pixels = BackBufferPixels();
    // The viewport's corner at 80, 60 is added to the position 1, 2, so the texture begins at
    // column 81 of row 62.
    EXPECT_EQ(pixels[62 * 160 + 81], 0xFF0000u);
    EXPECT_EQ(pixels[63 * 160 + 82], 0xFF0000u);
    EXPECT_EQ(pixels[61 * 160 + 81], 0x0000FFu);
    // Where the texture would land if the viewport's offset were ignored.
    EXPECT_EQ(pixels[2 * 160 + 1], 0x0000FFu);
}

TEST_F(RasterTest, RenderDrawsIntoACameraTexture) {
    StartDriver();
    Raster* target = MakeRaster(8, 8, RasterTypeCameraTexture);
    ASSERT_NE(RasterPushContext(target), nullptr);
    ASSERT_EQ(RasterClear(0xFF00FF00), 1);
    Raster* texture = MakeRaster(2, 2, RasterTypeTexture | RasterFormat888);
    ASSERT_NE(RasterSetFromImage(texture, MakeImage(2, 2, 32, {Red})), nullptr);
    ASSERT_EQ(RasterRender(texture, 3, 5), texture);
    RasterPopContext();
    const std::vector<u32> pixels = ReadBack(target);
    for (i32 y = 0; y < 8; ++y)
        for (i32 x = 0; x < 8; ++x)
            EXPECT_EQ(pixels[y * 8 + x], x >= 3 && x < 5 && y >= 5 && y < 7 ? Red : Green) << x << "," << y;
    // The back buffer was not cleared in this test, so it must still be zero after the clear and
    // the draw into the texture.
    EXPECT_EQ(BackBufferPixels()[0], 0u) << "the back buffer is left alone";
}

TEST_F(RasterTest, DeviceResetKeepsTexturesAndRebuildsTargets) {
    D3DRef_Profile().p8Textures = true;
    StartDriver();
    Raster* texture = MakeRaster(4, 4, RasterTypeTexture | RasterFormat888);
    ASSERT_NE(RasterSetFromImage(texture, MakeImage(4, 4, 32, {Red, Green})), nullptr);
    Raster* palettised = MakeRaster(4, 4, RasterTypeTexture | RasterFormatPal8 | RasterFormat888);
    ASSERT_NE(RasterSetFromImage(palettised, MakeImage(4, 4, 32, {Blue})), nullptr);
    Raster* target = MakeRaster(16, 16, RasterTypeCameraTexture);
    Raster* ownDepth = MakeRaster(16, 16, RasterTypeZBuffer);
    Raster* sharedDepth = MakeRaster(160, 120, RasterTypeZBuffer);
    // Taken before the reset, so that the checks afterwards look at the same device palette.
    const UINT paletteNumber = static_cast<UINT>(D3D8RasterGetExt(palettised)->palette->number);
    PALETTEENTRY garbage[256] = {};
    // Overwrites the device's palette behind the driver's back. Blue can come back later only if
    // the reset sends the raster's own palette again.
    d3d8Driver.device->SetPaletteEntries(paletteNumber, garbage);

    D3DRef_LoseDevice(d3d8Driver.device);
    D3DRef_RegainDevice(d3d8Driver.device);
    // The reset must come after the device has been regained, because a device that is still lost
    // cannot be reset.
    ASSERT_EQ(D3D8DeviceReset(true), 1);

    EXPECT_EQ(ReadBack(texture)[0], Red);
    EXPECT_EQ(ReadBack(texture)[1], Green);
    PALETTEENTRY entries[256];
    ASSERT_EQ(d3d8Driver.device->GetPaletteEntries(paletteNumber, entries), D3D_OK);
    EXPECT_EQ(entries[0].peBlue, 255);
    ASSERT_NE(D3D8RasterGetExt(target)->resource, nullptr);
    // A rebuilt target has lost its old pixels, so the test fills it anew before reading and
    // checks that it is usable, not that it was kept.
    ASSERT_NE(RasterSetFromImage(target, MakeImage(16, 16, 32, {Green})), nullptr);
    EXPECT_EQ(ReadBack(target)[17], Green);
    ASSERT_NE(D3D8RasterGetExt(ownDepth)->resource, nullptr);
    EXPECT_EQ(SurfaceDesc(D3D8RasterGetExt(ownDepth)->resource).Width, 16u);
    // The driver's depth surface is read again here, after the reset, so the shared raster must
    // follow the new surface and not hold on to the old one.
    EXPECT_EQ(D3D8RasterGetExt(sharedDepth)->resource, d3d8Driver.depthStencil);
}

}  // namespace
