/*
 * Hands out slots in order and never frees one, so returned addresses stay valid.
 */
#include "engine/core/util.h"

namespace {

Util_Function g_slots[UTIL_CALLBACK_SLOTS];
u32 g_used = 0;

}  // namespace

Util_Function* Util_AddCallbackSlot(Util_Function f) {
    if (g_used == UTIL_CALLBACK_SLOTS) return nullptr;
    g_slots[g_used] = f;
    return &g_slots[g_used++];
}
