#pragma once
// Typed reads and writes over the rendering core's streams: little-endian
// 32-bit words, 16-bit words, floats, matrices and padded strings, the parts
// of which the cache formats are built. Each returns 1 on success and 0 on a
// short read or a failed write.
#include "base/types.h"
#include "renderlib/src/plcore/matrix.h"
#include "renderlib/src/plcore/stream.h"

// A file-name stream on the resolved name: mode "r" reads, "w" writes, "a"
// appends (the first character decides); any other mode gives null.
Stream* Fs_OpenStream(const char* name, const char* mode);
void Fs_CloseStream(Stream* stream);

u32 Fs_ReadInt32(Stream* stream, u32* dest);
u32 Fs_ReadInt32Array(Stream* stream, u32* dest, u32 n);
u32 Fs_ReadInt16Array(Stream* stream, u16* dest, u32 n);
// n vectors of three floats.
// No step of the game reads these two layouts; kept with the readers, tests check them.
u32 Fs_ReadVector3Array(Stream* stream, f32* dest, u32 n);
// 64 bytes: right, flags, up, at, position, each vector followed by a word.
u32 Fs_ReadMatrix(Stream* stream, Matrix* dest);
// The caller has read the length L: reads the padded text, 4 x ((L + 1) / 4 + 1)
// bytes, and stores its L characters and a terminator in dest. 0 without
// reading when L + 1 exceeds capacity.
u32 Fs_ReadString(Stream* stream, char* dest, u32 capacity, u32 length);

u32 Fs_WriteInt32Array(Stream* stream, const u32* source, u32 n);
u32 Fs_WriteInt16Array(Stream* stream, const u16* source, u32 n);
u32 Fs_WriteFloatArray(Stream* stream, const f32* source, u32 n);
// No step of the game writes these two layouts; kept with the writers, tests check them.
u32 Fs_WriteVector3Array(Stream* stream, const f32* source, u32 n);
u32 Fs_WriteMatrix(Stream* stream, const Matrix* source);
// L as a word, then the L characters, a terminator and zeros up to
// 4 x ((L + 1) / 4 + 1) bytes.
u32 Fs_WriteString(Stream* stream, const char* text, u32 length);

// Bytes a padded text of length L takes after its length word.
constexpr u64 Fs_PaddedStringBytes(u64 length) { return 4 * ((length + 1) / 4 + 1); }
