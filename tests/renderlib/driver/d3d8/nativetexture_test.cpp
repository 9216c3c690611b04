// Native textures: the device's own form of a texture in a stream, and DXT
// blocks decoded against values worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/endian.h"
#include "os/d3d8/testhooks.h"
#include "rasterfixture.h"
#include "renderlib/driver/d3d8/d3d8dxttex.h"
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8raster.h"
#include "renderlib/driver/d3d8/d3d8texdic.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/memorybytes.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/src/texture.h"

namespace {

// The decoders write bytes in this order, so an array of these can be handed to them as plain
// memory. The defaulted comparison lets whole rows be checked at once.
struct Texel {
    u8 r, g, b, a;
    bool operator==(const Texel&) const = default;
};

std::vector<Texel> Decode(i32 (*decode)(i32, i32, u8*, const u8*), i32 width, i32 height,
                          const std::vector<u8>& blocks, i32* transparent = nullptr) {
    // The odd fill of 1, 2, 3, 4 makes a texel that the decoder never wrote stand out from a
    // decoded black or clear one.
    std::vector<Texel> texels(static_cast<std::size_t>(width * height), Texel{1, 2, 3, 4});
    const i32 result = decode(width, height, reinterpret_cast<u8*>(texels.data()), blocks.data());
    if (transparent) *transparent = result;
    return texels;
}

// Red (0xF800) and blue (0x001F); the first row takes indices 0, 1, 2, 3,
// the others index 0.
const std::vector<u8> RedBlue{0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00};
// A full five-bit channel of 31 becomes 31 x 8 = 248, not 255: the low bits are left at zero. A
// full six-bit green likewise gives 63 x 4 = 252.
constexpr Texel Red{248, 0, 0, 255};
constexpr Texel Blue{0, 0, 248, 255};

TEST(Dxt, Dxt1ColoursAndTheTransparentFourth) {
    i32 transparent = -1;
    // The first colour, 0xF800, is greater than the second, 0x001F, which selects four opaque
    // colours. The decoder therefore returns 0, for no transparent texel.
    std::vector<Texel> texels = Decode(DxtDecodeDxt1, 4, 4, RedBlue, &transparent);
    // Two thirds of one and one of the other, rounded down: 2 x 248 / 3 = 165.
    const std::vector<Texel> firstRow{Red, Blue, {165, 0, 82, 255}, {82, 0, 165, 255}};
    EXPECT_EQ(std::vector<Texel>(texels.begin(), texels.begin() + 4), firstRow);
    EXPECT_EQ(texels[15], Red);
    EXPECT_EQ(transparent, 0);

    // Equal colours: the third is their mean, the fourth transparent black.
    const std::vector<u8> equal{0xE0, 0x07, 0xE0, 0x07, 0xFE, 0x00, 0x00, 0x00};
    // Index byte 0xFE is 11 11 11 10 in binary and is read from the low bits up, so texel 0 takes
    // index 2 and the next three take index 3. The second row's byte is zero, which gives texel 4
    // the plain first colour.
    texels = Decode(DxtDecodeDxt1, 4, 4, equal, &transparent);
    EXPECT_EQ(texels[0], (Texel{0, 252, 0, 255}));
    EXPECT_EQ(texels[1], (Texel{0, 0, 0, 0}));
    EXPECT_EQ(texels[4], (Texel{0, 252, 0, 255}));
    EXPECT_EQ(transparent, 1);
}

TEST(Dxt, Dxt3ExplicitAlpha) {
    std::vector<u8> block{0xA5, 0xF0, 0, 0, 0, 0, 0, 0};  // first row's nibbles 5, A, 0, F
    block.insert(block.end(), RedBlue.begin(), RedBlue.end());
    const std::vector<Texel> texels = Decode(DxtDecodeDxt3, 4, 4, block);
    // A four-bit alpha is widened by 17, so 5 becomes 85, 10 becomes 170 and 15 becomes 255. The
    // low nibble of each byte belongs to the left texel.
    EXPECT_EQ(texels[0], (Texel{248, 0, 0, 85}));
    EXPECT_EQ(texels[1], (Texel{0, 0, 248, 170}));
    EXPECT_EQ(texels[2].a, 0);
    EXPECT_EQ(texels[3].a, 255);
    // The second row's alpha bytes are zero although its colour is a solid red, so alpha does not
    // depend on the colour half.
    EXPECT_EQ(texels[4].a, 0);
}

TEST(Dxt, Dxt5InterpolatedAlphaInBothModes) {
    struct Case {
        u8 a0, a1;
        std::vector<u8> indices;  // six bytes: two 24-bit groups of eight 3-bit indices
        std::vector<u8> alphas;   // of the first four texels
    };
    // A first alpha above the second selects eight interpolated values; otherwise there are six,
    // and indices 6 and 7 mean 0 and 255. Bytes 88 0E form 0x0E88, whose three-bit groups from the
    // low end are 0, 1, 2, 7. Results round down: 1300 / 7 gives 185.
    const std::vector<Case> cases{
        // Indices 0, 1, 2, 7: 200, 100, (6 x 200 + 100) / 7, (200 + 6 x 100) / 7.
        {200, 100, {0x88, 0x0E, 0, 0, 0, 0}, {200, 100, 185, 114}},
        // Indices 2, 5, 6, 7 of the six-value mode: (4 x 50 + 150) / 5,
        // (50 + 4 x 150) / 5, 0 and 255.
        {50, 150, {0xAA, 0x0F, 0, 0, 0, 0}, {70, 130, 0, 255}},
    };
    for (const Case& c : cases) {
        std::vector<u8> block{c.a0, c.a1};
        block.insert(block.end(), c.indices.begin(), c.indices.end());
        block.insert(block.end(), RedBlue.begin(), RedBlue.end());
        const std::vector<Texel> texels = Decode(DxtDecodeDxt5, 4, 4, block);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(texels[i].a, c.alphas[i]) << int(c.a0) << " texel " << i;
        // The colour half starts after the eight alpha bytes, and a wrong offset would show up
        // here.
        EXPECT_EQ(texels[0].r, 248);
    }
}

// Texels 8 to 15 take their indices from the second 24-bit group: here
// 1, 2, ..., 7, 0 (bytes D1 58 1F), while the first group is all index 0.
TEST(Dxt, Dxt5SecondIndexGroupGivesTheLowerHalf) {
    std::vector<u8> block{255, 0, 0, 0, 0, 0xD1, 0x58, 0x1F};
    block.insert(block.end(), RedBlue.begin(), RedBlue.end());
    const std::vector<Texel> texels = Decode(DxtDecodeDxt5, 4, 4, block);
    // (8 - i) x 255 / 7 for index i of 2..7.
    const std::vector<u8> lower{0, 218, 182, 145, 109, 72, 36, 255};
    std::vector<u8> alphas;
    for (const Texel& texel : texels) alphas.push_back(texel.a);
    // The first three index bytes are zero, so texels 0 to 7 all take the first alpha, 255.
    EXPECT_EQ(std::vector<u8>(alphas.begin(), alphas.begin() + 8), std::vector<u8>(8, 255));
    EXPECT_EQ(std::vector<u8>(alphas.begin() + 8, alphas.end()), lower);
}

TEST(Dxt, TheMarkerColourAndPartialBlocks) {
    // Colour 0 not above colour 1 in a DXT3 block: index 3 is (0, 255, 255)
    // with the block's alpha.
    std::vector<u8> block(8, 0xFF);
    block.insert(block.end(), {0x1F, 0x00, 0x00, 0xF8, 0x03, 0, 0, 0});
    EXPECT_EQ(Decode(DxtDecodeDxt3, 4, 4, block)[0], (Texel{0, 255, 255, 255}));
    // A 2 x 3 level is one block, clipped.
    const std::vector<Texel> small = Decode(DxtDecodeDxt1, 2, 3, RedBlue);
    // Output rows are packed at the level's own width of 2, so the second row follows straight
    // after Red and Blue, and the block's third and fourth columns are dropped.
    EXPECT_EQ(small, (std::vector<Texel>{Red, Blue, Red, Red, Red, Red}));
    EXPECT_EQ(DxtLevelBytes(2, 3, 1), 8u);
    // Sizes round up to whole blocks: 5 x 4 needs two blocks of 16 bytes, and 2 x 3 above needs
    // one of 8. A type outside DXT1 to DXT5 gives 0.
    EXPECT_EQ(DxtLevelBytes(5, 4, 5), 32u);
    EXPECT_EQ(DxtLevelBytes(4, 4, 6), 0u);
}

class NativeTexture : public RasterTest {
protected:
    void TearDown() override {
        // The conversion setting outlives a single test, so it is switched off here. The textures
        // go before the base class takes down what they were created on.
        D3D8NativeTextureSetConversion(0);
        for (Texture* texture : textures) TextureDestroy(texture);
        RasterTest::TearDown();
    }

