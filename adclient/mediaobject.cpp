/*
 * Keeps the client's objects on one singly linked list, newest first. The base constructor links
 * an object and the destructor unlinks it, so code that creates or deletes one never touches the
 * list itself. The finders walk the list from its head and return pointers that stay valid only
 * until the object is deleted.
 */
#include "adclient/mediaobject.h"

#include <cstring>

#include "adclient/htmllog.h"
#include "adclient/objects.h"

namespace {

MediaObject* first = nullptr;
// Counting starts at 1, so 0 matches no object unless the counter wraps.
u32 nextId = 1;

bool TypeMatches(const MediaObject* object, u32 type) { return type == ADC_TYPE_ANY || object->type == type; }

// The class follows the type, which lets a caller downcast what it found by ADC_TYPE_CREX, for
// example. Other types, ADC_TYPE_SESSION included, give a plain MediaObject.
MediaObject* MakeObject(u32 type) {
    switch (type) {
    case ADC_TYPE_CREX: return new CCrex;
    case ADC_TYPE_INVENTORY_ELEMENT: return new CInventoryElement;
    case ADC_TYPE_ZONE: return new CZone;
    default: return new MediaObject(type);
    }
}

}  // namespace

MediaObject::MediaObject(u32 objectType) : type(objectType), id(nextId++) {
    next = first;
    first = this;
}

MediaObject::~MediaObject() {
    Adc_Free(name);
    // Walks the links rather than the objects, so unlinking the head and unlinking a later object
    // are the same write.
    for (MediaObject** link = &first; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
}

bool MediaObject::Rename(const char* text) {
    // Copied before the old name is freed: a failed copy keeps the old name, and text may point
    // into it.
    char* copy = Adc_StrDup(text);
    if (!copy) return false;
    Adc_Free(name);
    name = copy;
    return true;
}

MediaObject* Objects_First() { return first; }

MediaObject* Objects_FindById(u32 id, u32 type) {
    for (MediaObject* object = first; object; object = object->next)
        if (object->id == id && TypeMatches(object, type)) return object;
    return nullptr;
}

// When several objects share a reference id, the newest wins; objects that were never given one
// hold 0.
MediaObject* Objects_FindByReference(u32 referenceId, u32 type) {
    for (MediaObject* object = first; object; object = object->next)
        if (object->referenceId == referenceId && TypeMatches(object, type)) return object;
    return nullptr;
}

MediaObject* Objects_FindByName(const char* name, u32 type) {
    if (!name) return nullptr;
    for (MediaObject* object = first; object; object = object->next)
        if (object->name && std::strcmp(object->name, name) == 0 && TypeMatches(object, type)) return object;
    return nullptr;
}

// A null name matches nothing, so each call with one makes another unnamed object.
MediaObject* Objects_FindOrCreate(u32 type, const char* name) {
    if (MediaObject* found = Objects_FindByName(name, type)) return found;
    return Objects_Create(type, name);
}

MediaObject* Objects_Create(u32 type, const char* name) {
    MediaObject* object = MakeObject(type);
    if (!object) return nullptr;
    // The constructor has already linked the object; deleting it also takes it off the list.
    if (name && !object->Rename(name)) {
        delete object;
        return nullptr;
    }
    return object;
}

void Objects_SetAllStatus(u32 status) {
    AdLog_Log(0, "MediaObject::SetAllStatus");
    for (MediaObject* object = first; object; object = object->next) object->pendingStatus = status;
}

void Objects_CommitStatuses() {
    for (MediaObject* object = first; object; object = object->next) object->status = object->pendingStatus;
}

// Each destructor moves first to the next object, which is what ends the loop.
void Objects_DestroyAll() {
    while (first) delete first;
}
