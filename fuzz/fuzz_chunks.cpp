// Binary chunk streams from arbitrary bytes: the first byte picks the
// reader (atomic, as in the mesh cache's "dff" files, geometry, material or
// texture), the rest is the stream. Each read gives an object or a refusal,
// with the plug-in extensions (skin, collision trees, material effects,
// anisotropy, native data) read along.
#include <cstdint>

#include "fuzz_folder.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/src/texture.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/material.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || !Fuzz_Start()) return 0;
    MemoryBlock block{const_cast<u8*>(data + 1), size - 1};
    Stream* stream = StreamOpen(StreamTypeMemory, StreamAccessRead, &block);
    if (!stream) return 0;
    u32 length = 0, version = 0;
    switch (data[0] % 4) {
    case 0:
        if (StreamFindChunk(stream, ChunkAtomic, &length, &version)) {
            if (Atomic* atomic = AtomicStreamRead(stream)) AtomicDestroy(atomic);
        }
        break;
    case 1:
        if (StreamFindChunk(stream, ChunkGeometry, &length, &version)) {
            if (Geometry* geometry = GeometryStreamRead(stream)) GeometryDestroy(geometry);
        }
        break;
    case 2:
        if (StreamFindChunk(stream, ChunkMaterial, &length, &version)) {
            if (Material* material = MaterialStreamRead(stream)) MaterialDestroy(material);
        }
        break;
    default:
        if (StreamFindChunk(stream, ChunkTexture, &length, &version)) {
            if (Texture* texture = TextureStreamRead(stream)) TextureDestroy(texture);
        }
        break;
    }
    StreamClose(stream, nullptr);
    return 0;
}
