/*
 * Converts a mesh header to and from its extension body: a 12-byte head, then for each mesh an
 * index count, a material index and, unless native, its vertex indices. Materials travel as
 * positions in the owner's material list, so that list must be complete before reading. The reader
 * checks sizes before it allocates and each count before it stores indices.
 */
#include <vector>

#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/world/chunkbody.h"
#include "renderlib/world/material.h"
#include "renderlib/world/mesh.h"

namespace {

constexpr u32 HeadBytes = 12;
constexpr u32 MeshRecordBytes = 8;
constexpr u32 MaxMeshes = 0xFFFF;

// Indices take 4 bytes here but 2 in memory. Two meshes with 30 indices need 12 + 16 + 120 = 148
// bytes, or 28 when native. The 64-bit sum cannot wrap for 32-bit counts from a stream.
u64 ExtensionBytes(u64 meshes, u64 indices, bool native) {
    return HeadBytes + MeshRecordBytes * meshes + (native ? 0 : 4 * indices);
}

MeshHeader* Damaged(MeshHeader* header) {
    ErrorReport(CoreModuleId, ErrRead);
    if (header) MeshHeaderDestroy(header);
    return nullptr;
}

}  // namespace

i32 MeshHeaderStreamGetSize(const MeshHeader* header, i32 native) {
    return static_cast<i32>(ExtensionBytes(header->numMeshes, header->totalIndicesInMesh, native != 0));
}

Stream* MeshHeaderStreamWrite(const MeshHeader* header, const MaterialList* materials, i32 native, Stream* stream) {
    BodyWriter out;
    out.U32(header->flags);
    out.U32(header->numMeshes);
    out.U32(header->totalIndicesInMesh);
    const MeshEntry* meshes = MeshHeaderGetMeshes(header);
    for (u32 i = 0; i < header->numMeshes; ++i) {
        const i32 index = MaterialListFindMaterial(materials, meshes[i].material);
        out.U32(meshes[i].numIndices);
        // A material missing from the list is written as index 0.
        out.U32(index < 0 ? 0 : static_cast<u32>(index));
        if (native) continue;
        for (u32 j = 0; j < meshes[i].numIndices; ++j) out.U32(meshes[i].indices[j]);
    }
    return StreamWrite(stream, out.bytes.data(), out.bytes.size());
}

MeshHeader* MeshHeaderStreamRead(Stream* stream, i32 length, const MaterialList* materials, i32 native,
                                 i32 numVertices) {
    std::vector<u8> body;
    if (length < 0 || !StreamReadBody(stream, static_cast<std::size_t>(length), body)) return nullptr;
    BodyReader in(body);
    u32 flags = 0, numMeshes = 0, total = 0;
    if (!in.U32(&flags) || !in.U32(&numMeshes) || !in.U32(&total) || numMeshes > MaxMeshes ||
        ExtensionBytes(numMeshes, total, native != 0) != static_cast<u64>(length))
        return Damaged(nullptr);
    // A native header gets no index area, so its total is set separately below.
    MeshHeader* header = MeshHeaderCreate(flags, numMeshes, native ? 0 : total);
    if (!header) return nullptr;
    header->totalIndicesInMesh = total;
    MeshEntry* meshes = MeshHeaderGetMeshes(header);
    u16* next = native ? nullptr : MeshHeaderGetIndices(header);
    u64 counted = 0;
    for (u32 i = 0; i < numMeshes; ++i) {
        u32 count = 0, materialIndex = 0;
        if (!in.U32(&count) || !in.U32(&materialIndex)) return Damaged(header);
        counted += count;
        // Checked before the index loop, so next never runs past the area sized for total.
        if (counted > total || materialIndex >= static_cast<u32>(materials->numMaterials)) return Damaged(header);
        // The pointer is borrowed from the list without a new reference.
        meshes[i] = MeshEntry{next, count, MaterialListGetMaterial(materials, static_cast<i32>(materialIndex))};
        if (native) continue;
        for (u32 j = 0; j < count; ++j) {
            u32 index = 0;
            if (!in.U32(&index) || index >= static_cast<u32>(numVertices)) return Damaged(header);
            next[j] = static_cast<u16>(index);
        }
        next += count;
    }
    // Meshes that claim fewer indices than the head are rejected too.
    if (counted != total) return Damaged(header);
    return header;
}
