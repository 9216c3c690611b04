#pragma once
// Binary chunks: every binary file of the rendering library is a tree of
// chunks, each a 12-byte header (type, body length, library id; little-endian)
// and its body.
#include <cstddef>

#include "base/types.h"

struct Stream;

enum : u32 {
    ChunkStruct = 0x1,
    ChunkString = 0x2,
    ChunkExtension = 0x3,
    ChunkTexture = 0x6,
    ChunkWideString = 0x13,
    ChunkTextureNative = 0x15,
    ChunkTexDictionary = 0x16,
};

constexpr u32 ChunkHeaderSize = 12;

// Writers always carry this version and build.
constexpr u32 LibraryVersion = 0x35000;
constexpr u32 LibraryBuild = 0xFFFF;
// Readers accept these; up to ChunkVersionOld they also record 0x80000004.
constexpr u32 ChunkVersionMin = 0x31000;
constexpr u32 ChunkVersionOld = 0x33000;

struct ChunkHeaderInfo {
    u32 type;
    u32 length;
    u32 version;
    u32 buildNum;
    i32 isComplex;  // a container type
};

// The library id of a header; ids below 0x10000 are the old form (version >> 8).
u32 ChunkLibraryId(u32 version, u32 build);
void ChunkDecodeLibraryId(u32 libraryId, u32* version, u32* build);

// Each out pointer may be null. A short read records 0x8000001A.
i32 StreamReadChunkHeader(Stream* stream, u32* type, u32* length, u32* version, u32* build);
Stream* StreamWriteChunkHeader(Stream* stream, u32 type, u32 length, u32 version, u32 build);
// Skips chunks until one of the type; the stream is then at its body. Refuses
// versions outside 0x31000..0x35000 with 0x80000004.
i32 StreamFindChunk(Stream* stream, u32 type, u32* length, u32* version);

// Floats and 32-bit integers go out little-endian; bytes is a multiple of 4.
// The game does not call it; part of the library's interface.
Stream* StreamWriteReal(Stream* stream, const f32* reals, std::size_t bytes);
Stream* StreamWriteInt32(Stream* stream, const i32* ints, std::size_t bytes);
// Null when nothing could be read (0x8000001A); a partial read gives the stream.
// The game does not call it; part of the library's interface.
Stream* StreamReadInt32(Stream* stream, i32* ints, std::size_t bytes);
// Reads bytes / 2 16-bit characters into buffer, keeping the low byte of
// each. With a null buffer one is allocated (with the engine's memory
// functions, for the caller to free) and terminated. Null on a short read.
char* StreamReadWideChars(char* buffer, Stream* stream, std::size_t bytes);
