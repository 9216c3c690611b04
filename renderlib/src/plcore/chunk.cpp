/*
 * Moves chunk headers, 32-bit words and 16-bit text between a stream and memory, converting to and
 * from little-endian on the way. StreamFindChunk alternates header reads and skips until a type
 * matches, which leaves the stream at the body for the other readers. Each successful header read
 * also replaces lastChunk in the stream module's globals, so those must exist.
 */
#include "renderlib/src/plcore/chunk.h"

#include "base/endian.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/stream.h"

namespace {

constexpr std::size_t StagingBytes = 256;
constexpr std::size_t WideCharPieceBytes = 128;

bool IsContainerType(u32 type) {
    switch (type) {
    case 5: case 6: case 7: case 8: case 9: case 10: case 11:
    case 14: case 15: case 16: case 18: case 20: case 26:
        return true;
    default:
        return false;
    }
}

// The size is checked before the first write, so a bad one leaves the stream untouched. Words are
// encoded into a staging buffer, which keeps the caller's array unchanged.
template <typename T, void (*Encode)(void*, T)>
Stream* WriteWords(Stream* stream, const T* words, std::size_t bytes) {
    if (bytes % 4 != 0) {
        ErrorReport(CoreModuleId, ErrWrite);
        return nullptr;
    }
    u8 staging[StagingBytes];
    std::size_t done = 0;
    while (done < bytes) {
        // 300 bytes go out as 256 and then 44. Both the total and the staging size are multiples
        // of 4, so no word is split.
        const std::size_t piece = bytes - done < StagingBytes ? bytes - done : StagingBytes;
        for (std::size_t i = 0; i < piece; i += 4) Encode(staging + i, words[(done + i) / 4]);
        if (!StreamWrite(stream, staging, piece)) return nullptr;
        done += piece;
    }
    return stream;
}

}  // namespace

u32 ChunkLibraryId(u32 version, u32 build) {
    // Version 0x35000 with build 0xFFFF gives 0x50 << 22, plus 0xFFFF, which is 0x1400FFFF. Bits 6
    // and 7 of the version have no place in the id, so a version must have them clear to survive
    // decoding.
    return (((version - 0x30000u) >> 8) << 22) | ((version & 0x3Fu) << 16) | (build & 0xFFFFu);
}

void ChunkDecodeLibraryId(u32 libraryId, u32* version, u32* build) {
    // An old id of 0x310 decodes to version 0x31000, build 0. The forms do not clash for accepted
    // versions, since 0x31000 in the new form is already 0x04000000 or more.
    if (libraryId < 0x10000u) {
        *version = libraryId << 8;
        *build = 0;
        return;
    }
    *version = ((libraryId >> 22) << 8) + 0x30000u + ((libraryId >> 16) & 0x3Fu);
    *build = libraryId & 0xFFFFu;
}

i32 StreamReadChunkHeader(Stream* stream, u32* type, u32* length, u32* version, u32* build) {
    u8 bytes[ChunkHeaderSize];
    if (StreamRead(stream, bytes, ChunkHeaderSize) != ChunkHeaderSize) {
        ErrorReport(CoreModuleId, ErrRead);
        return 0;
    }
    ChunkHeaderInfo header{};
    header.type = LE_ReadU32(bytes);
    header.length = LE_ReadU32(bytes + 4);
    ChunkDecodeLibraryId(LE_ReadU32(bytes + 8), &header.version, &header.buildNum);
    header.isComplex = IsContainerType(header.type) ? 1 : 0;
    // Recorded for skipped chunks too, and before the out pointers are filled; a short read leaves
    // both as they were.
    StreamModuleGlobals()->lastChunk = header;
    if (type) *type = header.type;
    if (length) *length = header.length;
    if (version) *version = header.version;
    if (build) *build = header.buildNum;
    return 1;
}

Stream* StreamWriteChunkHeader(Stream* stream, u32 type, u32 length, u32 version, u32 build) {
    u8 bytes[ChunkHeaderSize];
    LE_WriteU32(bytes, type);
    LE_WriteU32(bytes + 4, length);
    LE_WriteU32(bytes + 8, ChunkLibraryId(version, build));
    return StreamWrite(stream, bytes, ChunkHeaderSize);
}

