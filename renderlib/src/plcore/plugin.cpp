/*
 * Lets plug-ins append their own data to library objects. A registry describes one object type:
 * each added plug-in gets an aligned range past the current end, and the recorded struct size
 * grows to cover it. The module must be opened first and plug-ins added while the engine is not
 * open; objects are then constructed, copied and destroyed by walking the registry's chain of
 * entries. Closing the module frees the entries and returns the registries to their original
 * sizes.
 */
#include "renderlib/src/plcore/plugin.h"

#include <cstdint>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/freelist.h"

namespace {

constexpr i32 EntriesPerBlock = 64;

// Null while the module is closed, so it doubles as the open flag.
FreeList* entryFreeList = nullptr;

// With plain memory the entry free list cannot enumerate its entries, so the
// registries that took plug-ins are remembered for the module close.
PluginRegistry** trackedRegistries = nullptr;
i32 numTrackedRegistries = 0;

// An allocation slot holding anything but FreeListAlloc means that entries don't come from the
// free list's blocks.
bool PlainMemory() { return engineInstance->freeListAlloc != FreeListAlloc; }

// Keeps each registry once. A registry is recorded before its plug-in is accepted, so one without
// entries may be in the array; closing copes with that.
bool TrackRegistry(PluginRegistry* registry) {
    for (i32 i = 0; i < numTrackedRegistries; ++i)
        if (trackedRegistries[i] == registry) return true;
    const std::size_t bytes = sizeof(PluginRegistry*) * static_cast<std::size_t>(numTrackedRegistries + 1);
    auto* grown = static_cast<PluginRegistry**>(engineInstance->memoryFuncs.realloc(trackedRegistries, bytes));
    if (!grown) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, bytes);
        return false;
    }
    trackedRegistries = grown;
    trackedRegistries[numTrackedRegistries++] = registry;
    return true;
}

void RegistryReset(PluginRegistry* registry) {
    registry->sizeOfStruct = registry->origSizeOfStruct;
    registry->firstRegEntry = nullptr;
    registry->lastRegEntry = nullptr;
}

// Resets the parent once for each of its entries, which is harmless when repeated. The parent must
// be read before the entry is freed.
void ReleaseEntry(void* entry, void* /*data*/) {
    RegistryReset(static_cast<PluginEntry*>(entry)->parentRegistry);
    engineInstance->freeListFree(entryFreeList, entry);
}

// Also the default destructor. As a constructor it reports success by returning the object, since
// null means failure to PluginRegistryInitObject.
void* DefaultConstructor(void* object, i32, i32) { return object; }

void* DefaultCopy(void* destination, const void*, i32, i32) { return destination; }

// With an alignment of 8, 13 becomes (13 + 7) / 8 * 8 = 16, and 16 stays 16. Working in 64 bits
// keeps sizes near the i32 limit from overflowing.
i64 RoundUp(i64 value, i64 alignment) { return (value + alignment - 1) / alignment * alignment; }

}  // namespace

PluginEntry* PluginRegistryFindEntry(const PluginRegistry* registry, i32 pluginID) {
    for (PluginEntry* entry = registry->firstRegEntry; entry; entry = entry->nextRegEntry)
        if (entry->pluginID == pluginID) return entry;
    return nullptr;
}

