/*
 * Keeps headers in a singly linked list in the order they were added, each entry owning its copies
 * of name and value. Adding walks to the tail and lookups walk from the head, so of several
 * entries with one name the oldest is found. Values returned by the lookups point into the list:
 * they end with Headers_Clear, or when Headers_AppendToValue extends that entry.
 */
#include "adclient/headerlist.h"

#include <strings.h>

#include <cstring>

#include "adclient/alloc.h"

namespace {

// The source needs no terminator, so slices of a larger text can be copied.
char* CopyRange(const char* text, u32 length) {
    auto* copy = static_cast<char*>(Adc_Alloc(length + 1u));
    if (!copy) return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

HttpHeader* FindEntry(const HttpHeaderList* list, const char* name, bool ignoreCase) {
    for (HttpHeader* entry = list->first; entry; entry = entry->next)
        if ((ignoreCase ? strcasecmp(entry->name, name) : std::strcmp(entry->name, name)) == 0) return entry;
    return nullptr;
}

}  // namespace

bool Headers_AddRange(HttpHeaderList* list, const char* name, u32 nameLength, const char* value, u32 valueLength) {
    auto* entry = static_cast<HttpHeader*>(Adc_Calloc(1, sizeof(HttpHeader)));
    if (!entry) return false;
    entry->name = CopyRange(name, nameLength);
    entry->value = CopyRange(value, valueLength);
    // Either copy may have failed. The entry is not linked yet, so the list stays as it was.
    if (!entry->name || !entry->value) {
        Adc_Free(entry->name);
        Adc_Free(entry->value);
        Adc_Free(entry);
        return false;
    }
    // link is the pointer to fill in, which makes the empty list and the tail the same case.
    HttpHeader** link = &list->first;
    while (*link) link = &(*link)->next;
    *link = entry;
    ++list->count;
    return true;
}

bool Headers_Add(HttpHeaderList* list, const char* name, const char* value) {
    return Headers_AddRange(list, name, static_cast<u32>(std::strlen(name)), value, static_cast<u32>(std::strlen(value)));
}

const char* Headers_Find(const HttpHeaderList* list, const char* name) {
    HttpHeader* entry = FindEntry(list, name, false);
    return entry ? entry->value : nullptr;
}

const char* Headers_FindIgnoreCase(const HttpHeaderList* list, const char* name) {
    HttpHeader* entry = FindEntry(list, name, true);
    return entry ? entry->value : nullptr;
}

bool Headers_AppendToValue(HttpHeaderList* list, const char* name, const char* separator, const char* text) {
    HttpHeader* entry = FindEntry(list, name, false);
    if (!entry) return false;
    const size_t old = std::strlen(entry->value), sep = std::strlen(separator), add = std::strlen(text);
    // Adding ", " and "rsa1024" to "deflate" asks for 7 + 2 + 7 + 1 = 17 bytes. The entry takes
    // the new pointer only on success.
    auto* value = static_cast<char*>(Adc_Realloc(entry->value, old + sep + add + 1));
    if (!value) return false;
    std::memcpy(value + old, separator, sep);
    std::memcpy(value + old + sep, text, add + 1);
    entry->value = value;
    return true;
}

u32 Headers_Count(const HttpHeaderList* list) { return list->count; }

const HttpHeader* Headers_At(const HttpHeaderList* list, u32 index) {
    const HttpHeader* entry = list->first;
    while (entry && index--) entry = entry->next;
    return entry;
}

void Headers_Clear(HttpHeaderList* list) {
    while (HttpHeader* entry = list->first) {
        // The head moves on before its entry is freed, as next is lost with it.
        list->first = entry->next;
        Adc_Free(entry->name);
        Adc_Free(entry->value);
        Adc_Free(entry);
    }
    list->count = 0;
}
