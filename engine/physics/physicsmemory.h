#pragma once
// The physics library's memory hooks: every block the library allocates comes
// from the engine's aligned heap.
#include "base/types.h"

void* Physics_MemAlloc(u32 size, u32 alignment);
// Never given null by the library; null is ignored.
void Physics_MemFree(void* block);
void* Physics_MemAlloc16(u32 size);
// Allocation tracking is never switched on in this engine, so there is no
// tracked block to free; the call stays for the front end's race teardown.
void Physics_FreeTrackedMemory();

// Routes the library's allocator through the hooks above.
void Physics_InstallMemoryHooks();
