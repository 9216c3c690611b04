#pragma once
// The client's objects: everything the server delivers, on one global list,
// addressed by the ids the API hands out. Statuses are double-buffered: the
// library writes the pending status, and each pump copies it into the status
// the API reports.
#include "adclient/alloc.h"
#include "base/types.h"

enum : u32 {
    ADC_TYPE_ANY = 100,
    ADC_TYPE_CREX = 101,
    ADC_TYPE_INVENTORY_ELEMENT = 102,
    ADC_TYPE_ZONE = 103,
    ADC_TYPE_SESSION = 104,
};

class MediaObject : public AdcHeapObject {
public:
    // Pushes the object at the head of the list with a new id.
    explicit MediaObject(u32 type);
    // Frees the name and unlinks the object.
    virtual ~MediaObject();
    MediaObject(const MediaObject&) = delete;
    MediaObject& operator=(const MediaObject&) = delete;

    // Replaces the name by a copy of text; false when the copy fails.
    bool Rename(const char* text);

    char* name = nullptr;
    u32 type;
    u32 status = 0;
    u32 pendingStatus = 0;
    u32 id;
    u32 referenceId = 0;
    u32 spare = 0;
    MediaObject* next = nullptr;
};

// The head of the global list (null when empty).
MediaObject* Objects_First();
// An object by id; any type for ADC_TYPE_ANY.
MediaObject* Objects_FindById(u32 id, u32 type);
// An object by the server's reference id.
MediaObject* Objects_FindByReference(u32 referenceId, u32 type);
// An object by name (exact), of a type or any.
MediaObject* Objects_FindByName(const char* name, u32 type);
// The object of that name and type, made when there is none; null when it
// cannot be made.
MediaObject* Objects_FindOrCreate(u32 type, const char* name);
// A new object of that name and type, whether or not one exists; null when
// it cannot be made.
MediaObject* Objects_Create(u32 type, const char* name);
// Writes one pending status into every object.
void Objects_SetAllStatus(u32 status);
// Makes every pending status the reported status (once per pump).
void Objects_CommitStatuses();
// Destroys every object.
void Objects_DestroyAll();