    Texture* Made(Raster* raster, const char* name) {
        Texture* texture = TextureCreate(raster);
        TextureSetName(texture, name);
        TextureSetMaskName(texture, "mask");
        // The two directions get different addressing values, so swapping them on the way through
        // a stream would change the result.
        texture->filterAddressing = 2 | 3 << TextureAddressUShift | 1 << TextureAddressVShift;
        textures.push_back(texture);
        return texture;
    }

    static std::vector<u8> Written(const Texture* texture) {
        // A failed ASSERT leaves only the lambda, so the test goes on with whatever bytes were
        // written.
        return MemoryStreamBytes([&](Stream* s) { ASSERT_EQ(D3D8NativeTextureWrite(s, texture), 1); });
    }

    Texture* Read(const std::vector<u8>& bytes) {
        // The stream reads directly from the caller's bytes, and the cast only satisfies the type
        // of the block, as the stream is opened for reading.
        MemoryBlock block{const_cast<u8*>(bytes.data()), bytes.size()};
        Stream* stream = StreamOpen(StreamTypeMemory, StreamAccessRead, &block);
        Texture* texture = nullptr;
        const i32 read = D3D8NativeTextureRead(stream, &texture);
        StreamClose(stream, nullptr);
        // The return value and the pointer must agree: a refused texture leaves the pointer null.
        // Those that load are kept for TearDown to destroy.
        EXPECT_EQ(read, texture ? 1 : 0);
        if (texture) textures.push_back(texture);
        return texture;
    }

