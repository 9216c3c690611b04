/*
 * Adds one byte to each texture for its maximum anisotropy and carries it through construction,
 * copying and streaming. Attaching registers the callbacks and learns the byte's offset; opening
 * an engine passes that offset to the Direct3D 8 driver, and closing resets it to 0. Attaching
 * must therefore succeed before an engine opens or a texture's value is set.
 */
#include "renderlib/plugin/anisot/anisot.h"

#include "base/endian.h"
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/src/texture.h"

namespace {

constexpr i32 AnisotPluginId = 0x127;
constexpr i32 StreamBytes = 4;

i32 textureOffset = -1;

u8& Anisotropy(void* texture, i32 offset) { return static_cast<u8*>(texture)[offset]; }
u8 Anisotropy(const void* texture, i32 offset) { return static_cast<const u8*>(texture)[offset]; }

// The driver reads the byte only while an engine with the plug-in runs: a
// later engine without it has no such byte in its textures.
void* Open(void* instance, i32, i32) {
    D3D8SetTextureAnisotropyOffset(textureOffset);
    return instance;
}

void* Close(void* instance, i32, i32) {
    D3D8SetTextureAnisotropyOffset(0);
    return instance;
}

void* Construct(void* texture, i32 offset, i32) {
    Anisotropy(texture, offset) = 1;
    return texture;
}

void* Copy(void* destination, const void* source, i32 offset, i32) {
    Anisotropy(destination, offset) = Anisotropy(source, offset);
    return destination;
}

Stream* Read(Stream* stream, i32 length, void* texture, i32 offset, i32) {
    // A chunk of another length fails the read, and the texture keeps the value it had.
    if (length != StreamBytes || !texture) return nullptr;
    u8 bytes[StreamBytes];
    if (StreamRead(stream, bytes, StreamBytes) != StreamBytes) return nullptr;
    // The stream holds a 32-bit little-endian value, of which the low byte is kept.
    Anisotropy(texture, offset) = static_cast<u8>(LE_ReadU32(bytes));
    return stream;
}

Stream* Write(Stream* stream, i32, const void* texture, i32 offset, i32) {
    // Size reports 0 under the same condition, so the two must change together.
    if (!texture || !static_cast<const Texture*>(texture)->raster) return nullptr;
    u8 bytes[StreamBytes];
    LE_WriteU32(bytes, Anisotropy(texture, offset));
    return StreamWrite(stream, bytes, StreamBytes);
}

// The default of 1 is never written.
i32 Size(const void* texture, i32 offset, i32) {
    if (!texture || !static_cast<const Texture*>(texture)->raster) return 0;
    return Anisotropy(texture, offset) != 1 ? StreamBytes : 0;
}

}  // namespace

i32 AnisotPluginAttach() {
    // Reserves no engine data; only the two callbacks around a running engine are wanted.
    if (EngineRegisterPlugin(0, AnisotPluginId, Open, Close) < 0) return 0;
    textureOffset = TextureRegisterPlugin(1, AnisotPluginId, Construct, nullptr, Copy);
    if (textureOffset < 0) return 0;
    return TextureRegisterPluginStream(AnisotPluginId, Read, Write, Size) < 0 ? 0 : 1;
}

i8 AnisotGetMaxAnisotropy() { return static_cast<i8>(D3D8GetCaps()->MaxAnisotropy); }

Texture* AnisotTextureSetAnisotropy(Texture* texture, i32 value) {
    if (!texture) return nullptr;
    // The cast drops the higher bits: 16 stays 16, but 260 becomes 4.
    Anisotropy(texture, textureOffset) = static_cast<u8>(value);
    return texture;
}
