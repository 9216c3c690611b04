#pragma once
// Channel mappings: which channel of a DirectInput slot feeds each numbered
// action channel.
#include "base/types.h"

struct InputMapping {
    u8 slot;
    u32 count;
    u32* sources;  // slot channel per entry, 0 when unset
};

// Opens a slot of that kind; null when none is free.
InputMapping* Mapping_Create(u32 count, u32 kind);
void Mapping_Destroy(InputMapping* mapping);
// Entries beyond the count are ignored (read as 0).
void Mapping_SetSource(InputMapping* mapping, u32 index, u32 channel);
u32 Mapping_GetSource(const InputMapping* mapping, u32 index);
// Polls the slot; 0 when it has no valid data or is not acquired.
u32 Mapping_Update(InputMapping* mapping, f32 dt);
// The DirectInput value of the entry's source channel.
i32 Mapping_GetValue(const InputMapping* mapping, u32 index);
