/*
 * Carries plug-in data between objects and the extension chunk of a stream. The setters store
 * callbacks in the entry of a plug-in that is already registered, so registration comes first.
 * Reading, writing and measuring then walk the registry's entries in list order and hand each
 * callback the object with the entry's offset and size. Writing and measuring take their sizes
 * from one helper, which keeps the extension chunk's header in step with the inner chunks that
 * follow it.
 */
#include "renderlib/src/plcore/pluginstream.h"

#include <cstdint>

#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/stream.h"

namespace {

const PluginEntry* FindReader(const PluginRegistry* registry, u32 type) {
    for (const PluginEntry* entry = registry->firstRegEntry; entry; entry = entry->nextRegEntry)
        if (static_cast<u32>(entry->pluginID) == type && entry->readCB) return entry;
    return nullptr;
}

// The size of the chunk the plug-in writes for the object; 0 or below when
// it writes none. Only plug-ins that can write count, so that the size
// matches what is written.
i32 ChunkDataSize(const PluginEntry* entry, const void* object) {
    if (!entry->getSizeCB || !entry->writeCB) return 0;
    return entry->getSizeCB(object, entry->offset, entry->size);
}

}  // namespace

i32 PluginRegistryAddPluginStream(PluginRegistry* registry, i32 pluginID, PluginDataChunkReadCallBack readCB,
                                  PluginDataChunkWriteCallBack writeCB, PluginDataChunkGetSizeCallBack getSizeCB) {
    PluginEntry* entry = PluginRegistryFindEntry(registry, pluginID);
    if (!entry) return -1;
    entry->readCB = readCB;
    entry->writeCB = writeCB;
    entry->getSizeCB = getSizeCB;
    return entry->offset;
}

i32 PluginRegistrySetStreamAlwaysCallBack(PluginRegistry* registry, i32 pluginID,
                                          PluginDataChunkAlwaysCallBack alwaysCB) {
    PluginEntry* entry = PluginRegistryFindEntry(registry, pluginID);
    if (!entry) return -1;
    entry->alwaysCB = alwaysCB;
    return entry->offset;
}

i32 PluginRegistrySetStreamRightsCallBack(PluginRegistry* registry, i32 pluginID,
                                          PluginDataChunkRightsCallBack rightsCB) {
    PluginEntry* entry = PluginRegistryFindEntry(registry, pluginID);
    if (!entry) return -1;
    entry->rightsCB = rightsCB;
    return entry->offset;
}

i32 PluginRegistryGetPluginDataSize(const PluginRegistry* registry, const void* object) {
    i32 total = 0;
    for (const PluginEntry* entry = registry->firstRegEntry; entry; entry = entry->nextRegEntry) {
        const i32 size = ChunkDataSize(entry, object);
        // Each chunk costs its header too: bodies of 8, 0 and 20 bytes give (8 + 12) + (20 + 12) =
        // 52, the empty one adding nothing.
        if (size > 0) total += size + static_cast<i32>(ChunkHeaderSize);
    }
    return total;
}

const PluginRegistry* PluginRegistryInvokeRights(const PluginRegistry* registry, i32 pluginID, void* object,
                                                 u32 extraData) {
    const PluginEntry* entry = PluginRegistryFindEntry(registry, pluginID);
    if (!entry || !entry->rightsCB) return nullptr;
    if (entry->rightsCB(object, entry->offset, entry->size, extraData) <= 0) return nullptr;
    return registry;
}

const PluginRegistry* PluginRegistryReadDataChunks(const PluginRegistry* registry, Stream* stream, void* object) {
    // Bytes of the extension chunk still unread. For a total of 52 with bodies of 8 and 20 it goes
    // 52, 40, 32, 20, 0.
    u32 remaining = 0;
    if (!StreamFindChunk(stream, ChunkExtension, &remaining, nullptr)) return nullptr;
    while (remaining > 0) {
        u32 type = 0;
        u32 length = 0;
        // Checked before the subtraction below because remaining is unsigned: 5 - 12 would wrap to
        // a huge count and the loop would run on past the chunk.
        if (remaining < ChunkHeaderSize) {
            ErrorReport(CoreModuleId, ErrRead);
            return nullptr;
        }
        if (!StreamReadChunkHeader(stream, &type, &length, nullptr, nullptr)) return nullptr;
        remaining -= ChunkHeaderSize;
        // An inner chunk never reaches past its extension chunk.
        if (length > remaining || length > static_cast<u32>(INT32_MAX)) {
            ErrorReport(CoreModuleId, ErrRead);
            return nullptr;
        }
        if (const PluginEntry* entry = FindReader(registry, type)) {
            if (!entry->readCB(stream, static_cast<i32>(length), object, entry->offset, entry->size)) return nullptr;
        } else if (!StreamSkip(stream, length)) {
            return nullptr;
        }
        // Counts the length from the header, not what the callback took, so a read callback has to
        // consume exactly length bytes or the next header is read from the wrong place.
        remaining -= length;
    }
    // These run even for plug-ins that had no chunk in the stream, so a plug-in also hears of an
    // object whose data was absent. The first 0 fails the whole read.
    for (const PluginEntry* entry = registry->firstRegEntry; entry; entry = entry->nextRegEntry)
        if (entry->alwaysCB && !entry->alwaysCB(object, entry->offset, entry->size)) return nullptr;
    return registry;
}

const PluginRegistry* PluginRegistryWriteDataChunks(const PluginRegistry* registry, Stream* stream,
                                                    const void* object) {
    const i32 total = PluginRegistryGetPluginDataSize(registry, object);
    // An object with no plug-in data still gets an extension chunk, of length 0, which the reading
    // side looks for and would fail without.
    if (!StreamWriteChunkHeader(stream, ChunkExtension, static_cast<u32>(total), LibraryVersion, LibraryBuild))
        return nullptr;
    for (const PluginEntry* entry = registry->firstRegEntry; entry; entry = entry->nextRegEntry) {
        // The size callback runs a second time here, after the total has gone out in the header.
        // It has to give the same answer both times, and the write callback has to write exactly
        // that many bytes.
        const i32 size = ChunkDataSize(entry, object);
        if (size <= 0) continue;
        if (!StreamWriteChunkHeader(stream, static_cast<u32>(entry->pluginID), static_cast<u32>(size), LibraryVersion,
                                    LibraryBuild) ||
            !entry->writeCB(stream, size, object, entry->offset, entry->size))
            return nullptr;
    }
    return registry;
}

const PluginRegistry* PluginRegistrySkipDataChunks(const PluginRegistry* registry, Stream* stream) {
    u32 length = 0;
    if (!StreamFindChunk(stream, ChunkExtension, &length, nullptr) || !StreamSkip(stream, length)) return nullptr;
    return registry;
}
