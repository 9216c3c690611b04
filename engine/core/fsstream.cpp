/*
 * Converts between in-memory values and the little-endian bytes of a stream, whatever the
 * machine's own byte order. The array functions go through ReadWords or WriteWords, which move the
 * data in chunks on the stack, while matrices and strings use ReadBytes and WriteBytes directly.
 * Nothing is rewound on failure, so the stream position and a partly filled array should not be
 * relied on after a 0.
 */
#include "engine/core/fsstream.h"

#include <cstring>

#include "base/endian.h"
#include "engine/core/filesys.h"

namespace {

constexpr u32 kChunkBytes = 256;

bool ReadBytes(Stream* stream, void* buffer, std::size_t length) {
    // Zero bytes succeed even on a null stream, so empty arrays need no special case in the
    // callers.
    return length == 0 || (stream && StreamRead(stream, buffer, length) == length);
}

bool WriteBytes(Stream* stream, const void* buffer, std::size_t length) {
    return length == 0 || (stream && StreamWrite(stream, buffer, length) != nullptr);
}

// Reads count words of width bytes in chunks and hands each to store(index, bytes).
template <typename Store>
u32 ReadWords(Stream* stream, u32 count, u32 width, Store store) {
    u8 chunk[kChunkBytes];
    // Gives 64 words of four bytes or 128 of two. Width must not be zero or exceed the chunk.
    const u32 perChunk = kChunkBytes / width;
    for (u32 done = 0; done < count;) {
        // Takes a full chunk or what is left: 100 four-byte words go as 64 and then 36.
        const u32 n = count - done < perChunk ? count - done : perChunk;
        if (!ReadBytes(stream, chunk, std::size_t{n} * width)) return 0;
        // Runs after each chunk, so when a later read fails the earlier elements are already
        // stored.
        for (u32 i = 0; i < n; ++i) store(done + i, chunk + i * width);
        done += n;
    }
    return 1;
}

template <typename Load>
u32 WriteWords(Stream* stream, u32 count, u32 width, Load load) {
    u8 chunk[kChunkBytes];
    const u32 perChunk = kChunkBytes / width;
    for (u32 done = 0; done < count;) {
        const u32 n = count - done < perChunk ? count - done : perChunk;
        // The chunk must be filled before it is written; on a failed write the chunks before it
        // are already in the stream.
        for (u32 i = 0; i < n; ++i) load(done + i, chunk + i * width);
        if (!WriteBytes(stream, chunk, std::size_t{n} * width)) return 0;
        done += n;
    }
    return 1;
}

// Makes one 16-byte matrix row: three floats at 0, 4 and 8, then the word at 12.
void EncodeVector(u8* out, const Vector3& v, u32 word) {
    LE_WriteF32(out, v.x);
    LE_WriteF32(out + 4, v.y);
    LE_WriteF32(out + 8, v.z);
    LE_WriteU32(out + 12, word);
}

Vector3 DecodeVector(const u8* in) { return Vector3{LE_ReadF32(in), LE_ReadF32(in + 4), LE_ReadF32(in + 8)}; }

}  // namespace

Stream* Fs_OpenStream(const char* name, const char* mode) {
    if (!mode) return nullptr;
    StreamAccessType access;
    // Later characters are ignored, so "rb" opens like "r".
    switch (mode[0]) {
    case 'r': access = StreamAccessRead; break;
    case 'w': access = StreamAccessWrite; break;
    case 'a': access = StreamAccessAppend; break;
    default: return nullptr;
    }
    const char* path = Fs_ResolvePath(name, 0);
    return path ? StreamOpen(StreamTypeFileName, access, path) : nullptr;
}

void Fs_CloseStream(Stream* stream) {
    if (stream) StreamClose(stream, nullptr);
}

u32 Fs_ReadInt32(Stream* stream, u32* dest) { return Fs_ReadInt32Array(stream, dest, 1); }

u32 Fs_ReadInt32Array(Stream* stream, u32* dest, u32 n) {
    if (!dest && n) return 0;
    return ReadWords(stream, n, 4, [dest](u32 i, const u8* in) { dest[i] = LE_ReadU32(in); });
}

u32 Fs_ReadInt16Array(Stream* stream, u16* dest, u32 n) {
    if (!dest && n) return 0;
    return ReadWords(stream, n, 2, [dest](u32 i, const u8* in) { dest[i] = LE_ReadU16(in); });
}

