/*
 * Manages reference-counted materials kept in a free list, and reads and writes them as chunks. A
 * material starts white, with the current default surface factors and one reference, and holds a
 * reference of its own to its texture. In the stream it is a fixed struct, a texture chunk when
 * the struct announces one, and the plug-in data; the size, write and read functions follow that
 * layout and have to change together. Plug-ins extend the object through one registry, whose
 * struct size is fixed into the free list when the module opens.
 */
#include "renderlib/world/material.h"

#include <cstring>

#include "base/endian.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/pluginstream.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/src/texture.h"
#include "renderlib/world/rights.h"

namespace {

constexpr i32 MaterialsPerBlock = 256;
// Colour bytes at 4-7, texture flag at 12, then ambient, specular and diffuse at 16, 20 and 24.
// Bytes 0-3 and 8-11 are written as zero and ignored on reading.
constexpr u32 MaterialStructBytes = 28;

PluginRegistry materialRegistry = PluginRegistryMake(static_cast<i32>(sizeof(Material)));
FreeList materialFreeListDescriptor;
i32 materialModuleOffset = -1;
i32 materialModuleOpenCount = 0;
SurfaceProperties defaultSurfaceProps = {1.0f, 1.0f, 1.0f};

// Null while the module is not open, which makes MaterialCreate fail instead of reaching for
// globals that are not there.
FreeList* Materials() {
    return materialModuleOpenCount > 0 ? EngineModuleGlobals<MaterialGlobals>(materialModuleOffset)->materialFreeList
                                       : nullptr;
}

}  // namespace

Material* MaterialCreate() {
    FreeList* materials = Materials();
    if (!materials) return nullptr;
    auto* material = static_cast<Material*>(engineInstance->freeListAlloc(materials));
    if (!material) return nullptr;
    // The registry's size is used rather than sizeof(Material), so the plug-in bytes start at zero
    // too.
    std::memset(material, 0, static_cast<std::size_t>(materialRegistry.sizeOfStruct));
    material->color = RGBA{255, 255, 255, 255};
    material->surfaceProps = defaultSurfaceProps;
    material->refCount = 1;
    if (!PluginRegistryInitObject(&materialRegistry, material)) {
        engineInstance->freeListFree(materials, material);
        return nullptr;
    }
    return material;
}

// With three references the count drops to two and nothing else happens; only the call that finds
// a count of one frees the material. Plug-in destructors run while the texture is still attached.
i32 MaterialDestroy(Material* material) {
    if (material->refCount != 1) {
        --material->refCount;
        return 1;
    }
    PluginRegistryDeInitObject(&materialRegistry, material);
    if (material->texture) TextureDestroy(material->texture);
    material->texture = nullptr;
    engineInstance->freeListFree(Materials(), material);
    return 1;
}

Material* MaterialSetTexture(Material* material, Texture* texture) {
    // The new reference is taken before the old one is dropped. Setting the texture the material
    // already has would otherwise destroy it when this was its last reference.
    if (texture) ++texture->refCount;
    if (material->texture) TextureDestroy(material->texture);
    material->texture = texture;
    return material;
}

// Null restores 1, 1, 1, not the values set before. Existing materials keep their factors, because
// MaterialCreate copies the defaults.
void MaterialSetDefaultSurfaceProperties(const SurfaceProperties* properties) {
    defaultSurfaceProps = properties ? *properties : SurfaceProperties{1.0f, 1.0f, 1.0f};
}

// Call before MaterialModuleOpen, since entries of the free list do not grow afterwards.
i32 MaterialRegisterPlugin(i32 size, u32 pluginId, PluginObjectConstructor constructor,
                           PluginObjectDestructor destructor, PluginObjectCopy copy) {
    return PluginRegistryAddPlugin(&materialRegistry, size, static_cast<i32>(pluginId), constructor, destructor,
                                   copy);
}

i32 MaterialRegisterPluginStream(u32 pluginId, PluginDataChunkReadCallBack read, PluginDataChunkWriteCallBack write,
                                 PluginDataChunkGetSizeCallBack getSize) {
    return PluginRegistryAddPluginStream(&materialRegistry, static_cast<i32>(pluginId), read, write, getSize);
}

i32 MaterialSetStreamRightsCallBack(u32 pluginId, PluginDataChunkRightsCallBack rights) {
    return PluginRegistrySetStreamRightsCallBack(&materialRegistry, static_cast<i32>(pluginId), rights);
}

const PluginRegistry* MaterialRegistry() { return &materialRegistry; }

