#pragma once
// The atomic module's free lists and the release of an atomic, shared by
// atomics, clumps and the module's close.
#include "renderlib/src/plcore/freelist.h"

struct Atomic;

// Null while the module is not open.
FreeList* AtomicFreeList();
FreeList* ClumpFreeList();
// AtomicDestroy without leaving the clump: for a clump's own destruction.
void AtomicRelease(Atomic* atomic);
