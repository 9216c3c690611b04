#include "renderlib/src/plcore/pluginstream.h"

namespace {

constexpr i32 ChunkHeaderSize = 12;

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
        // Only plug-ins that can write their chunk count, so that the size
        // matches what is written.
        if (!entry->getSizeCB || !entry->writeCB) continue;
        const i32 size = entry->getSizeCB(object, entry->offset, entry->size);
        if (size > 0) total += size + ChunkHeaderSize;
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
