/*
 * Builds values from single bytes by shifting, so neither the host's byte order nor the pointer's
 * alignment matters. The signed, float and 64-bit forms go through the unsigned 16- and 32-bit
 * ones, and floats keep their exact bit pattern. Nothing checks bounds: the caller must supply as
 * many bytes as the type is wide.
 */
#pragma once
// Little-endian reads and writes of stored fields. Stored formats are always
// encoded field by field through these, never by copying structures.
#include <bit>

#include "base/types.h"

inline u16 LE_ReadU16(const void* p) {
    const u8* b = static_cast<const u8*>(p);
    // Stored bytes 34 12 (hex) give 0x1234.
    return static_cast<u16>(b[0] | (b[1] << 8));
}
inline u32 LE_ReadU32(const void* p) {
    const u8* b = static_cast<const u8*>(p);
    // Each byte is widened to u32 before its shift; as a promoted int, a top byte of 0x80 or more
    // would run into the sign bit.
    return static_cast<u32>(b[0]) | (static_cast<u32>(b[1]) << 8) | (static_cast<u32>(b[2]) << 16) |
           (static_cast<u32>(b[3]) << 24);
}
inline u64 LE_ReadU64(const void* p) {
    const u8* b = static_cast<const u8*>(p);
    // The high half must become u64 before the shift, since shifting a u32 by 32 is undefined.
    return static_cast<u64>(LE_ReadU32(b)) | (static_cast<u64>(LE_ReadU32(b + 4)) << 32);
}
// The cast reinterprets the sign bit: stored FE FF reads as -2.
inline i16 LE_ReadI16(const void* p) { return static_cast<i16>(LE_ReadU16(p)); }
inline i32 LE_ReadI32(const void* p) { return static_cast<i32>(LE_ReadU32(p)); }
inline f32 LE_ReadF32(const void* p) { return std::bit_cast<f32>(LE_ReadU32(p)); }

inline void LE_WriteU16(void* p, u16 v) {
    u8* b = static_cast<u8*>(p);
    // The cast keeps the low 8 bits, so 0x1234 is stored as 34 12.
    b[0] = static_cast<u8>(v);
    b[1] = static_cast<u8>(v >> 8);
}
inline void LE_WriteU32(void* p, u32 v) {
    u8* b = static_cast<u8*>(p);
    b[0] = static_cast<u8>(v);
    b[1] = static_cast<u8>(v >> 8);
    b[2] = static_cast<u8>(v >> 16);
    b[3] = static_cast<u8>(v >> 24);
}
inline void LE_WriteU64(void* p, u64 v) {
    u8* b = static_cast<u8*>(p);
    LE_WriteU32(b, static_cast<u32>(v));
    LE_WriteU32(b + 4, static_cast<u32>(v >> 32));
}
inline void LE_WriteI16(void* p, i16 v) { LE_WriteU16(p, static_cast<u16>(v)); }
inline void LE_WriteI32(void* p, i32 v) { LE_WriteU32(p, static_cast<u32>(v)); }
inline void LE_WriteF32(void* p, f32 v) { LE_WriteU32(p, std::bit_cast<u32>(v)); }

// Big-endian forms, for the interchange formats that store them (IFF, PNG).
inline u16 BE_ReadU16(const void* p) {
    const u8* b = static_cast<const u8*>(p);
    return static_cast<u16>((b[0] << 8) | b[1]);
}
inline u32 BE_ReadU32(const void* p) {
    const u8* b = static_cast<const u8*>(p);
    // Stored bytes 00 00 01 02 give 258.
    return (static_cast<u32>(b[0]) << 24) | (static_cast<u32>(b[1]) << 16) | (static_cast<u32>(b[2]) << 8) |
           static_cast<u32>(b[3]);
}
inline f32 BE_ReadF32(const void* p) { return std::bit_cast<f32>(BE_ReadU32(p)); }
inline void BE_WriteU16(void* p, u16 v) {
    u8* b = static_cast<u8*>(p);
    b[0] = static_cast<u8>(v >> 8);
    b[1] = static_cast<u8>(v);
}
inline void BE_WriteU32(void* p, u32 v) {
    u8* b = static_cast<u8*>(p);
    b[0] = static_cast<u8>(v >> 24);
    b[1] = static_cast<u8>(v >> 16);
    b[2] = static_cast<u8>(v >> 8);
    b[3] = static_cast<u8>(v);
}
inline void BE_WriteF32(void* p, f32 v) { BE_WriteU32(p, std::bit_cast<u32>(v)); }
