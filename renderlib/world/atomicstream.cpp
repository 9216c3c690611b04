/*
 * Writes atomics as stream chunks and reads them back. Writer and size function share one layout:
 * a 16-byte struct record, the geometry chunk, then the plugins' data. The reader takes the parts
 * in that same order and creates the atomic only once the record is in hand; a later failure
 * destroys it, so a caller gets a complete atomic or null.
 */
#include "base/endian.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/pluginstream.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/rights.h"

namespace {

constexpr u32 StructBytes = 16;

Atomic* Refuse(Atomic* atomic) {
    ErrorReport(CoreModuleId, ErrRead);
    if (atomic) AtomicDestroy(atomic);
    return nullptr;
}

}  // namespace

// Leaves out the atomic chunk's own header. The header sizes added here belong to the struct, the
// geometry and the plugin data, the last one counted even when no plugin has anything to store.
u32 AtomicStreamGetSize(const Atomic* atomic) {
    const u32 geometry = atomic->geometry ? ChunkHeaderSize + GeometryStreamGetSize(atomic->geometry) : 0;
    return ChunkHeaderSize + StructBytes + geometry + ChunkHeaderSize +
           static_cast<u32>(PluginRegistryGetPluginDataSize(AtomicRegistry(), atomic));
}

const Atomic* AtomicStreamWrite(const Atomic* atomic, Stream* stream) {
    // The geometry travels inside: an atomic without one cannot be read back.
    if (!atomic->geometry) {
        ErrorReport(CoreModuleId, ErrWrite);
        return nullptr;
    }
    u8 record[StructBytes] = {};
    LE_WriteU32(record + 8, atomic->object.flags);
    if (!StreamWriteChunkHeader(stream, ChunkAtomic, AtomicStreamGetSize(atomic), LibraryVersion, LibraryBuild) ||
        !StreamWriteChunkHeader(stream, ChunkStruct, StructBytes, LibraryVersion, LibraryBuild) ||
        !StreamWrite(stream, record, sizeof(record)) || !GeometryStreamWrite(atomic->geometry, stream) ||
        !PluginRegistryWriteDataChunks(AtomicRegistry(), stream, atomic))
        return nullptr;
    return atomic;
}

Atomic* AtomicStreamRead(Stream* stream) {
    u32 length = 0;
    if (!StreamFindChunk(stream, ChunkStruct, &length, nullptr)) return nullptr;
    // A longer struct is read up to the fields this reader knows.
    u8 record[StructBytes] = {};
    // A shorter struct leaves the rest of the record zeroed, so one of 8 bytes gives flags 0.
    const u32 known = length < StructBytes ? length : StructBytes;
    if (StreamRead(stream, record, known) != known || (length > known && !StreamSkip(stream, length - known)))
        return Refuse(nullptr);

    Atomic* atomic = AtomicCreate();
    if (!atomic) return nullptr;
    atomic->object.flags = static_cast<u8>(LE_ReadU32(record + 8));
    // A missing chunk or one of a wrong version has its error recorded.
    Geometry* geometry =
        StreamFindChunk(stream, ChunkGeometry, nullptr, nullptr) ? GeometryStreamRead(stream) : nullptr;
    if (!geometry) return Refuse(atomic);
    AtomicSetGeometry(atomic, geometry, 0);
    // The atomic holds its own reference by now, so the one that came from reading is given up.
    GeometryDestroy(geometry);

    RightsClearPending();
    if (!PluginRegistryReadDataChunks(AtomicRegistry(), stream, atomic)) {
        RightsClearPending();
        return Refuse(atomic);
    }
    RightsInvokePending(AtomicRegistry(), atomic);
    return atomic;
}
