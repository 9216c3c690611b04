/*
 * Checks that the instanced vertex and index data of a native geometry survives being written to a
 * stream and read back, and that damaged data is turned down. The fixture registers a small extra
 * plug-in after attaching the world library, so a wrong chunk length shows up when that plug-in's
 * word is looked for. A round trip builds a geometry with Native(), fills it through Instance(),
 * serialises it with Written() and loads the bytes into a second geometry with Read(). Geometries
 * and materials stay alive until BeforeStop().
 */
#include "renderlib/world/pipe/p2/d3d8/nativedata.h"

#include <cstring>
#include <vector>

#include "base/endian.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/memorybytes.h"
#include "renderlib/src/plcore/pluginstream.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/material.h"
#include "renderlib/world/mesh.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8instance.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8vertexfill.h"
#include "renderlib/world/world.h"
#include "renderlib/world/worldids.h"
#include "support/d3d8_engine.h"

namespace {

constexpr i32 LaterPluginId = 0x7E57;
constexpr u32 LaterWord = 0xCAFEF00D;

// A plug-in registered after the native data, whose chunk comes after it.
Stream* LaterRead(Stream* stream, i32 length, void* geometry, i32 offset, i32) {
    u8 bytes[4];
    // If the chunk before this one left the stream in the wrong place, the length or the four
    // bytes would not fit; null reports that to the registry.
    if (length != 4 || StreamRead(stream, bytes, 4) != 4) return nullptr;
    std::memcpy(static_cast<u8*>(geometry) + offset, bytes, 4);
    return stream;
}
Stream* LaterWrite(Stream* stream, i32, const void*, i32, i32) {
    u8 bytes[4];
    // The word is a constant and not taken from the geometry, so finding it in a geometry after a
    // read shows that LaterRead stored the right bytes.
    LE_WriteU32(bytes, LaterWord);
    return StreamWrite(stream, bytes, 4);
}
// The size does not depend on the geometry, so this chunk is written even where there is no native
// data.
i32 LaterSize(const void*, i32, i32) { return 4; }

// Where the inner chunk of the type starts in written extension data (the
// size of the data when there is none).
std::size_t ChunkAt(const std::vector<u8>& bytes, u32 type) {
    // Skips the extension's own 12-byte header, then steps from header to header by 12 plus the
    // length stored at offset 4. A native chunk of length 298 is passed in a step of 310 bytes. A
    // wrong length would lead the walk astray, so finding a later chunk also confirms the lengths
    // before it.
    std::size_t at = 12;
    while (at < bytes.size() && LE_ReadU32(&bytes[at]) != type) at += 12 + LE_ReadU32(&bytes[at + 4]);
    return at;
}

// Two meshes' vertices: position and normal, every byte numbered.
i32 FillNumbered(void*, InstancedMesh* mesh, i32) {
    const D3D8VertexLayout layout = D3D8MakeVertexLayout(GeometryNormals, 0);
    if (!D3D8MeshTakeVertexSpace(mesh, layout, false)) return 0;
    u8* data = D3D8MeshLockVertices(mesh, false);
    // The sum is cut to a byte: byte 40 of mesh 1 is 281, stored as 25. As 7 is odd, values repeat
    // only after 256 bytes, more than the 96 and 72 bytes of the meshes here, so shifted data
    // cannot compare equal.
    for (u32 i = 0; i < mesh->stride * mesh->numVertices; ++i) data[i] = static_cast<u8>(i * 7 + mesh->meshIndex);
    mesh->vertexBuffer->Unlock();
    return 1;
}

class NativeData : public D3D8Engine {
protected:
    void AttachPlugins() override {
        ASSERT_EQ(WorldLibraryAttach(), 1);
        // Registered after the library is attached, so its chunk follows the native one. The
        // returned offset is where Later() finds the four bytes inside a geometry.
        laterOffset = GeometryRegisterPlugin(4, LaterPluginId, nullptr, nullptr, nullptr);
        ASSERT_GE(laterOffset, 0);
        ASSERT_GE(GeometryRegisterPluginStream(LaterPluginId, LaterRead, LaterWrite, LaterSize), 0);
    }
    void SetUp() override {
        D3D8Engine::SetUp();
        materials = {MaterialCreate(), MaterialCreate()};
    }
    void BeforeStop() override {
        for (Geometry* geometry : geometries) GeometryDestroy(geometry);
        for (Material* material : materials) MaterialDestroy(material);
    }

