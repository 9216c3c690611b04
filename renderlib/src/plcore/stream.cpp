/*
 * Offers one set of open, read, write, skip and close calls over files, memory blocks and the
 * caller's own callbacks. StreamOpen takes a Stream from the module's free list and fills in the
 * part that its type uses; the other calls pick their helper by that type, and StreamClose gives
 * the Stream back. The module therefore has to be open first. Failures come back as null, 0 or a
 * short count, many of them after an ErrorReport.
 */
#include "renderlib/src/plcore/stream.h"

#include <cstdint>
#include <cstring>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/osintf.h"

namespace {

constexpr i32 StreamsPerBlock = 16;
constexpr std::size_t MemoryGrowth = 512;

i32 streamModuleOffset = -1;
i32 streamModuleOpenCount = 0;
FreeList streamFreeListDescriptor;

const OsFileInterface& Files() { return engineInstance->fileFuncs; }

void FreeStream(Stream* stream) { engineInstance->freeListFree(StreamModuleGlobals()->streamFreeList, stream); }

// Each mode has the b, since text mode on Windows would change line-end bytes in the data.
const char* FileMode(StreamAccessType access) {
    switch (access) {
    case StreamAccessRead:
        return "rb";
    case StreamAccessWrite:
        return "wb";
    case StreamAccessAppend:
        return "ab";
    }
    return nullptr;
}

bool OpenFileName(Stream* stream, const char* name) {
    const char* mode = FileMode(stream->accessType);
    if (!mode) ErrorReport(CoreModuleId, ErrStreamAccess);
    stream->file = mode && name ? Files().open(name, mode) : nullptr;
    if (stream->file) return true;
    ErrorReport(CoreModuleId, ErrFileOpen, name);
    return false;
}

bool OpenMemory(Stream* stream, const MemoryBlock* block) {
    StreamMemory& memory = stream->memory;
    switch (stream->accessType) {
    case StreamAccessRead:
        if (!block) break;
        // Reads straight from the caller's memory, without a copy, so the block has to outlive the
        // stream.
        memory = StreamMemory{0, block->length, block->start};
        return true;
    case StreamAccessWrite:
        memory = StreamMemory{0, 0, nullptr};
        return true;
    case StreamAccessAppend:
        if (!block) break;
        // Position and size both stand at the end, so the first write with any bytes reallocates
        // the caller's block. It has to come from memoryFuncs, and the caller's old pointer may no
        // longer be good afterwards.
        memory = StreamMemory{block->length, block->length, block->start};
        return true;
    default:
        ErrorReport(CoreModuleId, ErrStreamAccess);
        return false;
    }
    ErrorReport(CoreModuleId, ErrNullArgument);
    return false;
}

std::size_t ReadFile(Stream* stream, void* buffer, std::size_t length) {
    const std::size_t count = Files().read(buffer, 1, length, stream->file);
    if (count < length) {
        const i32 code = Files().endOfFile(stream->file) ? i32{ErrEndOfStream} : i32{ErrRead};
        ErrorReport(CoreModuleId, code);
    }
    return count;
}

std::size_t ReadMemory(Stream* stream, void* buffer, std::size_t length) {
    StreamMemory& memory = stream->memory;
    const std::size_t left = memory.size - memory.position;
    // A request past the end still gives what is left: 16 bytes asked with 10 left copies 10,
    // reports the end of the stream and returns 10.
    if (length > left) {
        length = left;
        ErrorReport(CoreModuleId, ErrEndOfStream);
    }
    if (length > 0) std::memcpy(buffer, memory.memBlock + memory.position, length);
    memory.position += length;
    return length;
}

bool WriteMemory(Stream* stream, const void* buffer, std::size_t length) {
    StreamMemory& memory = stream->memory;
    // A block opened for reading is the caller's: never written or grown.
    if (stream->accessType == StreamAccessRead) {
        ErrorReport(CoreModuleId, ErrStreamAccess);
        return false;
    }
    if (!memory.memBlock) {
        memory.memBlock = static_cast<u8*>(engineInstance->memoryFuncs.alloc(MemoryGrowth));
        if (!memory.memBlock) {
            ErrorReport(CoreModuleId, ErrOutOfMemory, MemoryGrowth);
            return false;
        }
        memory.size = MemoryGrowth;
    }
    if (memory.size - memory.position < length) {
        // Grows by the larger of length and 512. At size 512 and position 500, a write of 20 leads
        // to 1024 and one of 2000 to 2512, where 2500 are needed.
        const std::size_t size = memory.size + (length >= MemoryGrowth ? length : MemoryGrowth);
        auto* grown = static_cast<u8*>(engineInstance->memoryFuncs.realloc(memory.memBlock, size));
        // The stream's memBlock changes only after success, so a failed growth keeps the old
        // pointer and position.
        if (!grown) {
            ErrorReport(CoreModuleId, ErrOutOfMemory, size);
            return false;
        }
        memory.memBlock = grown;
        memory.size = size;
    }
    if (length > 0) std::memcpy(memory.memBlock + memory.position, buffer, length);
    memory.position += length;
    return true;
}

bool SkipFile(Stream* stream, std::size_t bytes) {
    // The seek takes a signed 64-bit offset, so a larger count would turn negative and move
    // backwards.
    if (bytes > static_cast<std::size_t>(INT64_MAX) ||
        Files().seek(stream->file, static_cast<i64>(bytes), OsFileSeekCurrent) != 0) {
        if (Files().endOfFile(stream->file)) ErrorReport(CoreModuleId, ErrEndOfStream);
        return false;
    }
    return true;
}

bool SkipMemory(Stream* stream, std::size_t bytes) {
    StreamMemory& memory = stream->memory;
    if (bytes > memory.size - memory.position) {
        // Unlike a read, a skip that goes too far counts as failed, yet it still leaves the
        // position at the end.
        memory.position = memory.size;
        ErrorReport(CoreModuleId, ErrEndOfStream);
        return false;
    }
    memory.position += bytes;
    return true;
}

void CloseMemory(Stream* stream, MemoryBlock* memBlock) {
    StreamMemory& memory = stream->memory;
    if (stream->accessType == StreamAccessRead) return;
    // The caller takes over the block and has to free it through memoryFuncs. Its length is the
    // position, the end of the written bytes, not the size that was allocated.
    if (memBlock) {
        *memBlock = MemoryBlock{memory.memBlock, memory.position};
    } else if (stream->accessType == StreamAccessWrite) {
        // Nobody takes the written block.
        engineInstance->memoryFuncs.free(memory.memBlock);
    }
}

}  // namespace

