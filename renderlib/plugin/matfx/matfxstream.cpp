// The material-effects stream extensions: a material's effect type and its
// two slots with their textures; an atomic's or sector's enabled word.
#include <bit>

#include "base/endian.h"
#include "renderlib/plugin/matfx/matfxplugin.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/texture.h"
#include "renderlib/world/material.h"

namespace {

constexpr u32 ChunkTexture = 6;
// Counted in TextureSize on top of the texture's own payload size.
constexpr i32 ChunkHeaderBytes = 12;

// Goes through a byte buffer so that the stored order is little-endian whatever the host's order
// is.
bool WriteWord(Stream* stream, u32 value) {
    u8 bytes[4];
    LE_WriteU32(bytes, value);
    return StreamWrite(stream, bytes, sizeof(bytes)) != nullptr;
}

// Stores the bit pattern, not a converted number: 1.0 is written as the word 0x3F800000.
bool WriteFloat(Stream* stream, f32 value) { return WriteWord(stream, std::bit_cast<u32>(value)); }

// A short read fails and leaves the value untouched.
bool ReadWord(Stream* stream, u32* value) {
    u8 bytes[4];
    if (StreamRead(stream, bytes, sizeof(bytes)) != sizeof(bytes)) return false;
    *value = LE_ReadU32(bytes);
    return true;
}

bool ReadFloat(Stream* stream, f32* value) {
    u32 word = 0;
    if (!ReadWord(stream, &word)) return false;
    *value = std::bit_cast<f32>(word);
    return true;
}

// The has-texture flag, then the texture's chunk when there is one.
bool WriteTexture(Stream* stream, const Texture* texture) {
    if (!WriteWord(stream, texture ? 1 : 0)) return false;
    return !texture || TextureStreamWrite(texture, stream);
}

// Must agree with WriteTexture: a null texture takes 4 bytes for the flag alone, a texture with a
// payload of 100 bytes takes 4 + 12 + 100 = 116.
i32 TextureSize(const Texture* texture) {
    return 4 + (texture ? ChunkHeaderBytes + static_cast<i32>(TextureStreamGetSize(texture)) : 0);
}

// A texture that is not there (not found, or no error at all) leaves the
// field null and reading goes on; any other failure fails the read. The
// field's old texture is released.
bool ReadTexture(Stream* stream, Texture** field) {
    if (*field) TextureDestroy(*field);
    *field = nullptr;
    u32 present = 0;
    if (!ReadWord(stream, &present)) return false;
    if (!present) return true;
    // Once the flag promises a texture, a missing chunk fails the read; only the texture read
    // itself may come back empty.
    if (!StreamFindChunk(stream, ChunkTexture, nullptr, nullptr)) return false;
    *field = TextureStreamRead(stream);
    if (*field) return true;
    ErrorRecord error{};
    ErrorGet(&error);
    if (error.errorCode == ErrNoError || error.errorCode == ErrTextureNotFound) return true;
    // The error is set again so that the caller can still ask for it after the failed read.
    ErrorSet(&error);
    return false;
}

// The kind word comes first, then the fields in the order in which ReadSlot takes them. Empty and
// transform slots write the kind alone, so the transform's matrices are not stored. A new field
// has to be added here, in SlotSize and in the reader together.
bool WriteSlot(Stream* stream, const MatFXSlot& slot) {
    if (!WriteWord(stream, static_cast<u32>(slot.kind))) return false;
    switch (slot.kind) {
    case MatFXSlotBump:
        // The bump coefficient is stored negated and ReadBump negates it back: 0.5 goes out as
        // -0.5. The bumped texture precedes the plain bump texture.
        return WriteFloat(stream, -slot.bump.coefficient) && WriteTexture(stream, slot.bump.bumpedTexture) &&
               WriteTexture(stream, slot.bump.bumpTexture);
    case MatFXSlotEnv:
        return WriteFloat(stream, slot.env.coefficient) &&
               WriteWord(stream, static_cast<u32>(slot.env.useFrameBufferAlpha)) &&
               WriteTexture(stream, slot.env.texture);
    case MatFXSlotDual:
        return WriteWord(stream, static_cast<u32>(slot.dual.srcBlend)) &&
               WriteWord(stream, static_cast<u32>(slot.dual.dstBlend)) && WriteTexture(stream, slot.dual.texture);
    default: return true;
    }
}

i32 SlotSize(const MatFXSlot& slot) {
    switch (slot.kind) {
    // The kind word, the coefficient and two textures; with both textures null this is 4 + 4 + 4 +
    // 4 = 16 bytes.
    case MatFXSlotBump: return 4 + 4 + TextureSize(slot.bump.bumpedTexture) + TextureSize(slot.bump.bumpTexture);
    case MatFXSlotEnv: return 4 + 8 + TextureSize(slot.env.texture);
    case MatFXSlotDual: return 4 + 8 + TextureSize(slot.dual.texture);
    default: return 4;
    }
}

// The bump slot keeps a stored bumped texture; with only the bump texture
// stored, the bumped one is made again from the material's base texture.
bool ReadBump(Stream* stream, Material* material, MatFXBumpData& bump) {
    f32 negated = 0.0f;
    if (!ReadFloat(stream, &negated) || !ReadTexture(stream, &bump.bumpedTexture) ||
        !ReadTexture(stream, &bump.bumpTexture))
        return false;
    bump.coefficient = -negated;
    const Texture* bumped = bump.bumpedTexture;
    if (bumped) {
        // A stored texture may have no raster or a zero width, and the inverse is then zero
        // instead of a division by zero.
        bump.invBumpWidth = bumped->raster && bumped->raster->width > 0 ? 1.0f / bumped->raster->width : 0.0f;
        return true;
    }
    Texture* bumpTexture = bump.bumpTexture;
    if (!bumpTexture) return true;
    // MatFXMaterialSetBumpTexture releases whatever the slot holds before it takes its own
    // reference. Left in the slot, the texture could be destroyed while it is being passed in.
    bump.bumpTexture = nullptr;  // the slot takes its own reference again
    const bool made = MatFXMaterialSetBumpTexture(material, bumpTexture) != nullptr;
    // Drops the reference that came from reading. The slot holds its own by now, so a count of one
    // rises to two in the call and returns to one here.
    TextureDestroy(bumpTexture);
    return made;
}

bool ReadSlot(Stream* stream, Material* material, MatFXSlot& slot) {
    u32 kind = 0;
    if (!ReadWord(stream, &kind)) return false;
    // The stored kind must be the one the effect type lays out.
    if (static_cast<i32>(kind) != slot.kind) return false;
    switch (slot.kind) {
    case MatFXSlotBump: return ReadBump(stream, material, slot.bump);
    case MatFXSlotEnv: {
        u32 useFrameBufferAlpha = 0;
        if (!ReadFloat(stream, &slot.env.coefficient) || !ReadWord(stream, &useFrameBufferAlpha)) return false;
        slot.env.useFrameBufferAlpha = static_cast<i32>(useFrameBufferAlpha);
        return ReadTexture(stream, &slot.env.texture);
    }
    case MatFXSlotDual: {
        u32 source = 0, destination = 0;
        if (!ReadWord(stream, &source) || !ReadWord(stream, &destination)) return false;
        // Blend factors go through the material's setter, while the texture is read straight into
        // the slot.
        MatFXMaterialSetDualBlendModes(material, static_cast<i32>(source), static_cast<i32>(destination));
        return ReadTexture(stream, &slot.dual.texture);
    }
    default: return true;
    }
}

// The extension's word lies inside the object, at the given byte offset from its start.
i32& EnabledWord(const void* object, i32 offset) {
    return *reinterpret_cast<i32*>(static_cast<u8*>(const_cast<void*>(object)) + offset);
}

// A length other than 4 fails before anything is read from the stream.
bool ReadEnabledWord(Stream* stream, i32 length, u32* word) { return length == 4 && ReadWord(stream, word); }

}  // namespace