    // A stored texture made by hand: one DXT1 4 x 4 level of RedBlue, or
    // levels of them.
    static std::vector<u8> StoredDxt1(bool alpha, int levels) {
        // The body begins with 88 bytes of fixed fields. Starting from zeros leaves the unused
        // ones empty and ends the short name with a zero.
        std::vector<u8> body(88, 0);
        LE_WriteU32(body.data(), 8);
        std::memcpy(body.data() + 8, "dxt", 3);
        LE_WriteU32(body.data() + 72, RasterFormat565);
        LE_WriteU32(body.data() + 76, alpha ? 1 : 0);
        LE_WriteU16(body.data() + 80, 4);
        LE_WriteU16(body.data() + 82, 4);
        body[84] = 16;
        body[85] = static_cast<u8>(levels);
        body[86] = RasterTypeTexture;
        body[87] = 1;
        for (int level = 0; level < levels; ++level) {
            u8 size[4];
            // Even levels smaller than 4 x 4 take a whole block, so each one is 8 bytes, preceded
            // by its size.
            LE_WriteU32(size, 8);
            body.insert(body.end(), size, size + 4);
            body.insert(body.end(), RedBlue.begin(), RedBlue.end());
        }
        std::vector<u8> bytes(12);
        LE_WriteU32(bytes.data(), ChunkStruct);
        // The length counts the body without this 12-byte chunk header. The tests below therefore
        // find the first field at byte 12 and whatever follows the fixed fields at byte 100.
        LE_WriteU32(bytes.data() + 4, static_cast<u32>(body.size()));
        LE_WriteU32(bytes.data() + 8, ChunkLibraryId(LibraryVersion, LibraryBuild));
        bytes.insert(bytes.end(), body.begin(), body.end());
        return bytes;
    }