u32 Fs_ReadVector3Array(Stream* stream, f32* dest, u32 n) {
    if (!dest && n) return 0;
    // Keeps n * 3 from wrapping in 32 bits; the largest count allowed is 0x55555555.
    if (n > 0xFFFFFFFFu / 3) return 0;
    return ReadWords(stream, n * 3, 4, [dest](u32 i, const u8* in) { dest[i] = LE_ReadF32(in); });
}

u32 Fs_ReadMatrix(Stream* stream, Matrix* dest) {
    u8 bytes[64];
    // Reads all 64 bytes before decoding, so a short read leaves dest unchanged.
    if (!dest || !ReadBytes(stream, bytes, sizeof(bytes))) return 0;
    dest->right = DecodeVector(bytes);
    dest->flags = LE_ReadU32(bytes + 12);
    dest->up = DecodeVector(bytes + 16);
    dest->pad1 = LE_ReadU32(bytes + 28);
    dest->at = DecodeVector(bytes + 32);
    dest->pad2 = LE_ReadU32(bytes + 44);
    dest->pos = DecodeVector(bytes + 48);
    dest->pad3 = LE_ReadU32(bytes + 60);
    return 1;
}

u32 Fs_ReadString(Stream* stream, char* dest, u32 capacity, u32 length) {
    // Widened to 64 bits so that a length of 0xFFFFFFFF read from a file cannot wrap to 0 and
    // pass.
    if (!dest || u64{length} + 1 > capacity) return 0;
    if (!ReadBytes(stream, dest, length)) return 0;
    u8 padding[8];  // the terminator and up to four more zeros
    // Consumes the padding so the stream stands at the next item; its contents are not checked. It
    // is 2 to 5 bytes long: length 3 takes 8 bytes in all and leaves 5, length 6 also takes 8 and
    // leaves 2.
    if (!ReadBytes(stream, padding, static_cast<std::size_t>(Fs_PaddedStringBytes(length) - length))) return 0;
    dest[length] = '\0';
    return 1;
}

u32 Fs_WriteInt32Array(Stream* stream, const u32* source, u32 n) {
    if (!source && n) return 0;
    return WriteWords(stream, n, 4, [source](u32 i, u8* out) { LE_WriteU32(out, source[i]); });
}

u32 Fs_WriteInt16Array(Stream* stream, const u16* source, u32 n) {
    if (!source && n) return 0;
    return WriteWords(stream, n, 2, [source](u32 i, u8* out) { LE_WriteU16(out, source[i]); });
}

u32 Fs_WriteFloatArray(Stream* stream, const f32* source, u32 n) {
    if (!source && n) return 0;
    return WriteWords(stream, n, 4, [source](u32 i, u8* out) { LE_WriteF32(out, source[i]); });
}

u32 Fs_WriteVector3Array(Stream* stream, const f32* source, u32 n) {
    if (n > 0xFFFFFFFFu / 3) return 0;
    return Fs_WriteFloatArray(stream, source, n * 3);
}

u32 Fs_WriteMatrix(Stream* stream, const Matrix* source) {
    if (!source) return 0;
    u8 bytes[64];
    // The flags and pad words are written as they are, so Fs_ReadMatrix gets back the same four
    // rows.
    EncodeVector(bytes, source->right, source->flags);
    EncodeVector(bytes + 16, source->up, source->pad1);
    EncodeVector(bytes + 32, source->at, source->pad2);
    EncodeVector(bytes + 48, source->pos, source->pad3);
    return WriteBytes(stream, bytes, sizeof(bytes)) ? 1 : 0;
}

u32 Fs_WriteString(Stream* stream, const char* text, u32 length) {
    if (!text && length) return 0;
    u8 word[4];
    LE_WriteU32(word, length);
    // The length goes first because Fs_ReadString expects its caller to have read it already, for
    // example with Fs_ReadInt32.
    if (!WriteBytes(stream, word, 4) || !WriteBytes(stream, text, length)) return 0;
    const u8 zeros[8] = {};  // the terminator and up to four more zeros
    return WriteBytes(stream, zeros, static_cast<std::size_t>(Fs_PaddedStringBytes(length) - length)) ? 1 : 0;
}
