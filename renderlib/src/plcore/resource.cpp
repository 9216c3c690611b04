/*
 * Keeps instanced data in one arena and makes room by destroying the entries that have gone unused
 * longest. Two lists hold the entries, newest at the front: new and used entries go to the front
 * of the current list, eviction takes from the back of the older list first, and each new frame
 * moves the current entries to the older list. The module has to be open before entries can be
 * allocated, since the lists and the arena pointer live in its globals.
 */
#include "renderlib/src/plcore/resource.h"

#include <cstddef>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/resheap.h"

namespace {

i32 resourcesModuleOffset = -1;
i32 resourcesModuleOpenCount = 0;

ResourcesGlobals* Globals() { return EngineModuleGlobals<ResourcesGlobals>(resourcesModuleOffset); }

ResourceEntry* EntryFromLink(LLLink* link) {
    return LLLinkGetData<ResourceEntry>(link, offsetof(ResourceEntry, link));
}

void ClearOwner(ResourceEntry* entry) {
    if (entry->ownerRef) *entry->ownerRef = nullptr;
}

// Destroys an entry that lies in the arena.
void Release(ResourcesGlobals* globals, ResourceEntry* entry) {
    // The callback goes first, while the entry, its data and the owner's pointer are all still
    // intact. The heap call goes last because the link, size and ownerRef lie inside the block it
    // gives back.
    if (entry->destroyNotify) entry->destroyNotify(entry);
    ClearOwner(entry);
    LLLinkRemove(&entry->link);
    globals->bytesInUse -= entry->size;
    ResHeapFree(entry);
}

void EmptyList(ResourcesGlobals* globals, LLLink* list) {
    while (!LLLinkIsEmpty(list)) Release(globals, EntryFromLink(list->next));
}

void EmptyArena(ResourcesGlobals* globals) {
    EmptyList(globals, globals->currentList);
    EmptyList(globals, globals->olderList);
    globals->bytesEvictedThisFrame = 0;
}

// Allocates the arena at the recorded size; none for size 0.
bool CreateArena(ResourcesGlobals* globals) {
    globals->arena = nullptr;
    if (globals->arenaSize == 0) return true;
    void* memory = engineInstance->memoryFuncs.alloc(globals->arenaSize);
    if (!memory) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, globals->arenaSize);
        globals->arenaSize = 0;
        return false;
    }
    globals->arena = ResHeapInit(memory, globals->arenaSize);
    if (!globals->arena) {
        engineInstance->memoryFuncs.free(memory);
        ErrorReport(CoreModuleId, ErrResourceArena);
        return false;
    }
    return true;
}

void DestroyArena(ResourcesGlobals* globals) {
    EmptyArena(globals);
    // The heap starts at the very beginning of the allocation, so its address is also the one to
    // free.
    engineInstance->memoryFuncs.free(globals->arena);
    globals->arena = nullptr;
}

// Throws out the oldest entry: of the older list, else of this frame's.
bool EvictOne(ResourcesGlobals* globals) {
    if (!LLLinkIsEmpty(globals->olderList)) {
        Release(globals, EntryFromLink(globals->olderList->prev));
        return true;
    }
    if (!LLLinkIsEmpty(globals->currentList)) {
        ResourceEntry* entry = EntryFromLink(globals->currentList->prev);
        globals->bytesEvictedThisFrame += entry->size;
        Release(globals, entry);
        return true;
    }
    return false;
}

ResourceEntry* Fail(ResourceEntry** ownerRef) {
    if (ownerRef) *ownerRef = nullptr;
    ErrorReport(CoreModuleId, ErrResourceArena);
    return nullptr;
}

}  // namespace

i32 ResourcesSetArenaSize(u32 bytes) {
    if (resourcesModuleOpenCount == 0) {
        engineInstance->resArenaInitSize = bytes;
        return 1;
    }
    ResourcesGlobals* globals = Globals();
    // The old arena goes first, with every entry in it, so a failure to make the new one leaves
    // none at all.
    DestroyArena(globals);
    globals->arenaSize = bytes;
    return CreateArena(globals) ? 1 : 0;
}