// Leaves out the material chunk's own header. Without a texture the sum is two headers, 28 bytes
// of struct and the plug-in data; a texture adds its header and body.
u32 MaterialStreamGetSize(const Material* material) {
    u32 size = ChunkHeaderSize + MaterialStructBytes + ChunkHeaderSize;
    if (material->texture) size += ChunkHeaderSize + TextureStreamGetSize(material->texture);
    return size + static_cast<u32>(PluginRegistryGetPluginDataSize(&materialRegistry, material));
}

const Material* MaterialStreamWrite(const Material* material, Stream* stream) {
    u8 record[MaterialStructBytes] = {};
    record[4] = material->color.red;
    record[5] = material->color.green;
    record[6] = material->color.blue;
    record[7] = material->color.alpha;
    LE_WriteU32(record + 12, material->texture ? 1 : 0);
    LE_WriteF32(record + 16, material->surfaceProps.ambient);
    LE_WriteF32(record + 20, material->surfaceProps.specular);
    LE_WriteF32(record + 24, material->surfaceProps.diffuse);
    if (!StreamWriteChunkHeader(stream, ChunkMaterial, MaterialStreamGetSize(material), LibraryVersion,
                                LibraryBuild) ||
        !StreamWriteChunkHeader(stream, ChunkStruct, MaterialStructBytes, LibraryVersion, LibraryBuild) ||
        !StreamWrite(stream, record, sizeof(record)))
        return nullptr;
    if (material->texture && !TextureStreamWrite(material->texture, stream)) return nullptr;
    if (!PluginRegistryWriteDataChunks(&materialRegistry, stream, material)) return nullptr;
    return material;
}

// Expects the material chunk's header to have been read already. The caller owns the one reference
// of the result.
Material* MaterialStreamRead(Stream* stream) {
    u32 length = 0;
    if (!StreamFindChunk(stream, ChunkStruct, &length, nullptr)) return nullptr;
    // The record holds 28 bytes; a longer struct is not one this reader knows.
    if (length > MaterialStructBytes) {
        ErrorReport(CoreModuleId, ErrRead);
        return nullptr;
    }
    // A struct shorter than 28 bytes is accepted, and the fields it lacks read as zero: one of 12
    // bytes has no texture flag, so no texture is looked for.
    u8 record[MaterialStructBytes] = {};
    if (StreamRead(stream, record, length) != length) return nullptr;

    Material* material = MaterialCreate();
    if (!material) return nullptr;
    material->color = RGBA{record[4], record[5], record[6], record[7]};
    material->surfaceProps = SurfaceProperties{LE_ReadF32(record + 16), LE_ReadF32(record + 20),
                                               LE_ReadF32(record + 24)};
    if (LE_ReadU32(record + 12) != 0) {
        // A texture that is announced but absent or unreadable fails the whole material.
        Texture* texture =
            StreamFindChunk(stream, ChunkTexture, nullptr, nullptr) ? TextureStreamRead(stream) : nullptr;
        if (!texture) {
            MaterialDestroy(material);
            return nullptr;
        }
        // The reference from the reader passes straight to the material. Going through
        // MaterialSetTexture would add a second one that MaterialDestroy never drops.
        material->texture = texture;
    }
    // Pending rights are cleared first so that none left from an earlier object reach this one,
    // and again on failure. They are invoked only once all plug-in data has been read.
    RightsClearPending();
    if (!PluginRegistryReadDataChunks(&materialRegistry, stream, material)) {
        RightsClearPending();
        MaterialDestroy(material);
        return nullptr;
    }
    RightsInvokePending(&materialRegistry, material);
    return material;
}

void* MaterialModuleOpen(void* instance, i32 offset, i32 /*size*/) {
    materialModuleOffset = offset;
    MaterialGlobals* globals = EngineModuleGlobals<MaterialGlobals>(offset);
    globals->materialFreeList =
        FreeListCreateAndPreallocate(materialRegistry.sizeOfStruct, MaterialsPerBlock,
                                     static_cast<i32>(alignof(Material)), 1, &materialFreeListDescriptor);
    if (!globals->materialFreeList) return nullptr;
    // Counted only on success, so Materials() stays null after a failed opening.
    ++materialModuleOpenCount;
    return instance;
}

// Materials have to be released before this: MaterialDestroy returns the entry to the list from
// Materials(), which is null once the last opening is closed.
void* MaterialModuleClose(void* instance, i32 offset, i32 /*size*/) {
    MaterialGlobals* globals = EngineModuleGlobals<MaterialGlobals>(offset);
    FreeListDestroy(globals->materialFreeList);
    globals->materialFreeList = nullptr;
    --materialModuleOpenCount;
    return instance;
}
