/*
 * Follows the anisotropy value of a texture from the byte the plug-in keeps inside the texture,
 * through its chunk in a stream, to the stage states that the Direct3D 8 driver sets. The fixture
 * limits the reference device to 8 and attaches the plug-in; textures passed to Keep are destroyed
 * before the engine stops. The tests read the stored byte straight from the texture's memory, so
 * they see what was kept and not what a later clamp makes of it.
 */
#include "renderlib/plugin/anisot/anisot.h"

#include <vector>

#include "base/endian.h"
#include "os/d3d8/d3d8.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "support/d3d8_engine.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/memorybytes.h"
#include "renderlib/src/plcore/pluginstream.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/texture.h"

namespace {

constexpr i32 AnisotId = 0x127;

Texture* MakeTexture(const char* name) {
    Texture* texture = TextureCreate(RasterCreate(8, 8, 0, RasterTypeTexture | RasterFormat8888));
    return TextureSetName(texture, name);
}

// Textures read back are made anew, with the plug-in's default.
Texture* ReadFresh(const char* name, const char*) { return MakeTexture(name); }

class Anisotropy : public D3D8Engine {
protected:
    void Profile() override { D3DRef_Profile().maxAnisotropy = 8; }
    void AttachPlugins() override { ASSERT_EQ(AnisotPluginAttach(), 1); }
    void BeforeStop() override {
        for (Texture* texture : textures) TextureDestroy(texture);
    }

    // Takes over the destruction of a texture and hands it back, so that a call can wrap the
    // expression making it. The check is an EXPECT because gtest's ASSERT macros need a function
    // returning void.
    Texture* Keep(Texture* texture) {
        EXPECT_NE(texture, nullptr);
        textures.push_back(texture);
        return texture;
    }
    // The registry's offset counts bytes from the start of the texture, hence the cast to u8
    // before indexing.
    static u8 Value(const Texture* texture) {
        return reinterpret_cast<const u8*>(texture)[PluginRegistryGetPluginOffset(TextureRegistry(), AnisotId)];
    }
    static std::vector<u8> Written(const Texture* texture) {
        return MemoryStreamBytes([&](Stream* stream) { EXPECT_NE(TextureStreamWrite(texture, stream), nullptr); });
    }
    // Works on its own copy of the bytes, which stays alive until the stream over it is closed.
    // Without a texture chunk the result stays null, and Keep reports that.
    static Texture* ReadBack(std::vector<u8> bytes) {
        MemoryBlock block{bytes.data(), bytes.size()};
        Stream* stream = StreamOpen(StreamTypeMemory, StreamAccessRead, &block);
        Texture* texture = nullptr;
        if (StreamFindChunk(stream, ChunkTexture, nullptr, nullptr)) texture = TextureStreamRead(stream);
        StreamClose(stream, nullptr);
        return texture;
    }

