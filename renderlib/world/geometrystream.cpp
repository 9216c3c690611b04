/*
 * Reads and writes the body of a geometry chunk: a struct chunk, the material list chunk and the
 * plug-in data, in that order. Writing builds the struct in memory, while the size functions work
 * out the same byte count separately, so a change to the layout has to be made in the writer, the
 * size code and the reader together. Reading takes the struct whole, checks its head against the
 * bytes present, creates the geometry from it and fills the arrays in place. The triangles can be
 * checked only once the material list is in, and the mesh header comes last.
 */
#include <cstring>
#include <vector>

#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/pluginstream.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/world/chunkbody.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/mesh.h"

namespace {

// Format flags, triangle count, vertex count and morph target count, four bytes each.
constexpr u32 HeadBytes = 16;
// Four floats of bounding sphere and two 32-bit presence flags.
constexpr u32 MorphHeadBytes = 24;
// Structs before this version carry the material lighting factors.
constexpr u32 VersionWithoutSurfaceProps = 0x34001;

// Decides for writing, sizing and reading alike whether colours, texture coordinates and triangles
// are in the struct. ReadHead repeats the test on the raw head because no geometry exists yet.
bool WritesVertexData(const Geometry* geometry) {
    return !(geometry->flags & GeometryNative) && geometry->numVertices != 0;
}

// Four bytes a vertex for prelight colours, eight for each texture-coordinate pair and eight a
// triangle. A prelit geometry with 100 vertices, one set and 50 triangles takes 400 + 8 * (100 +
// 50) = 1600 bytes. The 64-bit arithmetic keeps large counts from wrapping to a small total.
u64 VertexDataBytes(u32 flags, u64 vertices, u64 sets, u64 triangles) {
    return ((flags & GeometryPrelit) ? 4 * vertices : 0) + 8 * (sets * vertices + triangles);
}

// Has to equal the length GeometryStreamWrite builds, because the geometry chunk's header is
// written with a size based on this figure. Three vertices, one triangle, one texture set, no
// prelight and one target with positions only give 16 + 32 + 24 + 36 = 108.
u32 StructBytes(const Geometry* geometry) {
    u64 bytes = HeadBytes;
    if (WritesVertexData(geometry))
        bytes += VertexDataBytes(geometry->flags, static_cast<u64>(geometry->numVertices),
                                 static_cast<u64>(geometry->numTexCoordSets),
                                 static_cast<u64>(geometry->numTriangles));
    const u64 array = 12 * static_cast<u64>(geometry->numVertices);
    for (i32 i = 0; i < geometry->numMorphTargets; ++i) {
        const MorphTarget& target = geometry->morphTarget[i];
        bytes += MorphHeadBytes + (target.verts ? array : 0) + (target.normals ? array : 0);
    }
    return static_cast<u32>(bytes);
}

void Fail() { ErrorReport(CoreModuleId, ErrRead); }

// The head of a geometry struct: what the geometry is made from.
struct GeometryHead {
    u32 flags;
    i32 numTriangles;
    i32 numVertices;
    i32 numMorphTargets;
    bool oldSurface;
    SurfaceProperties surface;
};

// Checks the counts before the caller creates a geometry from them. The old surface factors are
// read ahead of the size checks so that in.Left() covers only what follows the head.
bool ReadHead(BodyReader& in, u32 version, GeometryHead* head) {
    if (!in.U32(&head->flags) || !in.I32(&head->numTriangles) || !in.I32(&head->numVertices) ||
        !in.I32(&head->numMorphTargets))
        return false;
    head->oldSurface = version < VersionWithoutSurfaceProps;
    if (head->oldSurface && !in.F32(&head->surface.ambient, 3)) return false;
    if (head->numTriangles < 0 || head->numVertices < 0 || head->numVertices > MaxGeometryVertices ||
        head->numMorphTargets < 1)
        return false;
    // A geometry without vertices stores no triangles but keeps their count;
    // the count may not pass what the chunk's bytes could have held, so a
    // damaged one cannot make a huge, empty triangle array.
    if (head->numVertices == 0 && !(head->flags & GeometryNative) &&
        8 * static_cast<u64>(head->numTriangles) > in.Left())
        return false;
    // Every target takes at least its head; so do the vertex data.
    const i32 sets = GeometryTexCoordSetCount(head->flags);
    // The count in bits 16-23 can reach 255, but a geometry has only eight set pointers.
    if (sets > MaxTexCoordSets) return false;
    u64 needed = static_cast<u64>(head->numMorphTargets) * MorphHeadBytes;
    if (!(head->flags & GeometryNative) && head->numVertices != 0)
        needed += VertexDataBytes(head->flags, static_cast<u64>(head->numVertices), static_cast<u64>(sets),
                                  static_cast<u64>(head->numTriangles));
    // A lower bound: position and normal arrays are not in the sum, and a shortage there shows up
    // when the reads in ReadMorphTargets fail.
    return needed <= in.Left();
}

bool ReadVertexData(BodyReader& in, Geometry* geometry) {
    const std::size_t n = static_cast<std::size_t>(geometry->numVertices);
    if (geometry->flags & GeometryPrelit) {
        const u8* colours = in.Take(4 * n);
        if (!colours) return false;
        std::memcpy(geometry->preLitLum, colours, 4 * n);
    }
    // Each set is one run of u, v pairs, read as 2 * n floats from the first u onwards.
    for (i32 set = 0; set < geometry->numTexCoordSets; ++set)
        if (!in.F32(&geometry->texCoords[set]->u, 2 * n)) return false;
    // A stored triangle is second vertex, first vertex, material, third vertex. The values 1, 0,
    // 5, 2 become vertIndex {0, 1, 2} with matIndex 5.
    for (i32 i = 0; i < geometry->numTriangles; ++i) {
        const u8* at = in.Take(8);
        if (!at) return false;
        GeometryTriangle& triangle = geometry->triangles[i];
        triangle.vertIndex[1] = LE_ReadU16(at);
        triangle.vertIndex[0] = LE_ReadU16(at + 2);
        triangle.matIndex = LE_ReadU16(at + 4);
        triangle.vertIndex[2] = LE_ReadU16(at + 6);
    }
    return true;
}

bool ReadMorphTargets(BodyReader& in, Geometry* geometry) {
    const std::size_t n = static_cast<std::size_t>(geometry->numVertices);
    for (i32 i = 0; i < geometry->numMorphTargets; ++i) {
        MorphTarget& target = geometry->morphTarget[i];
        i32 hasVertices = 0;
        i32 hasNormals = 0;
        // The four floats are the centre and the radius, which relies on Sphere keeping them
        // adjacent.
        if (!in.F32(&target.boundingSphere.center.x, 4) || !in.I32(&hasVertices) || !in.I32(&hasNormals))
            return false;
        // An array the geometry has no room for is damage.
        if ((hasVertices && !target.verts) || (hasNormals && !target.normals)) return false;
        if (hasVertices && !in.F32(&target.verts->x, 3 * n)) return false;
        if (hasNormals && !in.F32(&target.normals->x, 3 * n)) return false;
    }
    return true;
}

}  // namespace