// The size is tested alone before the header is added to it, because a huge value could wrap the
// sum to a small one.
ResourceEntry* ResourceEntryAlloc(void* owner, ResourceEntry** ownerRef, std::size_t size,
                                  ResourceEntryDestroyCallBack destroyNotify) {
    if (resourcesModuleOpenCount == 0) return Fail(ownerRef);
    ResourcesGlobals* globals = Globals();
    // What can never fit throws nothing out.
    if (!globals->arena || size > globals->arena->maxPayload ||
        sizeof(ResourceEntry) + size > globals->arena->maxPayload)
        return Fail(ownerRef);
    void* memory;
    // Each failed try destroys one entry and tries again. Free space has to be contiguous, so more
    // bytes than requested may go before neighbouring blocks merge into a large enough one.
    while (!(memory = ResHeapAlloc(globals->arena, sizeof(ResourceEntry) + size)))
        if (!EvictOne(globals)) return Fail(ownerRef);
    auto* entry = static_cast<ResourceEntry*>(memory);
    LLLinkAddAfter(&entry->link, globals->currentList);
    entry->size = size;
    entry->owner = owner;
    entry->ownerRef = ownerRef;
    entry->destroyNotify = destroyNotify;
    globals->bytesInUse += size;
    // This address is written again when the entry is destroyed, so ownerRef has to stay valid for
    // as long as the entry lives.
    if (ownerRef) *ownerRef = entry;
    return entry;
}

i32 ResourceEntryFree(ResourceEntry* entry) {
    if (!entry) return 1;
    // Outside the arena there is no list to leave and no byte count to lower; the entry goes back
    // to memoryFuncs, so it has to have come from there.
    if (!entry->link.next) {
        if (entry->destroyNotify) entry->destroyNotify(entry);
        ClearOwner(entry);
        engineInstance->memoryFuncs.free(entry);
        return 1;
    }
    Release(Globals(), entry);
    return 1;
}

void ResourcesUseResEntry(ResourceEntry* entry) {
    if (!entry->link.next) return;
    LLLinkRemove(&entry->link);
    LLLinkAddAfter(&entry->link, Globals()->currentList);
}

i32 ResourcesEmptyArena() {
    if (resourcesModuleOpenCount > 0) EmptyArena(Globals());
    return 1;
}

void ResourcesNextFrame() {
    if (resourcesModuleOpenCount == 0) return;
    ResourcesGlobals* globals = Globals();
    // With C1 C2 current and O1 O2 older, the splice below gives C1 C2 O1 O2 on current's head.
    // The two heads then swap roles, and the emptied one collects the new frame.
    LLLink* current = globals->currentList;
    LLLink* older = globals->olderList;
    if (!LLLinkIsEmpty(older)) {
        // The older entries go after this frame's.
        older->next->prev = current->prev;
        current->prev->next = older->next;
        older->prev->next = current;
        current->prev = older->prev;
        LLLinkInitialize(older);
    }
    globals->olderList = current;
    globals->currentList = older;
    globals->bytesEvictedThisFrame = 0;
}

void* ResourcesModuleOpen(void* instance, i32 offset, i32 /*size*/) {
    resourcesModuleOffset = offset;
    ResourcesGlobals* globals = Globals();
    *globals = ResourcesGlobals{};
    LLLinkInitialize(&globals->listA);
    LLLinkInitialize(&globals->listB);
    globals->currentList = &globals->listA;
    globals->olderList = &globals->listB;
    globals->arenaSize = engineInstance->resArenaInitSize;
    if (!CreateArena(globals)) return nullptr;
    // Raised only once the arena exists, so after a failed open the functions above still treat
    // the module as closed.
    ++resourcesModuleOpenCount;
    return instance;
}

void* ResourcesModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) {
    DestroyArena(Globals());
    --resourcesModuleOpenCount;
    return instance;
}