Stream* StreamOpen(StreamType type, StreamAccessType accessType, const void* data) {
    if (streamModuleOpenCount == 0) return nullptr;
    auto* stream = static_cast<Stream*>(engineInstance->freeListAlloc(StreamModuleGlobals()->streamFreeList));
    if (!stream) return nullptr;
    stream->type = type;
    stream->accessType = accessType;
    stream->reserved = 0;
    stream->rwOwned = 1;
    bool opened = false;
    switch (type) {
    case StreamTypeFile:
        stream->file = const_cast<void*>(data);
        // The data argument is the open file itself here, and a tell of -1 marks one that cannot
        // be used.
        opened = data && Files().tell(stream->file) != -1;
        break;
    case StreamTypeFileName:
        opened = OpenFileName(stream, static_cast<const char*>(data));
        break;
    case StreamTypeMemory:
        opened = OpenMemory(stream, static_cast<const MemoryBlock*>(data));
        break;
    case StreamTypeCustom:
        // The callbacks are copied, so the caller's StreamCustom may go once the stream is open;
        // what its data member points to has to stay.
        if (data)
            stream->custom = *static_cast<const StreamCustom*>(data);
        else
            ErrorReport(CoreModuleId, ErrNullArgument);
        opened = data != nullptr;
        break;
    default:
        ErrorReport(CoreModuleId, ErrStreamType);
        break;
    }
    if (opened) return stream;
    // A Stream that failed to open goes back to the free list here, so the caller has nothing to
    // close.
    FreeStream(stream);
    return nullptr;
}