i32 StreamFindChunk(Stream* stream, u32 type, u32* length, u32* version) {
    u32 chunkType = 0;
    u32 chunkLength = 0;
    u32 chunkVersion = 0;
    if (!StreamReadChunkHeader(stream, &chunkType, &chunkLength, &chunkVersion, nullptr)) return 0;
    while (chunkType != type) {
        // Skipping the whole body also passes over chunks nested in it, so only chunks at the
        // stream's current level are compared. Without a match the search ends when a skip or
        // header read fails.
        if (!StreamSkip(stream, chunkLength)) return 0;
        if (!StreamReadChunkHeader(stream, &chunkType, &chunkLength, &chunkVersion, nullptr)) return 0;
    }
    // Only the matching chunk's version is judged; skipped chunks may carry any version.
    if (chunkVersion < ChunkVersionMin || chunkVersion > LibraryVersion) {
        ErrorReport(CoreModuleId, ErrBadVersion);
        return 0;
    }
    // Old versions are read, and reported.
    if (chunkVersion <= ChunkVersionOld) ErrorReport(CoreModuleId, ErrBadVersion);
    if (length) *length = chunkLength;
    if (version) *version = chunkVersion;
    return 1;
}

Stream* StreamWriteReal(Stream* stream, const f32* reals, std::size_t bytes) {
    return WriteWords<f32, LE_WriteF32>(stream, reals, bytes);
}

Stream* StreamWriteInt32(Stream* stream, const i32* ints, std::size_t bytes) {
    return WriteWords<i32, LE_WriteI32>(stream, ints, bytes);
}

Stream* StreamReadInt32(Stream* stream, i32* ints, std::size_t bytes) {
    u8* raw = reinterpret_cast<u8*>(ints);
    const std::size_t count = StreamRead(stream, raw, bytes);
    if (count == 0 && bytes > 0) {
        ErrorReport(CoreModuleId, ErrRead);
        return nullptr;
    }
    // Converts in place, whole words only: after a read of 10 bytes, two integers are converted
    // and the last 2 bytes stay raw.
    for (std::size_t i = 0; i + 4 <= count; i += 4) ints[i / 4] = LE_ReadI32(raw + i);
    return stream;
}

char* StreamReadWideChars(char* buffer, Stream* stream, std::size_t bytes) {
    // With an odd byte count the last byte is left in the stream.
    const std::size_t numChars = bytes / 2;
    // An allocated buffer grows with what was read, so that a length from a
    // file never sizes it alone.
    char* result = buffer;
    std::size_t capacity = 0;
    u8 piece[WideCharPieceBytes];
    std::size_t done = 0;
    while (done < numChars) {
        const std::size_t chars = numChars - done < WideCharPieceBytes / 2 ? numChars - done : WideCharPieceBytes / 2;
        if (StreamRead(stream, piece, chars * 2) != chars * 2) {
            if (!buffer) engineInstance->memoryFuncs.free(result);
            return nullptr;
        }
        // The extra 1 reserves room for the terminator. For 200 characters the capacity goes to
        // 128, then to 201 instead of 256, and the last piece needs exactly 192 + 8 + 1.
        if (!buffer && done + chars + 1 > capacity) {
            std::size_t grown = capacity ? capacity * 2 : WideCharPieceBytes;
            if (grown > numChars + 1) grown = numChars + 1;
            auto* larger = static_cast<char*>(engineInstance->memoryFuncs.realloc(result, grown));
            if (!larger) {
                // A failed realloc leaves the old block allocated, so it is released here.
                engineInstance->memoryFuncs.free(result);
                ErrorReport(CoreModuleId, ErrOutOfMemory, grown);
                return nullptr;
            }
            result = larger;
            capacity = grown;
        }
        // The low byte comes first in each pair, so 0x0141 is stored as 0x41.
        for (std::size_t i = 0; i < chars; ++i) result[done + i] = static_cast<char>(piece[2 * i]);
        done += chars;
    }
    if (!buffer) {
        // With zero characters the loop never allocates; one byte is still needed so the caller
        // gets an empty string, as null means failure.
        if (!result) {
            result = static_cast<char*>(engineInstance->memoryFuncs.alloc(1));
            if (!result) {
                ErrorReport(CoreModuleId, ErrOutOfMemory, static_cast<std::size_t>(1));
                return nullptr;
            }
        }
        result[numChars] = '\0';
    }
    return result;
}
