#pragma once
// A table of 20 callback slots: stable addresses of function pointers that
// callers hand on.
#include "base/types.h"

constexpr u32 UTIL_CALLBACK_SLOTS = 20;

using Util_Function = void (*)();

// Stores f in the next free slot and returns the slot; null when all are used.
Util_Function* Util_AddCallbackSlot(Util_Function f);
