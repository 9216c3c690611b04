/*
 * Keeps a growable array of counted material pointers and turns it to and from its chunk. Append
 * and copy add a reference for each entry they store and deinitialize gives them back, so a
 * material that fills several entries is counted once for each. In the stream a shared material is
 * written once: a table of index words comes first, with -1 for an entry whose material chunk
 * follows and an earlier index for a repeat. Sizing and writing both take that choice from
 * EarlierEntry, and reading rebuilds the array in the same entry order.
 */
#include <cstring>
#include <vector>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/world/chunkbody.h"
#include "renderlib/world/material.h"

namespace {

// Entries added each time the array is full: a list grown from empty has room for 20, then 40,
// then 60.
constexpr i32 ListGrowth = 20;

// The entry that the writer names for entry i: the nearest earlier entry with
// the same material, or -1 when the material is written in full.
i32 EarlierEntry(const MaterialList* list, i32 i) {
    // Materials A, B, A, A give -1, -1, 0, 2. The reader can follow such an index because it fills
    // the entries in ascending order.
    for (i32 j = i - 1; j >= 0; --j)
        if (list->materials[j] == list->materials[i]) return j;
    return -1;
}

}  // namespace

// Overwrites the fields without releasing anything, so a list that still holds entries has to go
// through MaterialListDeinitialize instead.
MaterialList* MaterialListInitialize(MaterialList* list) {
    *list = MaterialList{};
    return list;
}

MaterialList* MaterialListDeinitialize(MaterialList* list) {
    // The references are dropped while the array that names them still exists.
    for (i32 i = 0; i < list->numMaterials; ++i) MaterialDestroy(list->materials[i]);
    if (list->materials) engineInstance->memoryFuncs.free(list->materials);
    return MaterialListInitialize(list);
}

MaterialList* MaterialListCopy(MaterialList* destination, const MaterialList* source) {
    // Whatever the destination held is overwritten, not released.
    MaterialListInitialize(destination);
    if (!source->materials) {
        destination->numMaterials = source->numMaterials;
        destination->space = source->space;
        return destination;
    }
    // The copy gets the source's whole capacity, not just its count, so that space stays true for
    // the new array.
    const std::size_t bytes = static_cast<std::size_t>(source->space) * sizeof(Material*);
    auto* materials = static_cast<Material**>(engineInstance->memoryFuncs.alloc(bytes));
    if (!materials) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, bytes);
        return nullptr;
    }
    std::memset(materials, 0, bytes);
    // Both lists point at the same materials; the added reference keeps a material alive when the
    // other list lets go of it.
    for (i32 i = 0; i < source->numMaterials; ++i) {
        materials[i] = source->materials[i];
        ++materials[i]->refCount;
    }
    destination->materials = materials;
    destination->numMaterials = source->numMaterials;
    destination->space = source->space;
    return destination;
}

i32 MaterialListAppendMaterial(MaterialList* list, Material* material) {
    // Growing comes before any other change, so on failure the count is as before and the material
    // has gained no reference.
    if (list->numMaterials >= list->space) {
        const i32 space = list->space + ListGrowth;
        const std::size_t bytes = static_cast<std::size_t>(space) * sizeof(Material*);
        void* grown = list->materials ? engineInstance->memoryFuncs.realloc(list->materials, bytes)
                                      : engineInstance->memoryFuncs.alloc(bytes);
        if (!grown) {
            ErrorReport(CoreModuleId, ErrOutOfMemory, bytes);
            return -1;
        }
        list->materials = static_cast<Material**>(grown);
        list->space = space;
    }
    ++material->refCount;
    list->materials[list->numMaterials] = material;
    return list->numMaterials++;
}

i32 MaterialListFindMaterial(const MaterialList* list, const Material* material) {
    // A material held at 0 and 2 is found at 2, unlike the stream table, which points back to
    // earlier entries.
    for (i32 i = list->numMaterials - 1; i >= 0; --i)
        if (list->materials[i] == material) return i;
    return -1;
}