i32 StreamClose(Stream* stream, MemoryBlock* memBlock) {
    switch (stream->type) {
    case StreamTypeFile:
        // The caller opened this file and still owns it, so only the Stream is given back.
        break;
    case StreamTypeFileName:
        Files().close(stream->file);
        break;
    case StreamTypeMemory:
        CloseMemory(stream, memBlock);
        break;
    case StreamTypeCustom:
        if (stream->custom.close) stream->custom.close(stream->custom.data);
        break;
    default:
        ErrorReport(CoreModuleId, ErrStreamType);
        return 0;
    }
    FreeStream(stream);
    return 1;
}

std::size_t StreamRead(Stream* stream, void* buffer, std::size_t length) {
    switch (stream->type) {
    case StreamTypeFile:
    case StreamTypeFileName:
        return ReadFile(stream, buffer, length);
    case StreamTypeMemory:
        return ReadMemory(stream, buffer, length);
    case StreamTypeCustom:
        if (!stream->custom.read) return 0;
        return stream->custom.read(stream->custom.data, buffer, length);
    }
    ErrorReport(CoreModuleId, ErrStreamType);
    return 0;
}

Stream* StreamWrite(Stream* stream, const void* buffer, std::size_t length) {
    bool written = false;
    switch (stream->type) {
    case StreamTypeFile:
    case StreamTypeFileName:
        // Writing one-byte items makes the result a byte count, so a partial write counts as
        // failure.
        written = Files().write(buffer, 1, length, stream->file) == length;
        if (!written) ErrorReport(CoreModuleId, ErrWrite);
        break;
    case StreamTypeMemory:
        written = WriteMemory(stream, buffer, length);
        break;
    case StreamTypeCustom:
        written = stream->custom.write && stream->custom.write(stream->custom.data, buffer, length) > 0;
        break;
    default:
        ErrorReport(CoreModuleId, ErrStreamType);
        break;
    }
    return written ? stream : nullptr;
}

Stream* StreamSkip(Stream* stream, std::size_t bytes) {
    // Empty bodies pass here without touching the source, so a custom stream needs no skip
    // callback for them.
    if (bytes == 0) return stream;
    bool skipped = false;
    switch (stream->type) {
    case StreamTypeFile:
    case StreamTypeFileName:
        skipped = SkipFile(stream, bytes);
        break;
    case StreamTypeMemory:
        skipped = SkipMemory(stream, bytes);
        break;
    case StreamTypeCustom:
        skipped = stream->custom.skip && stream->custom.skip(stream->custom.data, bytes) > 0;
        break;
    default:
        ErrorReport(CoreModuleId, ErrStreamType);
        break;
    }
    return skipped ? stream : nullptr;
}

StreamGlobals* StreamModuleGlobals() { return EngineModuleGlobals<StreamGlobals>(streamModuleOffset); }

void* StreamModuleOpen(void* instance, i32 offset, i32 /*size*/) {
    streamModuleOffset = offset;
    StreamGlobals* globals = StreamModuleGlobals();
    *globals = StreamGlobals{};
    globals->streamFreeList = FreeListCreateAndPreallocate(static_cast<i32>(sizeof(Stream)), StreamsPerBlock,
                                                           static_cast<i32>(alignof(Stream)), 1,
                                                           &streamFreeListDescriptor);
    if (!globals->streamFreeList) return nullptr;
    // Counted last, so StreamOpen keeps returning null if the free list could not be made.
    ++streamModuleOpenCount;
    return instance;
}

void* StreamModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) {
    StreamGlobals* globals = StreamModuleGlobals();
    // Streams are allocated from this list, so they all have to be closed before this point.
    FreeListDestroy(globals->streamFreeList);
    globals->streamFreeList = nullptr;
    --streamModuleOpenCount;
    return instance;
}