    // A native geometry with two materials in its list.
    Geometry* Native() {
        Geometry* geometry = GeometryCreate(8, 0, GeometryPositions | GeometryNormals | GeometryNative);
        // The same two materials go in the same order into every native geometry, so a material
        // index read from the stream leads to the same pointer in both copies.
        for (Material* material : materials) MaterialListAppendMaterial(&geometry->matList, material);
        geometries.push_back(geometry);
        return geometry;
    }

    // Its instanced form: a triangle list on the second material and a strip
    // on the first.
    void Instance(Geometry* geometry) {
        MeshHeader* header = MeshHeaderCreate(MeshHeaderTriList, 2, 9);
        u16* indices = MeshHeaderGetIndices(header);
        // The first six indices span vertices 2 to 5, four vertices, and the last three span 0 to
        // 2, three vertices. The first mesh thus starts above vertex 0, which puts minVertexIndex
        // to the test.
        const u16 values[9] = {2, 3, 4, 4, 3, 5, 0, 1, 2};
        std::memcpy(indices, values, sizeof(values));
        // Mesh 0 takes material 1 and mesh 1 takes material 0, so a reader that used the mesh
        // number as the material index would be caught.
        MeshHeaderGetMeshes(header)[0] = MeshEntry{indices, 6, materials[1]};
        MeshHeaderGetMeshes(header)[1] = MeshEntry{indices + 6, 3, materials[0]};
        geometry->mesh = header;
        ASSERT_NE(D3D8InstanceMeshHeader(geometry, geometry, &geometry->repEntry, header, FillNumbered, 1), nullptr);
    }

    static std::vector<u8> Written(const Geometry* geometry) {
        return MemoryStreamBytes([&](Stream* stream) {
            EXPECT_NE(PluginRegistryWriteDataChunks(GeometryRegistry(), stream, geometry), nullptr);
        });
    }
    static bool Read(std::vector<u8> bytes, Geometry* geometry) {
        MemoryBlock block{bytes.data(), bytes.size()};
        Stream* stream = StreamOpen(StreamTypeMemory, StreamAccessRead, &block);
        const bool read = PluginRegistryReadDataChunks(GeometryRegistry(), stream, geometry) != nullptr;
        // The stream is closed whether or not the read succeeded; the result was taken before
        // that.
        StreamClose(stream, nullptr);
        return read;
    }
    static std::vector<u8> Bytes(IDirect3DVertexBuffer8* buffer, u32 offset, u32 size) {
        std::vector<u8> bytes(size);
        BYTE* data = nullptr;
        // Locks just the mesh's own range, since the buffer may hold the vertices of other meshes
        // too.
        buffer->Lock(offset, size, &data, D3DLOCK_READONLY);
        std::memcpy(bytes.data(), data, size);
        buffer->Unlock();
        return bytes;
    }
    u32 Later(const Geometry* geometry) const {
        u32 word;
        std::memcpy(&word, reinterpret_cast<const u8*>(geometry) + laterOffset, 4);
        return word;
    }