Geometry* GeometryStreamRead(Stream* stream) {
    u32 length = 0;
    u32 version = 0;
    if (!StreamFindChunk(stream, ChunkStruct, &length, &version)) return nullptr;
    std::vector<u8> body;
    if (!StreamReadBody(stream, length, body)) return nullptr;
    BodyReader in(body);
    GeometryHead head{};
    if (!ReadHead(in, version, &head)) {
        Fail();
        return nullptr;
    }
    Geometry* geometry = GeometryCreate(head.numVertices, head.numTriangles, head.flags);
    if (!geometry) return nullptr;
    // The new geometry already has its first target, so only the others are added.
    bool ok = head.numMorphTargets == 1 || GeometryAddMorphTargets(geometry, head.numMorphTargets - 1) >= 0;
    if (ok && WritesVertexData(geometry)) ok = ReadVertexData(in, geometry);
    // Bytes left over mean that head and contents disagree, so they fail the read just as missing
    // ones do.
    if (ok) ok = ReadMorphTargets(in, geometry) && in.Left() == 0;
    if (!ok) {
        Fail();
        GeometryDestroy(geometry);
        return nullptr;
    }

    u32 listVersion = 0;
    if (!StreamFindChunk(stream, ChunkMaterialList, nullptr, &listVersion)) {
        GeometryDestroy(geometry);
        return nullptr;
    }
    // Old materials take their lighting factors from the geometry.
    const bool oldFactors = head.oldSurface && listVersion < VersionWithoutSurfaceProps;
    if (oldFactors) MaterialSetDefaultSurfaceProperties(&head.surface);
    ok = MaterialListStreamRead(stream, &geometry->matList) != nullptr;
    if (oldFactors) MaterialSetDefaultSurfaceProperties(nullptr);
    // Material indices can be checked only against the list just read, and the check has to come
    // before GeometryUnlock builds a mesh from the triangles.
    if (ok && WritesVertexData(geometry) && !GeometryTrianglesInRange(geometry)) {
        Fail();
        ok = false;
    }
    if (ok) ok = PluginRegistryReadDataChunks(GeometryRegistry(), stream, geometry) != nullptr;
    // Plug-in data may already have supplied a mesh header; otherwise unlocking builds one.
    if (ok && !geometry->mesh) ok = GeometryUnlock(geometry) != nullptr;
    if (!ok) {
        GeometryDestroy(geometry);
        return nullptr;
    }
    return geometry;
}

