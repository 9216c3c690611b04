#pragma once
// Streams: all binary input and output of the rendering library, over an
// open file, a file name, a memory block or caller callbacks. Files are
// reached through the engine's file interface.
#include <cstddef>

#include "base/types.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/freelist.h"

enum StreamType : i32 {
    StreamTypeFile = 1,      // an open file of the file interface, left open
    StreamTypeFileName = 2,  // opened and closed by the stream
    StreamTypeMemory = 3,
    StreamTypeCustom = 4,
};

enum StreamAccessType : i32 {
    StreamAccessRead = 1,
    StreamAccessWrite = 2,
    StreamAccessAppend = 3,
};

// A memory stream's block: the caller's data for reading and appending; what
// a written stream hands back at close (the caller then owns it, to be freed
// with the engine's memory functions).
struct MemoryBlock {
    u8* start;
    std::size_t length;
};

using StreamCustomClose = void (*)(void* data);
using StreamCustomRead = std::size_t (*)(void* data, void* buffer, std::size_t length);  // bytes read
using StreamCustomWrite = i32 (*)(void* data, const void* buffer, std::size_t length);   // above 0: done
using StreamCustomSkip = i32 (*)(void* data, std::size_t bytes);                         // above 0: done

struct StreamCustom {
    StreamCustomClose close;
    StreamCustomRead read;
    StreamCustomWrite write;
    StreamCustomSkip skip;
    void* data;
};

struct StreamMemory {
    std::size_t position;
    std::size_t size;  // capacity when writing
    u8* memBlock;
};

struct Stream {
    StreamType type;
    StreamAccessType accessType;
    i32 reserved;
    union {
        void* file;
        StreamMemory memory;
        StreamCustom custom;
    };
    i32 rwOwned;  // made by StreamOpen
};

struct StreamGlobals {
    FreeList* streamFreeList;
    ChunkHeaderInfo lastChunk;  // the header read last
};

// Argument: the file (type 1), the file name (2), a MemoryBlock (3), a
// StreamCustom (4).
Stream* StreamOpen(StreamType type, StreamAccessType accessType, const void* data);
// A written memory stream's block goes to memBlock when given, else it is
// freed. 0 for a bad type.
i32 StreamClose(Stream* stream, MemoryBlock* memBlock);
// Bytes read; a short read records error 5 at the end of the stream, else
// 0x8000001A.
std::size_t StreamRead(Stream* stream, void* buffer, std::size_t length);
Stream* StreamWrite(Stream* stream, const void* buffer, std::size_t length);
Stream* StreamSkip(Stream* stream, std::size_t bytes);

StreamGlobals* StreamModuleGlobals();
void* StreamModuleOpen(void* instance, i32 offset, i32 size);
void* StreamModuleClose(void* instance, i32 offset, i32 size);
