/*
 * Keeps one state for the whole process, unlocked, so each draw shifts what later callers get.
 */
#include "base/crand.h"

namespace {
u32 g_state = 1;
}

int Crt_Rand() {
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFF);
}

void Crt_Srand(u32 seed) { g_state = seed; }