    std::vector<Texture*> textures;
};

TEST_F(NativeTexture, WrittenAndReadBackByteForByte) {
    StartDriver();
    Raster* raster = RasterCreate(8, 4, 32, RasterTypeTexture | RasterFormat8888 | RasterFormatMipmap);
    ASSERT_NE(raster, nullptr);
    for (i32 level = 0; level < RasterGetNumLevels(raster); ++level) {
        u8* pixels = RasterLock(raster, static_cast<u8>(level), RasterLockWrite);
        ASSERT_NE(pixels, nullptr);
        // The level is added in, so levels stored in the wrong order or copied from one another
        // would differ from what was written.
        for (i32 i = 0; i < raster->stride * raster->height; ++i) pixels[i] = static_cast<u8>(i * 7 + level);
        RasterUnlock(raster);
    }
    const Texture* texture = Made(raster, "kart");
    const std::vector<u8> bytes = Written(texture);
    i32 size = 0;
    ASSERT_EQ(D3D8NativeTextureSize(&size, texture), 1);
    // The announced size must cover the chunk header too, 288 bytes here.
    EXPECT_EQ(static_cast<std::size_t>(size), bytes.size());
    // 88 bytes, then levels of 8 x 4, 4 x 2, 2 x 1 and 1 x 1 at 4 bytes a pixel.
    EXPECT_EQ(bytes.size(), 12u + 88 + (4 + 128) + (4 + 32) + (4 + 8) + (4 + 4));
    EXPECT_EQ(LE_ReadU32(bytes.data() + 12), 8u);

    const Texture* read = Read(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->name, "kart");
    EXPECT_STREQ(read->mask, "mask");
    EXPECT_EQ(read->filterAddressing, texture->filterAddressing);
    // Writing the loaded texture again compares its fields and the pixels of every level in one
    // step.
    EXPECT_EQ(Written(read), bytes);
}

TEST_F(NativeTexture, PalettesAreWrittenWithTheirTexture) {
    // The profile is changed before StartDriver, so the driver starts on a device that offers
    // 8-bit palette textures.
    D3DRef_Profile().p8Textures = true;
    StartDriver();
    Raster* raster = RasterCreate(4, 4, 8, RasterTypeTexture | RasterFormatPal8 | RasterFormat8888);
    ASSERT_NE(raster, nullptr);
    u8* palette = RasterLockPalette(raster, RasterLockWrite);
    ASSERT_NE(palette, nullptr);
    // 256 entries of four bytes; the values wrap after 255, and the first four bytes are 0, 1, 2,
    // 3, which is the order looked for in the stream.
    for (int i = 0; i < 1024; ++i) palette[i] = static_cast<u8>(i);
    RasterUnlockPalette(raster);
    const std::vector<u8> bytes = Written(Made(raster, "pal"));
    ASSERT_GE(bytes.size(), 12u + 88 + 1024);
    EXPECT_EQ(std::vector<u8>(bytes.begin() + 100, bytes.begin() + 104), (std::vector<u8>{0, 1, 2, 3}));
    // A 4 x 4 level of one-byte indices takes 16 bytes.
    EXPECT_EQ(LE_ReadU32(bytes.data() + 100 + 1024), 16u) << "the level's size follows 1024 palette bytes";
    const Texture* read = Read(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Written(read), bytes);
}

TEST_F(NativeTexture, Dxt1WithoutDeviceSupportLoadsOnlyWhenConverting) {
    StartDriver();
    ASSERT_EQ(D3D8CheckTextureFormat(D3DFMT_DXT1), 0);
    EXPECT_EQ(Read(StoredDxt1(false, 1)), nullptr);

    D3D8NativeTextureSetConversion(1);
    for (bool alpha : {false, true}) {
        const Texture* texture = Read(StoredDxt1(alpha, 1));
        ASSERT_NE(texture, nullptr);
        Raster* raster = texture->raster;
        EXPECT_EQ(raster->width, 4);
        EXPECT_EQ(raster->height, 4);
        // The raster keeps its format shifted down by eight bits, so it is widened and shifted
        // back before the comparison. Stored alpha selects the format with an alpha bit.
        EXPECT_EQ(i32{raster->format} << 8 & RasterFormatPixelMask, alpha ? RasterFormat1555 : RasterFormat565);
        const std::vector<u32> pixels = ReadBack(raster);
        // The value may be 248 or 255, depending on how five bits are widened to eight, so only a
        // lower bound is checked. Red is in the low byte here and blue in bits 16 to 23.
        EXPECT_GE(pixels[0] & 0xFF, 248u) << "red";
        EXPECT_EQ(pixels[0] & 0xFFFF00, 0u) << "red";
        EXPECT_GE(pixels[1] >> 16 & 0xFF, 248u) << "blue";
        EXPECT_EQ(pixels[1] & 0xFFFF, 0u) << "blue";
    }
    // A stored level beyond what the raster holds is skipped.
    EXPECT_NE(Read(StoredDxt1(false, 3)), nullptr);
}

TEST_F(NativeTexture, DamagedTexturesAreRefused) {
    StartDriver();
    Raster* raster = RasterCreate(4, 4, 32, RasterTypeTexture | RasterFormat8888);
    const std::vector<u8> bytes = Written(Made(raster, "kart"));
    std::vector<u8> platform = bytes;
    // Byte 12 is the low byte of the body's first field, which holds 8 in a valid texture.
    platform[12] = 9;
    EXPECT_EQ(Read(platform), nullptr);
    // A level size that is not the level's.
    std::vector<u8> size = bytes;
    // The only level is 4 x 4 at four bytes a pixel, so its size field holds 64 and 60 is slightly
    // short.
    LE_WriteU32(size.data() + 100, 60);
    EXPECT_EQ(Read(size), nullptr);
    std::vector<u8> huge = bytes;
    // Still positive as a signed number but far beyond the bytes that follow, so the size has to
    // be checked before that much is read.
    LE_WriteU32(huge.data() + 100, 0x7FFFFFF0);
    EXPECT_EQ(Read(huge), nullptr);
    // The cuts fall early in the fixed fields, near their end at byte 100, and one byte before the
    // end of the pixels. Each must give no texture and a return value of 0, which Read checks.
    for (std::size_t cut : {std::size_t{20}, std::size_t{95}, bytes.size() - 1})
        EXPECT_EQ(Read(std::vector<u8>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut))), nullptr);
}

}  // namespace