// Counts the headers of the struct, material list and plug-in chunks, but not the geometry chunk's
// own.
u32 GeometryStreamGetSize(const Geometry* geometry) {
    return ChunkHeaderSize + StructBytes(geometry) + ChunkHeaderSize + MaterialListStreamGetSize(&geometry->matList) +
           ChunkHeaderSize + static_cast<u32>(PluginRegistryGetPluginDataSize(GeometryRegistry(), geometry));
}

const Geometry* GeometryStreamWrite(const Geometry* geometry, Stream* stream) {
    BodyWriter out;
    // The set count goes into bits 16-23, where GeometryTexCoordSetCount looks first. Three sets
    // add 0x00030000; the flags 0x04 and 0x80 alone could name no more than two.
    out.U32(geometry->flags | (static_cast<u32>(geometry->numTexCoordSets) << 16));
    out.U32(static_cast<u32>(geometry->numTriangles));
    out.U32(static_cast<u32>(geometry->numVertices));
    out.U32(static_cast<u32>(geometry->numMorphTargets));
    const std::size_t n = static_cast<std::size_t>(geometry->numVertices);
    if (WritesVertexData(geometry)) {
        if (geometry->flags & GeometryPrelit) out.Raw(geometry->preLitLum, 4 * n);
        for (i32 set = 0; set < geometry->numTexCoordSets; ++set) out.F32(&geometry->texCoords[set]->u, 2 * n);
        // Same order as ReadVertexData expects: second vertex before first, material before third.
        for (i32 i = 0; i < geometry->numTriangles; ++i) {
            const GeometryTriangle& triangle = geometry->triangles[i];
            out.U16(triangle.vertIndex[1]);
            out.U16(triangle.vertIndex[0]);
            out.U16(triangle.matIndex);
            out.U16(triangle.vertIndex[2]);
        }
    }
    for (i32 i = 0; i < geometry->numMorphTargets; ++i) {
        const MorphTarget& target = geometry->morphTarget[i];
        out.F32(&target.boundingSphere.center.x, 4);
        out.U32(target.verts ? 1 : 0);
        out.U32(target.normals ? 1 : 0);
        if (target.verts) out.F32(&target.verts->x, 3 * n);
        if (target.normals) out.F32(&target.normals->x, 3 * n);
    }
    // Each header carries its chunk's size, so the sizes are settled before the first byte goes
    // out. On failure part of the chunk may already be in the stream.
    if (!StreamWriteChunkHeader(stream, ChunkGeometry, GeometryStreamGetSize(geometry), LibraryVersion,
                                LibraryBuild) ||
        !StreamWriteChunkHeader(stream, ChunkStruct, static_cast<u32>(out.bytes.size()), LibraryVersion,
                                LibraryBuild) ||
        !StreamWrite(stream, out.bytes.data(), out.bytes.size()) ||
        !MaterialListStreamWrite(&geometry->matList, stream) ||
        !PluginRegistryWriteDataChunks(GeometryRegistry(), stream, geometry))
        return nullptr;
    return geometry;
}
