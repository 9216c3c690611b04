#pragma once
// Walking a linked list whose members may leave it on the way.
#include "renderlib/src/plcore/linklist.h"

// Calls visit on each link, taking the next link first so that visit may
// unlink the current one; stops at the first false. False when stopped.
template <typename Visit>
bool LLLinkForEach(LLLink* list, Visit visit) {
    for (LLLink* link = list->next; link != list;) {
        LLLink* next = link->next;
        if (!visit(link)) return false;
        link = next;
    }
    return true;
}