    std::vector<Texture*> textures;
};

TEST_F(Anisotropy, TheDeviceMaximumComesFromItsCapabilities) { EXPECT_EQ(AnisotGetMaxAnisotropy(), 8); }

TEST_F(Anisotropy, ATextureStartsAt1AndKeepsTheLowByteOfAValue) {
    Texture* texture = Keep(MakeTexture("bark"));
    EXPECT_EQ(Value(texture), 1);
    EXPECT_EQ(AnisotTextureSetAnisotropy(texture, 4), texture);
    EXPECT_EQ(Value(texture), 4);
    // 0x102 is 258; its low byte is 2.
    AnisotTextureSetAnisotropy(texture, 0x102);
    EXPECT_EQ(Value(texture), 2);
    EXPECT_EQ(AnisotTextureSetAnisotropy(nullptr, 4), nullptr);
}

TEST_F(Anisotropy, TheValueTravelsWithTheTextureAndTheDefaultIsNotWritten) {
    // Fresh textures start at 1, so a 6 after reading can only have come from the stream.
    TextureSetReadCallBack(ReadFresh);
    // Both names have four letters, so the two streams differ in length by the plug-in's chunk
    // alone.
    Texture* plain = Keep(MakeTexture("moss"));
    const std::vector<u8> plainBytes = Written(plain);
    Texture* sharp = Keep(AnisotTextureSetAnisotropy(MakeTexture("bark"), 6));
    const std::vector<u8> sharpBytes = Written(sharp);
    // One more inner chunk: a 12-byte header and one 32-bit word.
    ASSERT_EQ(sharpBytes.size(), plainBytes.size() + 16);
    // The plug-in's chunk ends the stream: its ID stands 16 bytes from the end and its value in
    // the last four.
    EXPECT_EQ(LE_ReadU32(&sharpBytes[sharpBytes.size() - 16]), static_cast<u32>(AnisotId));
    EXPECT_EQ(LE_ReadU32(&sharpBytes[sharpBytes.size() - 4]), 6u);

    Texture* readSharp = Keep(ReadBack(sharpBytes));
    EXPECT_EQ(Value(readSharp), 6);
    Texture* readPlain = Keep(ReadBack(plainBytes));
    EXPECT_EQ(Value(readPlain), 1);
}

// An extension chunk holding the plug-in's chunk with a body of n bytes.
std::vector<u8> ExtensionWith(u32 n) {
    // Two headers of 12 bytes and the body. With every byte 0x05, a body of four reads as
    // 0x05050505, whose low byte is 5.
    std::vector<u8> bytes(24 + n, 0x05);
    const u32 libraryId = ChunkLibraryId(LibraryVersion, LibraryBuild);
    // The outer length counts the inner header too: n = 4 gives 16, and 28 bytes in all.
    const u32 header[2][3] = {{ChunkExtension, 12 + n, libraryId}, {AnisotId, n, libraryId}};
    for (int h = 0; h < 2; ++h)
        for (int w = 0; w < 3; ++w) LE_WriteU32(&bytes[h * 12 + w * 4], header[h][w]);
    return bytes;
}

TEST_F(Anisotropy, DataOfAnyLengthButFourIsRefused) {
    Texture* texture = Keep(MakeTexture("bark"));
    // The accepted length comes last, and its 5 is what the final check finds in the texture.
    for (u32 n : {0u, 3u, 5u, 8u, 4u}) {
        std::vector<u8> bytes = ExtensionWith(n);
        MemoryBlock block{bytes.data(), bytes.size()};
        Stream* stream = StreamOpen(StreamTypeMemory, StreamAccessRead, &block);
        const bool read = PluginRegistryReadDataChunks(TextureRegistry(), stream, texture) != nullptr;
        StreamClose(stream, nullptr);
        EXPECT_EQ(read, n == 4) << n << " bytes";
    }
    EXPECT_EQ(Value(texture), 5);
}

// The driver binds a texture's anisotropy within the device's maximum.
TEST_F(Anisotropy, BindingClampsToTheDeviceMaximum) {
    const struct {
        i32 value;
        DWORD bound;
        DWORD minFilter;
    } cases[] = {{16, 8, D3DTEXF_ANISOTROPIC}, {3, 3, D3DTEXF_ANISOTROPIC}, {0, 1, D3DTEXF_POINT}};
    Texture* texture = Keep(MakeTexture("bark"));
    // With a nearest filter, an anisotropic one on the device can only be due to the value: 3
    // turns it on, while 0 is bound as 1 and leaves the point filter.
    texture->filterAddressing = 1;  // nearest
    for (const auto& c : cases) {
        AnisotTextureSetAnisotropy(texture, c.value);
        ASSERT_EQ(D3D8SetTexture(texture, 0), 1);
        D3D8RenderStateFlush();
        DWORD bound = 0, minFilter = 0;
        d3d8Driver.device->GetTextureStageState(0, D3DTSS_MAXANISOTROPY, &bound);
        d3d8Driver.device->GetTextureStageState(0, D3DTSS_MINFILTER, &minFilter);
        EXPECT_EQ(bound, c.bound) << c.value;
        EXPECT_EQ(minFilter, c.minFilter) << c.value;
    }
    // Leaves stage 0 without the texture, which the fixture destroys later.
    D3D8SetTexture(nullptr, 0);
}

}  // namespace
