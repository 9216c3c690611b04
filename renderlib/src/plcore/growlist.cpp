/*
 * Each list is a small record plus one contiguous array, both taken from the engine's memory
 * functions, so the engine instance must have these set before a list is created. Adding entries
 * reserves space at the end and returns its address for the caller to fill in. Growth may move the
 * array, so an entry's address holds only until the next add.
 */
#include "renderlib/src/plcore/growlist.h"

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"

namespace {

constexpr i32 InitialCapacity = 20;

// A failed realloc leaves the old block valid, and the list is changed only after success, so its
// entries survive a failure. The limit is tested in 64 bits, before the capacity is narrowed to
// i32.
bool Resize(GrowList* list, i64 capacity) {
    if (capacity > 0x7FFFFFFF) return false;
    const std::size_t bytes = static_cast<std::size_t>(capacity) * static_cast<std::size_t>(list->entrySize);
    void* array = engineInstance->memoryFuncs.realloc(list->array, bytes);
    if (!array) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, bytes);
        return false;
    }
    list->array = array;
    list->capacity = static_cast<i32>(capacity);
    return true;
}

}  // namespace

GrowList* GrowListCreate(i32 entrySize) {
    if (entrySize < 1) return nullptr;
    auto* list = static_cast<GrowList*>(engineInstance->memoryFuncs.alloc(sizeof(GrowList)));
    if (!list) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, sizeof(GrowList));
        return nullptr;
    }
    const std::size_t bytes = static_cast<std::size_t>(entrySize) * InitialCapacity;
    list->array = engineInstance->memoryFuncs.alloc(bytes);
    if (!list->array) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, bytes);
        engineInstance->memoryFuncs.free(list);
        return nullptr;
    }
    list->numEntries = 0;
    list->capacity = InitialCapacity;
    list->entrySize = entrySize;
    return list;
}

void* GrowListAddEntry(GrowList* list) {
    // Capacity grows by a quarter, rounded down: 20, 25, 31, 38.
    if (list->numEntries >= list->capacity &&
        !Resize(list, static_cast<i64>(list->capacity) + list->capacity / 4))
        return nullptr;
    return GrowListGetEntry(list, list->numEntries++);
}

void* GrowListAddEntries(GrowList* list, i32 n) {
    if (n < 0) return nullptr;
    // An exact fit grows too: 15 entries plus 5 at capacity 20 give 20 + 5 + 5 = 30.
    if (static_cast<i64>(list->numEntries) + n >= list->capacity &&
        !Resize(list, static_cast<i64>(list->capacity) + list->capacity / 4 + n))
        return nullptr;
    void* first = GrowListGetEntry(list, list->numEntries);
    list->numEntries += n;
    return first;
}

void* GrowListGetEntry(GrowList* list, i32 index) {
    return static_cast<u8*>(list->array) + static_cast<std::size_t>(index) * static_cast<std::size_t>(list->entrySize);
}

void* GrowListGetArray(GrowList* list) { return list->numEntries > 0 ? list->array : nullptr; }

void GrowListClear(GrowList* list) { list->numEntries = 0; }

i32 GrowListDestroy(GrowList* list) {
    if (list->array && list->capacity != 0) engineInstance->memoryFuncs.free(list->array);
    engineInstance->memoryFuncs.free(list);
    return 1;
}

// The caller must release a returned array through the engine's free function.
void* GrowListDestroyKeepArray(GrowList* list) {
    void* array = list->array;
    if (list->numEntries == 0) {
        if (array) engineInstance->memoryFuncs.free(array);
        array = nullptr;
    }
    engineInstance->memoryFuncs.free(list);
    return array;
}
