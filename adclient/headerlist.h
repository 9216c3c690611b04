#pragma once
// An ordered list of HTTP headers (duplicates allowed).
#include "base/types.h"

struct HttpHeader {
    char* name;
    char* value;
    HttpHeader* next;
};

struct HttpHeaderList {
    HttpHeader* first;
    u32 count;
};

// Appends an entry; false when it cannot be stored.
bool Headers_Add(HttpHeaderList* list, const char* name, const char* value);
bool Headers_AddRange(HttpHeaderList* list, const char* name, u32 nameLength, const char* value, u32 valueLength);
// The value of the first entry of that name, or null.
const char* Headers_Find(const HttpHeaderList* list, const char* name);
const char* Headers_FindIgnoreCase(const HttpHeaderList* list, const char* name);
// Appends separator and text to the value of the first entry of that name.
bool Headers_AppendToValue(HttpHeaderList* list, const char* name, const char* separator, const char* text);
u32 Headers_Count(const HttpHeaderList* list);
// The entry at index in list order, or null past the end.
const HttpHeader* Headers_At(const HttpHeaderList* list, u32 index);
void Headers_Clear(HttpHeaderList* list);
