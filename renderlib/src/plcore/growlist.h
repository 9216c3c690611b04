#pragma once
// Growable arrays of fixed-size entries.
#include "base/types.h"

struct GrowList {
    void* array;
    i32 numEntries;
    i32 capacity;   // in entries
    i32 entrySize;  // in bytes
};

// Capacity 20, the array allocated at once.
GrowList* GrowListCreate(i32 entrySize);
// Address of a new entry at the end, or null.
void* GrowListAddEntry(GrowList* list);
// Address of the first of n new entries at the end, or null.
void* GrowListAddEntries(GrowList* list, i32 n);
// No bound check.
void* GrowListGetEntry(GrowList* list, i32 index);
// Null when the list is empty.
// The game does not call it; part of the library's interface.
void* GrowListGetArray(GrowList* list);
void GrowListClear(GrowList* list);
i32 GrowListDestroy(GrowList* list);
// Frees the list record and hands its array to the caller (null, and the
// array freed, when the list is empty).
void* GrowListDestroyKeepArray(GrowList* list);
