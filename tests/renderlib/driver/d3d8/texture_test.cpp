/*
 * Checks textures from the image file through to the device and back. The fixture gives each test
 * a temporary folder with a "pics" directory; Write puts small images there, Read loads them by
 * name through the engine, and ReadBack or Level returns the resulting pixels for comparison. The
 * image formats and path must be registered before a read, and the mipmapping switches and the
 * current dictionary are global state that steers it. The remaining tests send textures through
 * memory streams, as a chunk that names its files and as native data that carries the pixels.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "rasterfixture.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8rasterquery.h"
#include "renderlib/src/imageformat.h"
#include "renderlib/src/plcore/memorybytes.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/src/texture.h"
#include "renderlib/tool/bmp/bmp.h"
#include "renderlib/tool/png/png.h"
#include "support/temp_folder.h"

namespace {

constexpr u32 Red = Rgba(255, 0, 0, 255);
constexpr u32 Green = Rgba(0, 255, 0, 255);
constexpr u32 Blue = Rgba(0, 0, 255, 255);
constexpr u32 Grey = Rgba(100, 100, 100, 255);

// Textures read from image files in a folder of their own, found along the
// image path "pics\".
class TextureFiles : public RasterTest, protected TempFolder {
protected:
    // "pics" is a relative path, so the folder has to be entered before it is created. A failed
    // ASSERT_TRUE returns here and nothing is created elsewhere.
    void SetUp() override {
        RasterTest::SetUp();
        ASSERT_TRUE(EnterTempFolder("orx-textures"));
        std::filesystem::create_directory("pics");
    }
    // The list holds one entry per successful Read, so a texture returned three times is destroyed
    // three times, matching a refCount of 3. This happens before the base TearDown, while the
    // driver that the rasters belong to is still up.
    void TearDown() override {
        for (Texture* texture : textures) TextureDestroy(texture);
        RasterTest::TearDown();
        LeaveTempFolder();
    }
    // Called first in each file test, since a read needs both the formats and the path. An ASSERT
    // in this helper leaves only the helper; the test itself goes on.
    void StartWithFormats() {
        StartDriver();
        ASSERT_EQ(ImageRegisterFormat("bmp", BMPImageRead, BMPImageWrite), 1);
        ASSERT_EQ(ImageRegisterFormat("png", PNGImageRead, PNGImageWrite), 1);
        ASSERT_NE(ImageSetPath("pics\\"), nullptr);
    }
    // With depth 8, colours is the palette and indices holds one byte per pixel, row by row. The
    // copy goes through the stride because a stored row may be longer than the width: with width
    // 3, index 4 lands in row 1, column 1, at stride + 1.
    void Write(const char* file, i32 width, i32 height, i32 depth, const std::vector<u32>& colours,
               const std::vector<u8>& indices = {}) {
        Image* image = MakeImage(width, height, depth, colours);
        for (std::size_t i = 0; i < indices.size(); ++i)
            image->pixels[static_cast<i32>(i) / width * image->stride + static_cast<i32>(i) % width] = indices[i];
        const std::string path = std::string("pics\\") + file;
        const bool bmp = path.ends_with(".bmp");
        // A name that does not end in ".bmp" is written as PNG.
        ASSERT_NE(bmp ? BMPImageWrite(image, path.c_str()) : PNGImageWrite(image, path.c_str()), nullptr) << file;
    }
    // Textures obtained some other way must be added to the list by hand, or TearDown does not
    // destroy them.
    Texture* Read(const char* name, const char* mask = nullptr) {
        Texture* texture = TextureRead(name, mask);
        if (texture) textures.push_back(texture);
        return texture;
    }
    // The pixels of a mip level.
    std::vector<u32> Level(Raster* raster, u8 level) {
        // The lock selects which level ReadBack sees. EXPECT is used because ASSERT cannot appear
        // in a function that returns a value.
        EXPECT_NE(RasterLock(raster, level, RasterLockRead), nullptr);
        std::vector<u32> pixels = ReadBack(raster);
        RasterUnlock(raster);
        return pixels;
    }

    std::vector<Texture*> textures;
};

TEST_F(TextureFiles, BitmapWithAPngMaskGivesTheAlpha) {
    StartWithFormats();
    Write("kart.bmp", 2, 2, 32, {Red, Green, Blue, Grey});
    // The expected alphas equal the largest colour component of each mask pixel: (128, 64, 0)
    // gives 128 and pure blue gives 255. The mask's own alpha is 255 throughout and plays no part,
    // as black gives 0.
    Write("shade.png", 2, 2, 32, {Rgba(255, 255, 255, 255), Rgba(0, 0, 0, 255), Rgba(128, 64, 0, 255), Rgba(0, 0, 255, 255)});
    Texture* texture = Read("kart", "shade");
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->name, "kart");
    EXPECT_STREQ(texture->mask, "shade");
    ASSERT_NE(texture->raster, nullptr);
    // The raster keeps its format shifted down by 8 bits, so it is shifted back before the
    // comparison with the flag.
    EXPECT_EQ(texture->raster->format << 8, RasterFormat8888);
    EXPECT_EQ(ReadBack(texture->raster),
              (std::vector<u32>{Red, Rgba(0, 255, 0, 0), Rgba(0, 0, 255, 128), Rgba(100, 100, 100, 255)}));
    EXPECT_EQ(texture->dict, TexDictionaryGetCurrent());
    EXPECT_EQ(D3D8TextureHasAlpha(texture), 1);
}

TEST_F(TextureFiles, FoundByNameBeforeAnyFileIsRead) {
    StartWithFormats();
    Write("sign.png", 2, 1, 32, {Red, Blue});
    TexDictionary* own = TexDictionaryCreate();
    TexDictionarySetCurrent(own);
    Texture* texture = Read("sign");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->dict, own);
    // With the file gone, a later success can only come from a dictionary.
    std::filesystem::remove("pics/sign.png");

    // The different case shows that names are matched without regard to it.
    EXPECT_EQ(Read("SIGN"), texture) << "in the current dictionary";
    TexDictionarySetCurrent(nullptr);
    EXPECT_EQ(Read("sign"), texture) << "in any dictionary";
    // One reference from the first read and one from each of the two lookups.
    EXPECT_EQ(texture->refCount, 3);
    // The new current dictionary is empty, so the lookup misses and falls through to the deleted
    // file.
    TexDictionarySetCurrent(TexDictionaryCreate());
    EXPECT_EQ(Read("sign"), nullptr) << "only the current one is searched";
    EXPECT_EQ(TakeErrorCode(), ErrTextureNotFound);
}

class PaletteFiles : public TextureFiles, public ::testing::WithParamInterface<bool> {};

TEST_P(PaletteFiles, KeepTheirPaletteOnlyWithP8) {
    const bool p8 = GetParam();
    // Set before the driver starts, so that the device already has or lacks P8 textures when the
    // driver comes up.
    D3DRef_Profile().p8Textures = p8;
    StartWithFormats();
    // Indices 2, 0, 1 pick Blue, Red, Green from the palette, an order that differs from the
    // palette's own and so shows that the indices are followed.
    Write("dots.png", 3, 1, 8, {Red, Green, Blue}, {2, 0, 1});
    Texture* texture = Read("dots");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(ResourceFormat(texture->raster), p8 ? D3DFMT_P8 : D3DFMT_X8R8G8B8);
    EXPECT_EQ(ReadBack(texture->raster), (std::vector<u32>{Blue, Red, Green}));
}

INSTANTIATE_TEST_SUITE_P(Device, PaletteFiles, ::testing::Bool());

TEST_F(TextureFiles, MipLevelsComeFromLevelFiles) {
    StartWithFormats();
    // Level files carry the base name plus "m" and the level number. Each has its own colour, so a
    // level computed from level 0 would be noticed.
    Write("flag.png", 4, 4, 32, {Red});
    Write("flagm1.png", 2, 2, 32, {Green});
    Write("flagm2.png", 1, 1, 32, {Blue});
    TextureSetMipmapping(1);
    Texture* texture = Read("flag");
    // The switch is global and is turned off at once, so that it does not reach later reads or
    // tests.
    TextureSetMipmapping(0);
    ASSERT_NE(texture, nullptr);
    Raster* raster = texture->raster;
    EXPECT_EQ(raster->format << 8, RasterFormatMipmap | RasterFormat888);
    ASSERT_EQ(RasterGetNumLevels(raster), 3);
    EXPECT_EQ(Level(raster, 0), std::vector<u32>(16, Red));
    EXPECT_EQ(Level(raster, 1), std::vector<u32>(4, Green));
    EXPECT_EQ(Level(raster, 2), std::vector<u32>(1, Blue));

    std::filesystem::remove("pics/flagm2.png");
    TextureSetMipmapping(1);
    EXPECT_EQ(Read("other"), nullptr);
    Write("other.png", 4, 4, 32, {Red});
    Write("otherm1.png", 2, 2, 32, {Green});
    // Level 1 exists but the 1x1 level 2 does not; the result is no texture at all rather than one
    // with fewer levels.
    EXPECT_EQ(Read("other"), nullptr) << "a missing level file fails the read";
    EXPECT_EQ(TakeErrorCode(), ErrTextureNotFound);
    TextureSetMipmapping(0);
}

TEST_F(TextureFiles, AutomaticMipLevelsAreMadeFromLevelZero) {
    StartWithFormats();
    // Each 2x2 block has a single colour, so level 1 is exactly Red, Blue. Level 2 averages those
    // two into one pixel.
    Write("grid.png", 4, 2, 32, {Red, Red, Blue, Blue, Red, Red, Blue, Blue});
    TextureSetMipmapping(1);
    TextureSetAutoMipmapping(1);
    Texture* texture = Read("grid");
    TextureSetMipmapping(0);
    TextureSetAutoMipmapping(0);
    ASSERT_NE(texture, nullptr);
    Raster* raster = texture->raster;
    EXPECT_EQ(raster->format << 8, RasterFormatMipmap | RasterFormatAutoMipmap | RasterFormat888);
    ASSERT_EQ(RasterGetNumLevels(raster), 3);
    EXPECT_EQ(Level(raster, 1), (std::vector<u32>{Red, Blue}));
    const u32 mixed = Level(raster, 2)[0];
    // The mask keeps alpha and green, which must be 255 and 0. Red and blue are only required to
    // exceed 100, which leaves the rounding of the average, about 127, open.
    EXPECT_EQ(mixed & 0xFF00FF00u, 0xFF000000u) << "red and blue averaged";
    EXPECT_GT(mixed & 0xFF, 100u);
    EXPECT_GT(mixed >> 16 & 0xFF, 100u);

    // Writing level 0 again remakes the others.
    ASSERT_NE(RasterSetFromImage(raster, MakeImage(4, 2, 32, {Green})), nullptr);
    // Both switches are off by now, so the remaking follows from the raster itself and not from
    // the global settings.
    EXPECT_EQ(Level(raster, 2), std::vector<u32>(1, Green));
}

std::vector<u8> Streamed(const Texture* texture) {
    return MemoryStreamBytes([&](Stream* stream) { EXPECT_NE(TextureStreamWrite(texture, stream), nullptr); });
}

TEST_F(TextureFiles, TextureChunksReadTheNamedFiles) {
    StartWithFormats();
    Write("wheel.png", 2, 2, 32, {Grey, Red});
    Write("wheelm1.png", 1, 1, 32, {Blue});
    TextureSetMipmapping(1);
    Texture* texture = Read("wheel");
    TextureSetMipmapping(0);
    ASSERT_NE(texture, nullptr);
    texture->filterAddressing = 0x3305;  // a mip-mapped filter
    std::vector<u8> bytes = Streamed(texture);

    // An empty current dictionary keeps the name lookup from simply returning the texture that was
    // written.
    TexDictionarySetCurrent(TexDictionaryCreate());
    MemoryBlock block{bytes.data(), bytes.size()};
    Stream* stream = StreamOpen(StreamTypeMemory, StreamAccessRead, &block);
    ASSERT_EQ(StreamFindChunk(stream, ChunkTexture, nullptr, nullptr), 1);
    Texture* read = TextureStreamRead(stream);
    StreamClose(stream, nullptr);
    ASSERT_NE(read, nullptr);
    // This texture did not come through Read, so it is listed here for TearDown.
    textures.push_back(read);
    EXPECT_NE(read, texture);
    EXPECT_EQ(read->filterAddressing, 0x3305u);
    // Mipmapping was switched off before the chunk was read, so the level files are loaded because
    // of what the chunk carries.
    EXPECT_EQ(Level(read->raster, 1), std::vector<u32>(1, Blue)) << "levels from their files";
    EXPECT_EQ(Streamed(read), bytes);
}

}  // namespace

namespace {

// The native-texture slots write a texture in the device's form and read it
// back; without a stream they fail.
TEST_F(RasterTest, NativeTextureSlotsWriteAndReadTheDevicesForm) {
    StartDriver();
    Texture* texture = TextureCreate(MakeRaster(4, 4, RasterTypeTexture | RasterFormat565));
    ASSERT_NE(texture, nullptr);
    DeviceStandardFunction* slots = engineInstance->stdFunc.function;
    // Starts at a value no size can have, so a slot that leaves it untouched is noticed.
    i32 size = -1;
    EXPECT_EQ(slots[StdFuncNativeTextureSize](&size, texture, 0), 1);
    // The last term is the pixel data: 16 pixels of two bytes in 565, 32 bytes, for a total of
    // 136.
    EXPECT_EQ(size, 12 + 88 + 4 + 4 * 4 * 2);
    const std::vector<u8> bytes =
        MemoryStreamBytes([&](Stream* s) { ASSERT_EQ(slots[StdFuncNativeTextureWrite](s, texture, 0), 1); });
    EXPECT_EQ(bytes.size(), static_cast<std::size_t>(size));
    MemoryBlock block{const_cast<u8*>(bytes.data()), bytes.size()};
    Stream* stream = StreamOpen(StreamTypeMemory, StreamAccessRead, &block);
    Texture* read = nullptr;
    EXPECT_EQ(slots[StdFuncNativeTextureRead](&read, stream, 0), 1);
    StreamClose(stream, nullptr);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->raster->width, 4);
    TextureDestroy(read);
    // The variable still holds the pointer of the texture just destroyed, so the null below shows
    // that a failed read clears its output.
    EXPECT_EQ(slots[StdFuncNativeTextureRead](&read, nullptr, 0), 0);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(slots[StdFuncNativeTextureWrite](nullptr, texture, 0), 0);
    // Detached first, so that TextureDestroy does not reach the raster that MakeRaster returned.
    texture->raster = nullptr;
    TextureDestroy(texture);
}

}  // namespace
