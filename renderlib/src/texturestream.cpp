/*
 * Saves a texture as a chunk holding its filter and addressing word, its name, its mask name and
 * its plugin data, and loads it back. The pixels are not part of the chunk: loading hands the two
 * names to TextureRead, with the module's mipmapping settings switched for that one call. The body
 * size is written ahead of the body, so TextureStreamGetSize and TextureStreamWrite must change
 * together.
 */
#include <cstring>

#include "base/endian.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/pluginstream.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/texture.h"

namespace {

// Longest name a texture chunk carries, with its terminator.
constexpr std::size_t ChunkNameCapacity = 128;
// Struct chunk, two string chunks and the extension chunk: their headers and
// the struct's word.
constexpr u32 FixedBodyBytes = 4 * ChunkHeaderSize + 4;
constexpr u32 ManualMipLevels = 0x10000;

// Counts the terminator and rounds up to a multiple of 4: "abc" takes 4 bytes, "abcd" takes 8.
u32 PaddedLength(const char* string) { return (static_cast<u32>(std::strlen(string)) + 1 + 3) & ~3u; }

Stream* WriteString(Stream* stream, const char* string) {
    const u32 padded = PaddedLength(string);
    const std::size_t length = std::strlen(string);
    // The padding is 1 to 4 bytes, so the text in the stream is terminated and four zeros are
    // enough.
    u8 zeros[4] = {};
    if (!StreamWriteChunkHeader(stream, ChunkString, padded, LibraryVersion, LibraryBuild) ||
        !StreamWrite(stream, string, length) || !StreamWrite(stream, zeros, padded - length))
        return nullptr;
    return stream;
}

// The next string chunk's text, at most 127 characters (the rest skipped),
// passing over chunks of other types.
bool ReadString(Stream* stream, char* buffer) {
    u32 type = 0;
    u32 length = 0;
    u32 version = 0;
    for (;;) {
        if (!StreamReadChunkHeader(stream, &type, &length, &version, nullptr)) return false;
        if (version < ChunkVersionMin || version > LibraryVersion) {
            ErrorReport(CoreModuleId, ErrBadVersion);
            return false;
        }
        if (type == ChunkString || type == ChunkWideString) break;
        if (!StreamSkip(stream, length)) return false;
    }
    const std::size_t unit = type == ChunkWideString ? 2 : 1;
    const std::size_t characters = length / unit;
    // One byte stays free for the terminator: a 200-byte narrow string keeps 127 characters and
    // leaves 73 to skip.
    const std::size_t kept = characters < ChunkNameCapacity - 1 ? characters : ChunkNameCapacity - 1;
    if (unit == 2) {
        if (kept && !StreamReadWideChars(buffer, stream, kept * 2)) return false;
    } else if (StreamRead(stream, buffer, kept) != kept) {
        return false;
    }
    buffer[kept] = '\0';
    // Counted in bytes, so the odd last byte of a wide string is skipped too and the stream ends
    // up at the next chunk.
    const std::size_t rest = length - kept * unit;
    return rest == 0 || StreamSkip(stream, rest) != nullptr;
}

// Reads the texture under the flags the stored filter mode asks for.
Texture* ReadNamed(const char* name, const char* mask, u32 word) {
    const i32 mipmapping = TextureGetMipmapping();
    const i32 autoMipmapping = TextureGetAutoMipmapping();
    const u32 filter = word & TextureFilterMask;
    const bool mipmapped = filter >= TextureFilterMipFirst && filter <= TextureFilterMipLast;
    TextureSetMipmapping(mipmapped ? 1 : 0);
    TextureSetAutoMipmapping(mipmapped && !(word & ManualMipLevels) ? 1 : 0);
    Texture* texture = TextureRead(name, mask);
    // Restored whether or not the read succeeded, as the settings are shared by later texture
    // reads.
    TextureSetMipmapping(mipmapping);
    TextureSetAutoMipmapping(autoMipmapping);
    return texture;
}

}  // namespace

u32 TextureStreamGetSize(const Texture* texture) {
    return FixedBodyBytes + PaddedLength(texture->name) + PaddedLength(texture->mask) +
           static_cast<u32>(PluginRegistryGetPluginDataSize(TextureRegistry(), texture));
}

const Texture* TextureStreamWrite(const Texture* texture, Stream* stream) {
    const Raster* raster = texture->raster;
    // The raster holds the format shifted down by 8 bits, so it is shifted back for the test;
    // without a raster the levels count as manual.
    const bool manual = !raster || !((i32{raster->format} << 8) & RasterFormatAutoMipmap);
    u8 word[4];
    LE_WriteU32(word, (texture->filterAddressing & 0xFFFF) | (manual ? ManualMipLevels : 0));
    if (!StreamWriteChunkHeader(stream, ChunkTexture, TextureStreamGetSize(texture), LibraryVersion, LibraryBuild) ||
        !StreamWriteChunkHeader(stream, ChunkStruct, sizeof(word), LibraryVersion, LibraryBuild) ||
        !StreamWrite(stream, word, sizeof(word)) || !WriteString(stream, texture->name) ||
        !WriteString(stream, texture->mask) || !PluginRegistryWriteDataChunks(TextureRegistry(), stream, texture))
        return nullptr;
    return texture;
}

// Expects the texture chunk's own header to have been read already.
Texture* TextureStreamRead(Stream* stream) {
    u32 length = 0;
    if (!StreamFindChunk(stream, ChunkStruct, &length, nullptr)) return nullptr;
    u8 bytes[4];
    if (length < sizeof(bytes)) {
        ErrorReport(CoreModuleId, ErrRead);
        return nullptr;
    }
    if (StreamRead(stream, bytes, sizeof(bytes)) != sizeof(bytes) ||
        (length > sizeof(bytes) && !StreamSkip(stream, length - sizeof(bytes))))
        return nullptr;
    u32 word = LE_ReadU32(bytes);
    // When bits 12 to 15 are empty they take the value of bits 8 to 11: 0x0102 becomes 0x1102.
    if (!(word & 0xF000)) word |= (word & 0x0F00) << 4;

    char name[ChunkNameCapacity];
    char mask[ChunkNameCapacity];
    if (!ReadString(stream, name) || !ReadString(stream, mask)) return nullptr;
    Texture* texture = ReadNamed(name, mask, word);
    if (!texture) {
        // Moves past the plugin data so that the caller can go on with what follows the texture.
        PluginRegistrySkipDataChunks(TextureRegistry(), stream);
        return nullptr;
    }
    // A higher count means the texture is shared, and its other holders keep the settings they
    // have.
    if (texture->refCount == 1) texture->filterAddressing = word & 0xFFFF;
    if (!PluginRegistryReadDataChunks(TextureRegistry(), stream, texture)) {
        TextureDestroy(texture);
        return nullptr;
    }
    return texture;
}