    std::vector<Material*> materials;
    std::vector<Geometry*> geometries;
    i32 laterOffset = -1;
};

// The chunk's declared length counts its struct chunk header, so the
// plug-in chunk after it is found where it is.
TEST_F(NativeData, InstancedDataTravelsAndTheNextChunkIsStillRead) {
    Geometry* geometry = Native();
    Instance(geometry);
    const std::vector<u8> bytes = Written(geometry);
    // Extension header, then the native chunk: its header, the struct
    // chunk's, platform, S, the header and meshes, indices and vertices.
    const u32 body = 8 + 4 + 2 * 44 + (2 * 6 + 4 * 24) + (2 * 3 + 3 * 24);
    const std::size_t at = ChunkAt(bytes, NativeDataPluginId);
    ASSERT_LT(at, bytes.size());
    EXPECT_EQ(LE_ReadU32(&bytes[at + 4]), 12 + body);
    EXPECT_EQ(LE_ReadU32(&bytes[at + 12]), static_cast<u32>(ChunkStruct));
    EXPECT_EQ(LE_ReadU32(&bytes[at + 16]), body);
    EXPECT_EQ(LE_ReadU32(&bytes[at + 24]), 8u) << "Direct3D 8";
    // Two 12-byte headers and the body lie between the start of the native chunk and the next one:
    // 24 + 286 = 310 bytes.
    EXPECT_EQ(LE_ReadU32(&bytes[at + 24 + body]), static_cast<u32>(LaterPluginId));

    Geometry* read = Native();
    ASSERT_TRUE(Read(bytes, read));
    EXPECT_EQ(Later(read), LaterWord);
    ASSERT_NE(read->repEntry, nullptr);
    EXPECT_EQ(read->repEntry->link.next, nullptr) << "never thrown out of the arena";
    InstancedMeshHeader* from = InstancedData(geometry->repEntry);
    InstancedMeshHeader* to = InstancedData(read->repEntry);
    EXPECT_EQ(to->serialNum, from->serialNum);
    ASSERT_EQ(to->numMeshes, 2);
    for (int m = 0; m < 2; ++m) {
        const InstancedMesh& a = InstancedMeshes(from)[m];
        const InstancedMesh& b = InstancedMeshes(to)[m];
        EXPECT_EQ(b.material, a.material) << "materials come back by their index";
        EXPECT_EQ(b.minVertexIndex, a.minVertexIndex);
        EXPECT_EQ(b.numVertices, a.numVertices);
        EXPECT_EQ(b.primType, a.primType);
        EXPECT_EQ(b.sharedPool, 1);
        // Compares contents and not baseVertex, because the copy may lie elsewhere in the shared
        // buffers.
        EXPECT_EQ(Bytes(b.vertexBuffer, b.baseVertex * b.stride, b.stride * b.numVertices),
                  Bytes(a.vertexBuffer, a.baseVertex * a.stride, a.stride * a.numVertices));
    }
    EXPECT_EQ(Written(read), bytes);
}

TEST_F(NativeData, OnlyNativeGeometriesWriteIt) {
    Geometry* plain = GeometryCreate(3, 0, GeometryPositions);
    geometries.push_back(plain);
    // Has the native flag but was not instanced, so the flag alone must not produce a chunk.
    Geometry* uninstanced = Native();
    for (const Geometry* geometry : {plain, uninstanced}) {
        const std::vector<u8> bytes = Written(geometry);
        EXPECT_EQ(ChunkAt(bytes, NativeDataPluginId), bytes.size());
        EXPECT_LT(ChunkAt(bytes, LaterPluginId), bytes.size());
    }
}

TEST_F(NativeData, DamagedDataIsRefused) {
    Geometry* geometry = Native();
    Instance(geometry);
    const std::vector<u8> good = Written(geometry);
    // Offsets from the native chunk's struct chunk.
    const std::size_t at = ChunkAt(good, NativeDataPluginId) + 12;
    // Offsets 0 to 11 are the struct chunk's header, with the version at 8. The platform is at 12,
    // the header size at 16, and the first 44-byte mesh record starts at 24. The right header size
    // is 4 + 2 * 44 = 92, so the second case claims one mesh too many with 136.
    const struct {
        const char* what;
        std::size_t at;
        u32 value;
    } cases[] = {
        {"another platform", 12, 9},
        {"a header size that is not the meshes'", 16, 4 + 3 * 44},
        {"a material index past the list", 24 + 16, 2},
        {"a stride that is not the format's", 24 + 4, 28},
        {"an unknown primitive", 24 + 24, 9},
        {"a vertex count past the chunk", 24 + 8, 50000},
        {"a future version", 8, ChunkLibraryId(0x36000, 0)},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy, so exactly one value is wrong at a time.
        std::vector<u8> bad = good;
        LE_WriteU32(&bad[at + c.at], c.value);
        Geometry* read = Native();
        EXPECT_FALSE(Read(bad, read)) << c.what;
        // A refused read must not leave a half-built instance behind on the geometry.
        EXPECT_EQ(read->repEntry, nullptr) << c.what;
    }
    // An index that names no vertex of its mesh.
    std::vector<u8> badIndex = good;
    // The indices begin after both mesh records, at 24 + 88 = 112, and this is the second one. The
    // first mesh has four vertices, numbered 0 to 3 in the stream, so 4 is the first value out of
    // range.
    LE_WriteU16(&badIndex[at + 24 + 2 * 44 + 2], 4);
    EXPECT_FALSE(Read(badIndex, Native()));
}

}  // namespace