u32 MaterialListStreamGetSize(const MaterialList* list) {
    // The struct chunk's header, the count and one word per entry. Materials A, B, A need 4 + 12
    // bytes after that header, then two material chunks, each with its own header.
    u32 size = ChunkHeaderSize + 4 + 4 * static_cast<u32>(list->numMaterials);
    for (i32 i = 0; i < list->numMaterials; ++i)
        if (EarlierEntry(list, i) < 0) size += ChunkHeaderSize + MaterialStreamGetSize(list->materials[i]);
    return size;
}

const MaterialList* MaterialListStreamWrite(const MaterialList* list, Stream* stream) {
    // words[0] is the count and words[i + 1] belongs to entry i: materials A, B, A give 3, -1, -1,
    // 0.
    std::vector<i32> words(static_cast<std::size_t>(list->numMaterials) + 1);
    words[0] = list->numMaterials;
    for (i32 i = 0; i < list->numMaterials; ++i) words[static_cast<std::size_t>(i) + 1] = EarlierEntry(list, i);
    const std::size_t structBytes = words.size() * 4;
    if (!StreamWriteChunkHeader(stream, ChunkMaterialList, MaterialListStreamGetSize(list), LibraryVersion,
                                LibraryBuild) ||
        !StreamWriteChunkHeader(stream, ChunkStruct, static_cast<u32>(structBytes), LibraryVersion, LibraryBuild) ||
        !StreamWriteInt32(stream, words.data(), structBytes))
        return nullptr;
    // One chunk per -1 word, in entry order. The chunks carry no entry number, so the reader
    // depends on this order.
    for (i32 i = 0; i < list->numMaterials; ++i)
        if (words[static_cast<std::size_t>(i) + 1] < 0 && !MaterialStreamWrite(list->materials[i], stream))
            return nullptr;
    return list;
}

MaterialList* MaterialListStreamRead(Stream* stream, MaterialList* list) {
    MaterialListInitialize(list);
    u32 length = 0;
    if (!StreamFindChunk(stream, ChunkStruct, &length, nullptr)) return nullptr;
    // The words are read before anything is allocated for them.
    std::vector<u8> body;
    if (!StreamReadBody(stream, length, body)) return nullptr;
    BodyReader in(body);
    i32 count = 0;
    // The count must be what the struct holds: one index word per entry.
    if (!in.I32(&count) || count < 0 || in.Left() != 4 * static_cast<u64>(count)) {
        ErrorReport(CoreModuleId, ErrRead);
        return nullptr;
    }
    if (count == 0) return list;

    const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(Material*);
    list->materials = static_cast<Material**>(engineInstance->memoryFuncs.alloc(bytes));
    if (!list->materials) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, bytes);
        return nullptr;
    }
    // With room for every entry set here, the appends below never have to grow the array, which is
    // why their results are not checked.
    list->space = count;
    bool ok = true;
    for (i32 i = 0; ok && i < count; ++i) {
        i32 index = 0;
        in.I32(&index);
        if (index != -1) {
            // Only an earlier entry can be named.
            ok = index >= 0 && index < i;
            if (ok) MaterialListAppendMaterial(list, list->materials[index]);
            else ErrorReport(CoreModuleId, ErrRead);
            continue;
        }
        Material* material =
            StreamFindChunk(stream, ChunkMaterial, nullptr, nullptr) ? MaterialStreamRead(stream) : nullptr;
        ok = material != nullptr;
        if (ok) {
            // The append takes the list's own reference and the destroy gives back the one that
            // came from reading, leaving ownership with the list.
            MaterialListAppendMaterial(list, material);
            MaterialDestroy(material);
        }
    }
    if (!ok) {
        // numMaterials counts just the entries appended so far, so the unfilled slots are not
        // touched.
        MaterialListDeinitialize(list);
        return nullptr;
    }
    return list;
}
