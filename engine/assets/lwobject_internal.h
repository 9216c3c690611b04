#pragma once
// Shared pieces of the object reader: a bounded big-endian cursor over chunk
// data, array growth on the aligned heap and the chunk handlers.
#include "base/endian.h"
#include "base/types.h"
#include "engine/assets/lwobject.h"
#include "engine/core/memory.h"
#include "engine/core/strparse.h"

// Every read past the end yields 0 and clears ok; the position never passes
// the end.
struct LwoCursor {
    const u8* data;
    u32 size;
    u32 pos;
    u32 ok;

    u32 Remaining() const { return size - pos; }
    bool Take(u32 n) {
        if (!ok || n > size - pos) {
            ok = 0;
            pos = size;
            return false;
        }
        pos += n;
        return true;
    }
    u8 U8() { return Take(1) ? data[pos - 1] : 0; }
    u16 U16() { return Take(2) ? BE_ReadU16(data + pos - 2) : 0; }
    u32 U32() { return Take(4) ? BE_ReadU32(data + pos - 4) : 0; }
    f32 F32() { return Take(4) ? BE_ReadF32(data + pos - 4) : 0.0f; }
    // Two bytes, or four when the first is 0xFF (the low 24 bits count).
    u32 VX() {
        if (ok && pos < size && data[pos] == 0xFF) return U32() & 0x00FFFFFF;
        return U16();
    }
    // A zero-terminated name padded to an even length; null when no
    // terminator lies inside the data.
    const char* Name();
    // A sub-chunk: four-character id, 16-bit size, the data (padded to even).
    // False at the end or when the sub-chunk runs past the data.
    bool SubChunk(u32* id, LwoCursor* body);
};

inline LwoCursor LwoCursor_Make(const void* data, u32 size) {
    return LwoCursor{static_cast<const u8*>(data), size, 0, 1};
}

constexpr u32 LWO_ALIGN = 16;

// Grows *array to count elements; the old contents are kept, new bytes zeroed.
// False (array untouched) when the size does not fit or memory is short.
template <class T>
bool Lwo_Resize(T*& array, u64 count) {
    const u64 bytes = count * sizeof(T);
    if (count > 0xFFFFFFFFull / sizeof(T) || bytes > 0xFFFFFF00ull) return false;
    if (bytes == 0) return true;
    void* grown = Mem_ReallocAlignedZero(array, LWO_ALIGN, static_cast<u32>(bytes));
    if (!grown) return false;
    array = static_cast<T*>(grown);
    return true;
}

// Copy of the text after the last of the separators, or null.
char* Lwo_DupFileName(const char* path, const char* separators);
// The name cut to n characters, duplicated.
char* Lwo_DupRange(const char* text, u32 n);

// Chunk handlers: 0 when the chunk is corrupt in a way that makes the whole
// object unusable (the load then fails), 1 otherwise.
u32 Lwo_ReadPoints(LwoObject* object, LwoCursor data);
u32 Lwo_ReadBoundingBox(LwoObject* object, LwoCursor data);
u32 Lwo_ReadPolygons(LwoObject* object, LwoCursor data);
u32 Lwo_ReadPolygonTags(LwoObject* object, LwoCursor data);
u32 Lwo_ReadVertexMap(LwoObject* object, LwoCursor data, u32 perPolygon);
u32 Lwo_ReadTags(LwoObject* object, LwoCursor data);
u32 Lwo_ReadSurface(LwoObject* object, LwoCursor data);
u32 Lwo_ReadClip(LwoObject* object, LwoCursor data);

// Map of that name (case folded) in one of the object's map arrays, or -1.
template <class Entry>
i32 Lwo_FindMap(const LwoVertexMap<Entry>* maps, u32 count, const char* name) {
    if (!name) return -1;
    for (u32 i = 0; i < count; ++i)
        if (Str_EqualNoCase(maps[i].name, name)) return static_cast<i32>(i);
    return -1;
}
