/*
 * Ties an open DirectInput slot to a table of channel numbers: Mapping_Create sets up both,
 * Mapping_Update polls the slot, and Mapping_GetValue looks up an entry's channel and reads it
 * from that slot.
 */
#include "engine/platform/mapping.h"

#include "engine/core/memory.h"
#include "engine/platform/dinputdev.h"

InputMapping* Mapping_Create(u32 count, u32 kind) {
    InputMapping* m = static_cast<InputMapping*>(Mem_CallocAligned(sizeof(InputMapping), 4));
    if (!m) return nullptr;
    if (count > 0) {
        // Bounds the count so that the byte size fits 32 bits: 0x3FFFFFFF entries pass, while
        // 0x40000000 would wrap to 0 bytes.
        m->sources = count <= 0xFFFFFFFFu / sizeof(u32)
                         ? static_cast<u32*>(Mem_CallocAligned(static_cast<u32>(count * sizeof(u32)), 4))
                         : nullptr;
        if (!m->sources) {
            Mem_FreeAligned(m);
            return nullptr;
        }
    }
    m->count = count;
    m->slot = DInput_OpenSlot(kind);
    if (m->slot == DINPUT_NO_SLOT) {
        Mapping_Destroy(m);
        return nullptr;
    }
    return m;
}

void Mapping_Destroy(InputMapping* mapping) {
    if (!mapping) return;
    DInput_CloseSlot(mapping->slot);
    Mem_FreeAligned(mapping->sources);
    Mem_FreeAligned(mapping);
}

void Mapping_SetSource(InputMapping* mapping, u32 index, u32 channel) {
    if (mapping && index < mapping->count) mapping->sources[index] = channel;
}

u32 Mapping_GetSource(const InputMapping* mapping, u32 index) {
    return mapping && index < mapping->count ? mapping->sources[index] : 0;
}

u32 Mapping_Update(InputMapping* mapping, f32) { return mapping ? DInput_Poll(mapping->slot) : 0; }

// An unset entry or an index beyond the count resolves to channel 0, so that channel's value is
// returned.
i32 Mapping_GetValue(const InputMapping* mapping, u32 index) {
    return mapping ? DInput_GetChannel(mapping->slot, Mapping_GetSource(mapping, index)) : 0;
}