i32 PluginRegistryAddPlugin(PluginRegistry* registry, i32 size, i32 pluginID, PluginObjectConstructor constructCB,
                            PluginObjectDestructor destructCB, PluginObjectCopy copyCB) {
    if (!entryFreeList) return -1;
    // Growing the struct later would hand out an offset past the end of any object already
    // allocated at the old size.
    if (EngineGetOpenCount() != 0) {
        ErrorReport(CoreModuleId, ErrPluginRefused);
        return -1;
    }
    if (PlainMemory() && !TrackRegistry(registry)) return -1;
    if (const PluginEntry* existing = PluginRegistryFindEntry(registry, pluginID)) {
        ErrorReport(CoreModuleId, ErrPluginRefused);
        // A repeated ID gets the first registration's offset; the new size and callbacks are
        // ignored.
        return existing->offset;
    }
    if (size < 0) return -1;

    // With an alignment of 8, a struct of 20 bytes and a plug-in of 5 give offset 24 and a new end
    // of 32. Both ends are rounded, so the next range starts aligned too.
    const i64 offset = RoundUp(registry->sizeOfStruct, PluginDataAlignment);
    const i64 end = offset + RoundUp(size, PluginDataAlignment);
    if (end > INT32_MAX) return -1;
    // A maximum of 0 means no limit. The size checks come before the allocation, so a refusal
    // leaves the chain and struct size unchanged.
    if (registry->maxSizeOfStruct != 0 && end > registry->maxSizeOfStruct) return -1;

    auto* entry = static_cast<PluginEntry*>(engineInstance->freeListAlloc(entryFreeList));
    if (!entry) return -1;
    entry->offset = static_cast<i32>(offset);
    entry->size = size;
    entry->pluginID = pluginID;
    entry->readCB = nullptr;
    entry->writeCB = nullptr;
    entry->getSizeCB = nullptr;
    entry->alwaysCB = nullptr;
    entry->rightsCB = nullptr;
    entry->constructCB = constructCB ? constructCB : DefaultConstructor;
    entry->destructCB = destructCB ? destructCB : DefaultConstructor;
    entry->copyCB = copyCB ? copyCB : DefaultCopy;
    entry->parentRegistry = registry;
    entry->nextRegEntry = nullptr;
    // Appended at the tail, so the chain runs in order of registration and of rising offsets.
    entry->prevRegEntry = registry->lastRegEntry;
    if (registry->lastRegEntry)
        registry->lastRegEntry->nextRegEntry = entry;
    else
        registry->firstRegEntry = entry;
    registry->lastRegEntry = entry;
    registry->sizeOfStruct = static_cast<i32>(end);
    return entry->offset;
}

i32 PluginRegistryGetPluginOffset(const PluginRegistry* registry, i32 pluginID) {
    const PluginEntry* entry = PluginRegistryFindEntry(registry, pluginID);
    return entry ? entry->offset : -1;
}

const PluginRegistry* PluginRegistryInitObject(const PluginRegistry* registry, void* object) {
    for (PluginEntry* entry = registry->firstRegEntry; entry; entry = entry->nextRegEntry) {
        if (entry->constructCB(object, entry->offset, entry->size)) continue;
        // Undoes, newest first, the plug-ins already constructed. The one that failed is not
        // destructed, so its constructor must clean up after itself.
        for (PluginEntry* done = entry->prevRegEntry; done; done = done->prevRegEntry)
            done->destructCB(object, done->offset, done->size);
        return nullptr;
    }
    return registry;
}

const PluginRegistry* PluginRegistryDeInitObject(const PluginRegistry* registry, void* object) {
    // Runs backwards, so a plug-in is destructed before those registered ahead of it.
    for (PluginEntry* entry = registry->lastRegEntry; entry; entry = entry->prevRegEntry)
        entry->destructCB(object, entry->offset, entry->size);
    return registry;
}

const PluginRegistry* PluginRegistryCopyObject(const PluginRegistry* registry, void* destination,
                                               const void* source) {
    for (PluginEntry* entry = registry->firstRegEntry; entry; entry = entry->nextRegEntry)
        if (!entry->copyCB(destination, source, entry->offset, entry->size)) return nullptr;
    return registry;
}

i32 PluginModuleOpen() {
    // A second open without a close reports failure and keeps the existing list.
    if (entryFreeList) return 0;
    entryFreeList = FreeListCreateAndPreallocate(static_cast<i32>(sizeof(PluginEntry)), EntriesPerBlock,
                                                 static_cast<i32>(alignof(PluginEntry)), 1, nullptr);
    return entryFreeList ? 1 : 0;
}

i32 PluginModuleClose() {
    if (!entryFreeList) return 1;
    // The array exists only if a plug-in was added under plain memory; its entries are then
    // reached through the registries.
    if (trackedRegistries) {
        for (i32 i = 0; i < numTrackedRegistries; ++i) {
            PluginRegistry* registry = trackedRegistries[i];
            PluginEntry* entry = registry->firstRegEntry;
            while (entry) {
                // Must be read before the entry is freed.
                PluginEntry* next = entry->nextRegEntry;
                engineInstance->freeListFree(entryFreeList, entry);
                entry = next;
            }
            RegistryReset(registry);
        }
        engineInstance->memoryFuncs.free(trackedRegistries);
        trackedRegistries = nullptr;
        numTrackedRegistries = 0;
    } else {
        FreeListForAllUsed(entryFreeList, ReleaseEntry, nullptr);
    }
    FreeListDestroy(entryFreeList);
    // Allows the module to be opened again.
    entryFreeList = nullptr;
    return 1;
}
