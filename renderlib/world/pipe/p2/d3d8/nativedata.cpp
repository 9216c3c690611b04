#include "renderlib/world/pipe/p2/d3d8/nativedata.h"

#include <cstring>
#include <vector>

#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8vbpool.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/world/chunkbody.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8instance.h"
#include "renderlib/world/world.h"
#include "renderlib/world/worldids.h"

// The stored form: a struct chunk holding the platform (8), the byte size S
// of the instanced header, the header (serial number, mesh count, then
// 44 bytes a mesh: minimum vertex index, stride, vertex count, index count,
// material index, vertex format, primitive type, the two buffers and the
// base vertex written as 0 (reading places the vertices anew), vertex alpha,
// shared-pool and compacted flags, a pad byte), then per mesh its 16-bit
// indices and its vertices.
namespace {

constexpr u32 Platform = 8;
constexpr u32 HeaderBytes = 4;
constexpr u32 MeshBytes = 44;
constexpr DWORD PoolLock = D3DLOCK_NOSYSLOCK;
constexpr DWORD OwnLock = D3DLOCK_NOSYSLOCK | D3DLOCK_DISCARD;

// What a native owner needs: where its instanced data is, its materials,
// whether its vertices may share the pool.
struct NativeOwner {
    void* object;
    ResourceEntry** entry;
    const MaterialList* materials;
    bool pooled;
};

NativeOwner GeometryOwner(void* object) {
    auto* geometry = static_cast<Geometry*>(object);
    return NativeOwner{geometry, &geometry->repEntry, &geometry->matList, geometry->numMorphTargets < 2};
}

NativeOwner SectorOwner(void* object) {
    auto* sector = static_cast<WorldSector*>(object);
    const World* world = WorldFindSectorOwner(sector);
    return NativeOwner{sector, &sector->repEntry, world ? &world->matList : nullptr, true};
}

u64 MeshDataBytes(const InstancedMesh& mesh) {
    return 2 * u64{mesh.numIndices} + u64{mesh.stride} * mesh.numVertices;
}

// Body of the struct chunk: S + 8 + each mesh's indices and vertices.
u64 BodyBytes(InstancedMeshHeader* instanced) {
    u64 bytes = 8 + HeaderBytes + u64{MeshBytes} * instanced->numMeshes;
    InstancedMesh* meshes = InstancedMeshes(instanced);
    for (u16 i = 0; i < instanced->numMeshes; ++i) bytes += MeshDataBytes(meshes[i]);
    return bytes;
}

// The extension's whole chunk, its struct chunk header included, so that
// the declared length and the bytes written agree.
i32 Size(const NativeOwner& owner, bool native) {
    if (!native || !*owner.entry) return 0;
    const u64 bytes = ChunkHeaderSize + BodyBytes(InstancedData(*owner.entry));
    return bytes > 0x7FFFFFFF ? 0 : static_cast<i32>(bytes);
}

// A mesh's indices as stored: those of its index buffer, or for an
// unindexed mesh its vertices in order.
bool WriteIndices(BodyWriter& writer, const InstancedMesh& mesh) {
    if (!mesh.indexBuffer) {
        for (u32 i = 0; i < mesh.numIndices; ++i) writer.U16(static_cast<u16>(i));
        return true;
    }
    BYTE* data = nullptr;
    if (D3D8Failed(mesh.indexBuffer->Lock(0, mesh.numIndices * 2, &data, D3DLOCK_READONLY))) return false;
    writer.Raw(data, 2 * static_cast<std::size_t>(mesh.numIndices));
    mesh.indexBuffer->Unlock();
    return true;
}

bool WriteVertices(BodyWriter& writer, const InstancedMesh& mesh) {
    const u32 bytes = mesh.stride * mesh.numVertices;
    if (bytes == 0) return true;
    BYTE* data = nullptr;
    if (!mesh.vertexBuffer ||
        D3D8Failed(mesh.vertexBuffer->Lock(mesh.baseVertex * mesh.stride, bytes, &data, D3DLOCK_NOSYSLOCK)))
        return false;
    writer.Raw(data, bytes);
    mesh.vertexBuffer->Unlock();
    return true;
}

// A failed lock fails the write: a short chunk would spoil every chunk after it.
Stream* Write(Stream* stream, const NativeOwner& owner) {
    InstancedMeshHeader* instanced = InstancedData(*owner.entry);
    InstancedMesh* meshes = InstancedMeshes(instanced);
    BodyWriter writer;
    writer.U32(ChunkStruct);
    writer.U32(static_cast<u32>(BodyBytes(instanced)));
    writer.U32(ChunkLibraryId(LibraryVersion, LibraryBuild));
    writer.U32(Platform);
    writer.U32(HeaderBytes + MeshBytes * instanced->numMeshes);
    writer.U16(instanced->serialNum);
    writer.U16(instanced->numMeshes);
    for (u16 i = 0; i < instanced->numMeshes; ++i) {
        const InstancedMesh& mesh = meshes[i];
        if (MaterialListFindMaterial(owner.materials, mesh.material) < 0) return nullptr;
        const u32 fields[10] = {mesh.minVertexIndex,
                                mesh.stride,
                                mesh.numVertices,
                                mesh.numIndices,
                                static_cast<u32>(MaterialListFindMaterial(owner.materials, mesh.material)),
                                mesh.vertexFormat,
                                static_cast<u32>(mesh.primType),
                                0,
                                0,
                                0};
        for (u32 field : fields) writer.U32(field);
        const u8 flags[4] = {mesh.vertexAlpha, mesh.sharedPool, mesh.compacted, 0};
        writer.Raw(flags, sizeof(flags));
    }
    for (u16 i = 0; i < instanced->numMeshes; ++i)
        if (!WriteIndices(writer, meshes[i]) || !WriteVertices(writer, meshes[i])) return nullptr;
    return StreamWrite(stream, writer.bytes.data(), writer.bytes.size());
}

bool ReadMeshRecord(BodyReader& reader, InstancedMesh* mesh, const MaterialList& materials) {
    u32 fields[10];
    for (u32& field : fields)
        if (!reader.U32(&field)) return false;
    const u8* flags = reader.Take(4);
    if (!flags || fields[4] >= static_cast<u32>(materials.numMaterials)) return false;
    *mesh = InstancedMesh{};
    mesh->minVertexIndex = fields[0];
    mesh->stride = fields[1];
    mesh->numVertices = fields[2];
    mesh->numIndices = fields[3];
    mesh->material = MaterialListGetMaterial(&materials, static_cast<i32>(fields[4]));
    mesh->vertexFormat = fields[5];
    mesh->primType = static_cast<D3DPRIMITIVETYPE>(fields[6]);
    mesh->vertexAlpha = flags[0];
    mesh->compacted = flags[2];
    // The stride must be the format's, or the pool would misplace the
    // vertices; every index must name one of the mesh's vertices.
    return mesh->stride > 0 && mesh->stride == D3D8FvfStride(mesh->vertexFormat) && fields[6] >= D3DPT_POINTLIST &&
           fields[6] <= D3DPT_TRIANGLEFAN && mesh->numVertices <= 0x10000;
}

bool ReadMeshData(BodyReader& reader, InstancedMesh* mesh, bool pooled) {
    const u8* indices = reader.Take(2 * static_cast<std::size_t>(mesh->numIndices));
    const u8* vertices = reader.Take(static_cast<std::size_t>(mesh->stride) * mesh->numVertices);
    if (!indices || !vertices) return false;
    // An empty mesh has nothing to draw.
    if (mesh->numVertices == 0) return mesh->numIndices == 0;
    for (u32 i = 0; i < mesh->numIndices; ++i)
        if (LE_ReadU16(indices + 2 * i) >= mesh->numVertices) return false;
    BYTE* data = nullptr;
    if (mesh->numIndices > 0) {
        if (!D3D8IndexBufferCreate(mesh->numIndices, &mesh->indexBuffer) ||
            D3D8Failed(mesh->indexBuffer->Lock(0, mesh->numIndices * 2, &data, 0)))
            return false;
        std::memcpy(data, indices, 2 * static_cast<std::size_t>(mesh->numIndices));
        mesh->indexBuffer->Unlock();
    }
    const u32 bytes = mesh->stride * mesh->numVertices;
    mesh->sharedPool = pooled ? 1 : 0;
    const bool made = pooled ? D3D8VertexBufferPoolCreate(mesh->vertexFormat, bytes, &mesh->vertexBuffer, &mesh->baseVertex)
                             : D3D8DynamicVertexBufferCreate(mesh->vertexFormat, bytes, &mesh->vertexBuffer);
    if (!made || D3D8Failed(mesh->vertexBuffer->Lock(mesh->baseVertex * mesh->stride, bytes, &data,
                                                     pooled ? PoolLock : OwnLock)))
        return false;
    std::memcpy(data, vertices, bytes);
    mesh->vertexBuffer->Unlock();
    return true;
}

// The instanced data from the struct chunk; everything counted in it is
// held to the chunk's length first.
bool ReadNative(BodyReader& reader, const NativeOwner& owner) {
    u32 type = 0, length = 0, libraryId = 0, platform = 0, headerBytes = 0;
    if (!reader.U32(&type) || !reader.U32(&length) || !reader.U32(&libraryId) || type != ChunkStruct) return false;
    u32 version = 0, build = 0;
    ChunkDecodeLibraryId(libraryId, &version, &build);
    if (version < ChunkVersionMin || version > LibraryVersion) {
        ErrorReport(CoreModuleId, ErrBadVersion);
        return false;
    }
    if (!reader.U32(&platform) || platform != Platform || !reader.U32(&headerBytes) || !owner.materials) return false;
    const u8* head = reader.Take(HeaderBytes);
    if (!head) return false;
    const u16 numMeshes = LE_ReadU16(head + 2);
    if (headerBytes != HeaderBytes + MeshBytes * numMeshes || reader.Left() < MeshBytes * numMeshes) return false;

    const std::size_t size = sizeof(InstancedMeshHeader) + sizeof(InstancedMesh) * numMeshes;
    if (*owner.entry) ResourceEntryFree(*owner.entry);
    ResourceEntry* entry = D3D8PersistentEntryAlloc(owner.object, owner.entry, size, D3D8InstancedDataDestroy);
    if (!entry) return false;
    InstancedMeshHeader* instanced = InstancedData(entry);
    std::memset(instanced, 0, size);
    instanced->serialNum = LE_ReadU16(head);
    instanced->numMeshes = numMeshes;
    InstancedMesh* meshes = InstancedMeshes(instanced);
    bool read = true;
    for (u16 i = 0; i < numMeshes && read; ++i) {
        read = ReadMeshRecord(reader, &meshes[i], *owner.materials);
        meshes[i].meshIndex = i;
    }
    for (u16 i = 0; i < numMeshes && read; ++i) read = ReadMeshData(reader, &meshes[i], owner.pooled);
    if (!read) ResourceEntryFree(entry);
    return read;
}

// Data of an object that is not native is passed over.
Stream* Read(Stream* stream, i32 length, const NativeOwner& owner, bool native) {
    std::vector<u8> body;
    if (!StreamReadBody(stream, static_cast<std::size_t>(length), body)) return nullptr;
    if (!native) return stream;
    BodyReader reader(body);
    if (ReadNative(reader, owner)) return stream;
    ErrorReport(CoreModuleId, ErrRead);
    return nullptr;
}

bool GeometryNativeFlag(const void* geometry) {
    return (static_cast<const Geometry*>(geometry)->flags & GeometryNative) != 0;
}

bool SectorNativeFlag(const void* sector) {
    const World* world = WorldFindSectorOwner(static_cast<const WorldSector*>(sector));
    return world && (world->formatFlags & GeometryNative);
}

i32 GeometrySize(const void* geometry, i32, i32) {
    return Size(GeometryOwner(const_cast<void*>(geometry)), GeometryNativeFlag(geometry));
}

Stream* GeometryWrite(Stream* stream, i32, const void* geometry, i32, i32) {
    return Write(stream, GeometryOwner(const_cast<void*>(geometry)));
}

Stream* GeometryRead(Stream* stream, i32 length, void* geometry, i32, i32) {
    return Read(stream, length, GeometryOwner(geometry), GeometryNativeFlag(geometry));
}

i32 SectorSize(const void* sector, i32, i32) {
    return Size(SectorOwner(const_cast<void*>(sector)), SectorNativeFlag(sector));
}

Stream* SectorWrite(Stream* stream, i32, const void* sector, i32, i32) {
    return Write(stream, SectorOwner(const_cast<void*>(sector)));
}

Stream* SectorRead(Stream* stream, i32 length, void* sector, i32, i32) {
    return Read(stream, length, SectorOwner(sector), SectorNativeFlag(sector));
}

}  // namespace

i32 D3D8NativeDataPluginAttach() {
    return GeometryRegisterPluginStream(NativeDataPluginId, GeometryRead, GeometryWrite, GeometrySize) >= 0 &&
                   WorldSectorRegisterPluginStream(NativeDataPluginId, SectorRead, SectorWrite, SectorSize) >= 0
               ? 1
               : 0;
}