Stream* MatFXMaterialStreamWrite(Stream* stream, i32, const void* object, i32, i32) {
    const MaterialEffects* effects = MatFXMaterialGetData(static_cast<const Material*>(object));
    if (!effects || !WriteWord(stream, static_cast<u32>(effects->type))) return nullptr;
    // Both slots are written whatever the type, so a record with two empty slots still takes 4 + 4
    // + 4 = 12 bytes.
    for (const MatFXSlot& slot : effects->slots)
        if (!WriteSlot(stream, slot)) return nullptr;
    return stream;
}

i32 MatFXMaterialStreamGetSize(const void* object, i32, i32) {
    const MaterialEffects* effects = MatFXMaterialGetData(static_cast<const Material*>(object));
    // A record whose type is null counts as size zero, the same as no record at all.
    if (!effects || effects->type == MatFXEffectNull) return 0;
    // The type word plus both slots: a dual slot without a texture and an empty slot give 4 + 16 +
    // 4 = 24.
    return 4 + SlotSize(effects->slots[0]) + SlotSize(effects->slots[1]);
}

Stream* MatFXMaterialStreamRead(Stream* stream, i32, void* object, i32, i32) {
    auto* material = static_cast<Material*>(object);
    u32 type = 0;
    // The effect type has to be set before the slots are read, because setting it creates the
    // record and lays out the kinds that ReadSlot compares. The material's base texture should be
    // in place too, since ReadBump may build the bumped texture from it.
    if (!ReadWord(stream, &type) || !MatFXMaterialSetEffects(material, static_cast<i32>(type))) return nullptr;
    MaterialEffects* effects = MatFXMaterialGetData(material);
    for (MatFXSlot& slot : effects->slots)
        if (!ReadSlot(stream, material, slot)) return nullptr;
    return stream;
}

Stream* MatFXObjectStreamWrite(Stream* stream, i32, const void* object, i32 offset, i32) {
    return WriteWord(stream, static_cast<u32>(EnabledWord(object, offset))) ? stream : nullptr;
}

// Zero and negative words count as not enabled and report no data.
i32 MatFXObjectStreamGetSize(const void* object, i32 offset, i32) { return EnabledWord(object, offset) > 0 ? 4 : 0; }

Stream* MatFXAtomicStreamRead(Stream* stream, i32 length, void* atomic, i32, i32) {
    u32 word = 0;
    if (!ReadEnabledWord(stream, length, &word)) return nullptr;
    // A zero word leaves the atomic as it is; it does not switch the effects off.
    if (word) MatFXAtomicEnableEffects(static_cast<Atomic*>(atomic));
    return stream;
}

Stream* MatFXWorldSectorStreamRead(Stream* stream, i32 length, void* sector, i32, i32) {
    u32 word = 0;
    if (!ReadEnabledWord(stream, length, &word)) return nullptr;
    // Sectors follow the same rule as atomics but have their own enabling call, which also gives
    // them the pipeline.
    if (word) MatFXWorldSectorEnableEffects(static_cast<WorldSector*>(sector));
    return stream;
}
