#pragma once
// Circular doubly linked lists with an embedded link; an empty list's head
// points at itself.
#include <cstddef>

struct LLLink {
    LLLink* next;
    LLLink* prev;
};

inline void LLLinkInitialize(LLLink* head) {
    head->next = head;
    head->prev = head;
}

inline bool LLLinkIsEmpty(const LLLink* head) { return head->next == head; }

// Inserts link right after `after` (after the head means at the front).
inline void LLLinkAddAfter(LLLink* link, LLLink* after) {
    link->next = after->next;
    link->prev = after;
    after->next->prev = link;
    after->next = link;
}

inline void LLLinkRemove(LLLink* link) {
    link->prev->next = link->next;
    link->next->prev = link->prev;
}

// The record that holds `link` as its member at byte offset `offset`.
template <typename T>
inline T* LLLinkGetData(LLLink* link, std::size_t offset) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(link) - offset);
}
