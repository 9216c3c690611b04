/*
 * Reads a texture dictionary from a stream and gives the caller either a complete one or null. The
 * dictionary's struct chunk supplies the texture count; each texture is then read by the device
 * through the engine's function table, checked for its extension chunk and added to the
 * dictionary. Because textures join one at a time, destroying the dictionary after a failure also
 * releases those already read.
 */
#include "renderlib/src/texdictstream.h"

#include "base/endian.h"
#include "renderlib/src/device.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/src/texture.h"

namespace {

// One native texture chunk: the device reads its struct chunk; the
// extension chunk after it carries nothing this library reads.
Texture* ReadNative(Stream* stream) {
    u32 length = 0;
    if (!StreamFindChunk(stream, ChunkTextureNative, &length, nullptr)) return nullptr;
    Texture* texture = nullptr;
    if (!engineInstance->stdFunc.function[StdFuncNativeTextureRead](&texture, stream, 0) || !texture) return nullptr;
    u32 extension = 0;
    if (!StreamFindChunk(stream, ChunkExtension, &extension, nullptr) || !StreamSkip(stream, extension)) {
        TextureDestroy(texture);
        return nullptr;
    }
    return texture;
}

}  // namespace

TexDictionary* TexDictionaryStreamRead(Stream* stream) {
    if (!stream || !engineInstance) return nullptr;
    u32 length = 0;
    u8 head[4];
    if (!StreamFindChunk(stream, ChunkTexDictionary, nullptr, nullptr) ||
        !StreamFindChunk(stream, ChunkStruct, &length, nullptr) || length != sizeof head ||
        StreamRead(stream, head, sizeof head) != sizeof head)
        return nullptr;
    // Little-endian: bytes 05 00 give five textures. The other two bytes are not used.
    const u16 count = LE_ReadU16(head);
    TexDictionary* dictionary = TexDictionaryCreate();
    if (!dictionary) return nullptr;
    for (u16 i = 0; i < count; ++i) {
        Texture* texture = ReadNative(stream);
        if (!texture) {
            TexDictionaryDestroy(dictionary);
            return nullptr;
        }
        TexDictionaryAddTexture(dictionary, texture);
    }
    u32 extension = 0;
    // Unlike a texture's extension, a missing one here does not fail the read.
    if (StreamFindChunk(stream, ChunkExtension, &extension, nullptr)) StreamSkip(stream, extension);
    return dictionary;
}
