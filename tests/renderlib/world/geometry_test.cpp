/*
 * Checks how geometries are created, locked, unlocked, written to a stream and read back.
 * DressedQuad builds the common subject, a quad filled while locked, whose unlock builds the mesh;
 * Bytes turns a geometry into a chunk and Read turns a chunk back into a geometry. The round trip
 * compares the two byte images, while the damage test alters or shortens such an image and expects
 * null. Materials are reference counted, so the live count returns to zero only once the
 * geometries holding them are destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/endian.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/memorybytes.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/mesh.h"
#include "worldfixture.h"

namespace {

class Geometries : public WorldEngine {
protected:
    // ASSERT_TRUE leaves its enclosing function with a plain return, so it has to sit in the void
    // lambda and not in this method, which returns a vector.
    static std::vector<u8> Bytes(const Geometry* geometry) {
        return MemoryStreamBytes([&](Stream* s) { ASSERT_TRUE(GeometryStreamWrite(geometry, s)); });
    }
    // The reader starts at the chunk's body, so the search has to consume the header first. If the
    // search fails, the result is null and the reader is not called. The caller destroys the
    // geometry it gets.
    static Geometry* Read(const std::vector<u8>& bytes) {
        ByteStream in(bytes);
        return StreamFindChunk(in.get(), ChunkGeometry, nullptr, nullptr) ? GeometryStreamRead(in.get()) : nullptr;
    }

    // A quad of two triangles with every kind of vertex data, two morph
    // targets and two materials, filled while locked and then unlocked.
    static Geometry* DressedQuad(u32 extraFlags = 0) {
        const u32 flags = GeometryPositions | GeometryNormals | GeometryPrelit | GeometryTextured2 | GeometryLight |
                          GeometryModulateMaterialColor | extraFlags;
        Geometry* geometry = GeometryCreate(4, 2, flags);
        // Creation already gives one morph target at index 0, so the added one is index 1.
        EXPECT_EQ(GeometryAddMorphTarget(geometry), 1);
        GeometryLock(geometry, GeometryLockAll);
        for (i32 t = 0; t < 2; ++t) {
            MorphTarget* target = GeometryGetMorphTarget(geometry, t);
            for (i32 i = 0; i < 4; ++i) {
                // Bit 0 of i is x and bit 1 is y, which puts vertices 0 to 3 at (0,0), (1,0),
                // (0,1) and (1,1). Target 1 lies at z 0.5 with its normals reversed, so mixing up
                // the targets would show.
                target->verts[i] = Vector3{static_cast<f32>(i & 1), static_cast<f32>(i >> 1), 0.5f * t};
                target->normals[i] = Vector3{0.0f, 0.0f, t ? -1.0f : 1.0f};
            }
            // The sphere is worked out from the positions, so they must be filled first.
            MorphTargetCalcBoundingSphere(target, &target->boundingSphere);
        }
        for (i32 i = 0; i < 4; ++i) {
            geometry->preLitLum[i] = RGBA{static_cast<u8>(10 * i), 20, 30, 255};
            geometry->texCoords[0][i] = TexCoords{0.25f * i, 1.0f};
            geometry->texCoords[1][i] = TexCoords{1.0f, 0.5f * i};
        }
        Material* red = MaterialCreate();
        red->color = RGBA{255, 0, 0, 255};
        Material* glass = MaterialCreate();
        glass->color = RGBA{255, 255, 255, 128};
        GeometryTriangle* triangles = GeometryGetTriangles(geometry);
        GeometryTriangleSetVertexIndices(geometry, &triangles[0], 0, 1, 2);
        GeometryTriangleSetVertexIndices(geometry, &triangles[1], 2, 1, 3);
        // Glass is set first and gets list index 0, red gets index 1. The mesh order is the
        // reverse, which lets a test tell the two orders apart.
        GeometryTriangleSetMaterial(geometry, &triangles[0], glass);
        GeometryTriangleSetMaterial(geometry, &triangles[1], red);
        // The geometry holds its own references by now. Dropping the creation references leaves it
        // the sole owner, so destroying it frees both materials.
        MaterialDestroy(red);
        MaterialDestroy(glass);
        EXPECT_EQ(GeometryUnlock(geometry), geometry);
        return geometry;
    }
};

TEST_F(Geometries, CreationChecksCountsAndDerivesTexCoordSets) {
    Geometry* largest = GeometryCreate(65535, 1, GeometryPositions);
    ASSERT_NE(largest, nullptr);
    GeometryDestroy(largest);
    // Clears whatever error is pending, so that the record checked below comes from the refused
    // creation.
    TakeError();
    EXPECT_EQ(GeometryCreate(65536, 1, GeometryPositions), nullptr);
    EXPECT_EQ(TakeError(), (ErrorRecord{GeometryModuleId, ErrTooManyVerticesInGeometry}));
    EXPECT_EQ(GeometryCreate(-1, 1, 0), nullptr);
    EXPECT_EQ(GeometryCreate(3, -1, 0), nullptr);
    EXPECT_EQ(GeometryCreate(3, 1, 9u << 16), nullptr);

    struct Case {
        u32 flags;
        i32 sets;
        u32 stored;
    };
    // A count in bits 16 and up wins over the texture flags: a count of 1 with GeometryTextured2
    // gives one set and is stored as GeometryTextured. The count itself is not kept in the stored
    // flags, and neither is the unknown bit 0x40000000. Three sets are still stored as
    // GeometryTextured2.
    const Case cases[] = {
        {0, 0, 0},
        {GeometryTextured, 1, GeometryTextured},
        {GeometryTextured2, 2, GeometryTextured2},
        {3u << 16, 3, GeometryTextured2},
        {(1u << 16) | GeometryTextured2, 1, GeometryTextured},
        {GeometryTriStrip | GeometryNormals | GeometryNative | 0x4000'0000u, 0, GeometryTriStrip | GeometryNormals |
                                                                                  GeometryNative},
    };
    for (const Case& c : cases) {
        Geometry* geometry = GeometryCreate(3, 1, c.flags);
        ASSERT_NE(geometry, nullptr);
        EXPECT_EQ(geometry->numTexCoordSets, c.sets) << std::hex << c.flags;
        EXPECT_EQ(geometry->flags, c.stored) << std::hex << c.flags;
        EXPECT_EQ(geometry->numMorphTargets, 1);
        EXPECT_EQ(geometry->refCount, 1);
        EXPECT_EQ(geometry->mesh, nullptr);
        // A native geometry gets no coordinate arrays, whatever its set count.
        for (i32 set = 0; set < MaxTexCoordSets; ++set)
            EXPECT_EQ(geometry->texCoords[set] != nullptr, set < c.sets && !(c.flags & GeometryNative));
        GeometryDestroy(geometry);
    }
}

TEST_F(Geometries, MorphTargetsKeepTheirDataAndBoundingSpheres) {
    Geometry* geometry = GeometryCreate(2, 0, GeometryPositions | GeometryNormals);
    ASSERT_EQ(GeometryAddMorphTarget(geometry), 1);
    for (i32 t = 0; t < 2; ++t)
        for (i32 i = 0; i < 2; ++i) {
            geometry->morphTarget[t].verts[i] = Vector3{f32(t), f32(i), 7.0f};
            geometry->morphTarget[t].normals[i] = Vector3{0.0f, f32(t), f32(i)};
        }
    // The result is the index of the first target added: two exist, so the new ones are 2 and 3.
    // The data of targets 0 and 1 must survive the growth.
    ASSERT_EQ(GeometryAddMorphTargets(geometry, 2), 2);
    ASSERT_EQ(geometry->numMorphTargets, 4);
    for (i32 t = 0; t < 2; ++t)
        for (i32 i = 0; i < 2; ++i) {
            EXPECT_EQ(geometry->morphTarget[t].verts[i].x, f32(t));
            EXPECT_EQ(geometry->morphTarget[t].verts[i].y, f32(i));
            EXPECT_EQ(geometry->morphTarget[t].normals[i].y, f32(t));
            EXPECT_EQ(geometry->morphTarget[t].normals[i].z, f32(i));
        }
    EXPECT_EQ(geometry->morphTarget[3].parentGeom, geometry);
    EXPECT_EQ(geometry->morphTarget[3].boundingSphere.radius, 0.0f);

    Sphere sphere;
    // Target 1 holds (1,0,7) and (1,1,7), so the centre is at y 0.5 and the radius is 0.5, widened
    // by a thousandth. A single vertex, as below, gives a radius of exactly 0.
    MorphTargetCalcBoundingSphere(&geometry->morphTarget[1], &sphere);
    EXPECT_EQ(sphere.center.x, 1.0f);
    EXPECT_EQ(sphere.center.y, 0.5f);
    EXPECT_FLOAT_EQ(sphere.radius, 0.5f * 1.001f);
    GeometryDestroy(geometry);

    Geometry* single = GeometryCreate(1, 0, GeometryPositions);
    single->morphTarget[0].verts[0] = Vector3{1.0f, 2.0f, 3.0f};
    MorphTargetCalcBoundingSphere(&single->morphTarget[0], &sphere);
    EXPECT_EQ(sphere.center.x, 1.0f);
    EXPECT_EQ(sphere.center.z, 3.0f);
    EXPECT_EQ(sphere.radius, 0.0f);
    GeometryDestroy(single);
}

TEST_F(Geometries, LockingDropsTheMeshAndUnlockChecksTheTriangles) {
    Geometry* geometry = DressedQuad();
    ASSERT_NE(geometry->mesh, nullptr);
    // Locking vertices leaves the mesh in place, since it depends on the triangles; only the
    // polygon lock drops it.
    GeometryLock(geometry, GeometryLockVertices);
    EXPECT_NE(geometry->mesh, nullptr);
    GeometryLock(geometry, GeometryLockPolygons);
    EXPECT_EQ(geometry->mesh, nullptr);
    EXPECT_EQ(geometry->lockedSinceLastInst, GeometryLockAll);

    // With four vertices and two materials the highest good indices are 3 and 1, so 4 and 2 are
    // the first bad ones. A triangle with no material is refused too. A failed unlock can be
    // retried once the triangle is mended, and the mesh comes back only with the successful one.
    geometry->triangles[1].vertIndex[2] = 4;
    EXPECT_EQ(GeometryUnlock(geometry), nullptr);
    geometry->triangles[1].vertIndex[2] = 3;
    geometry->triangles[1].matIndex = 2;
    EXPECT_EQ(GeometryUnlock(geometry), nullptr);
    geometry->triangles[1].matIndex = NoMaterialIndex;
    EXPECT_EQ(GeometryUnlock(geometry), nullptr);
    geometry->triangles[1].matIndex = 1;
    EXPECT_EQ(GeometryUnlock(geometry), geometry);
    EXPECT_NE(geometry->mesh, nullptr);
    GeometryDestroy(geometry);
    EXPECT_EQ(LiveMaterials(), 0);
}

TEST_F(Geometries, FullGeometryRoundTripsByteExactly) {
    for (u32 strips : {0u, u32{GeometryTriStrip}}) {
        Geometry* geometry = DressedQuad(strips);
        const std::vector<u8> bytes = Bytes(geometry);
        // The size function leaves out the chunk's own 12-byte header.
        EXPECT_EQ(bytes.size(), 12 + GeometryStreamGetSize(geometry));
        Geometry* read = Read(bytes);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->flags, geometry->flags);
        EXPECT_EQ(read->numTexCoordSets, 2);
        EXPECT_EQ(read->numMorphTargets, 2);
        EXPECT_EQ(std::memcmp(read->morphTarget[1].verts, geometry->morphTarget[1].verts, 4 * sizeof(Vector3)), 0);
        EXPECT_EQ(std::memcmp(read->texCoords[1], geometry->texCoords[1], 4 * sizeof(TexCoords)), 0);
        EXPECT_EQ(std::memcmp(read->triangles, geometry->triangles, 2 * sizeof(GeometryTriangle)), 0);
        EXPECT_EQ(read->morphTarget[1].boundingSphere.radius, geometry->morphTarget[1].boundingSphere.radius);
        ASSERT_NE(read->mesh, nullptr);
        EXPECT_EQ(read->mesh->flags, geometry->mesh->flags);
        EXPECT_EQ(read->mesh->numMeshes, 2);
        EXPECT_EQ(MeshHeaderGetMeshes(read->mesh)[0].material, read->matList.materials[1]);  // the opaque one first
        // Writing the copy again also covers the written fields that are not compared one by one
        // above.
        EXPECT_EQ(Bytes(read), bytes);
        GeometryDestroy(read);
        GeometryDestroy(geometry);
    }
    EXPECT_EQ(LiveMaterials(), 0);
}

TEST_F(Geometries, TrianglesGoOutSecondFirstMaterialThird) {
    Geometry* geometry = GeometryCreate(4, 1, GeometryPositions);
    // Material index 4 names no list entry. It can be written because this geometry is never
    // unlocked, and unlocking is where the index would be checked.
    geometry->triangles[0] = GeometryTriangle{{1, 2, 3}, 4};
    const std::vector<u8> bytes = Bytes(geometry);
    // Chunk and struct headers, the 16-byte head, then the triangle.
    EXPECT_EQ(LE_ReadU32(&bytes[16]), 16u + 8u + 24u + 48u);
    // Two 12-byte headers and the 16-byte head put the triangle at offset 40. Indices {1, 2, 3}
    // with material 4 come out as 2, 1, 4, 3.
    const u16 expected[] = {2, 1, 4, 3};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(LE_ReadU16(&bytes[40 + 2 * i]), expected[i]);
    GeometryDestroy(geometry);

    // No vertices: no colours, coordinates or triangles in the struct.
    Geometry* empty = GeometryCreate(0, 2, GeometryPositions | GeometryPrelit | GeometryTextured);
    // Unlocking succeeds although the two triangles were never filled in, and the geometry gets
    // the shared empty mesh header.
    ASSERT_EQ(GeometryUnlock(empty), empty);
    EXPECT_EQ(empty->mesh, MeshHeaderGetEmpty());
    const std::vector<u8> emptyBytes = Bytes(empty);
    // Only the 16-byte head and the 24 bytes of the one morph target remain. The head still
    // carries the triangle count, so 2 is read back.
    EXPECT_EQ(LE_ReadU32(&emptyBytes[16]), 16u + 24u);
    Geometry* read = Read(emptyBytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->numTriangles, 2);
    EXPECT_EQ(Bytes(read), emptyBytes);
    GeometryDestroy(read);
    GeometryDestroy(empty);
}

TEST_F(Geometries, DamagedChunksAreRefusedWithoutLeaks) {
    Geometry* geometry = DressedQuad();
    const std::vector<u8> good = Bytes(geometry);
    GeometryDestroy(geometry);
    ASSERT_EQ(LiveMaterials(), 0);

    // Offsets of the struct body's words and of the triangles.
    constexpr std::size_t Head = 24;
    // After the head come four colours of 4 bytes and two sets of four 8-byte coordinates: 24 + 16
    // + 16 + 64 = 120.
    constexpr std::size_t Triangles = Head + 16 + 4 * 4 + 2 * 8 * 4;
    struct Damage {
        const char* what;
        std::size_t offset;
        u32 value;
    };
    // Each value overwrites a whole little-endian word, so a triangle row changes two 16-bit
    // fields: 4 at Triangles makes the second index 4 and the first 0. At 8 bytes a triangle,
    // 0x20000000 triangles come to 2^32 bytes, which wraps to 0 in 32 bits.
    const Damage damages[] = {
        {"nine coordinate sets", Head, GeometryPositions | (9u << 16)},
        {"negative triangle count", Head + 4, 0xFFFFFFFFu},
        {"huge triangle count", Head + 4, 0x20000000u},
        {"too many vertices", Head + 8, 65536},
        {"more vertices than the struct holds", Head + 8, 5},
        {"no morph target", Head + 12, 0},
        {"huge morph target count", Head + 12, 0x7FFFFFFFu},
        {"a vertex index past the vertices", Triangles, 4},
        {"a material index past the list", Triangles + 4, 2},
        {"struct length off by four", 16, 0},
    };
    const u32 structLength = LE_ReadU32(&good[16]);
    for (const Damage& damage : damages) {
        std::vector<u8> bytes = good;
        // The row for offset 16 ignores its table value and shortens the true struct length by
        // four.
        LE_WriteU32(&bytes[damage.offset], damage.offset == 16 ? structLength - 4 : damage.value);
        EXPECT_EQ(Read(bytes), nullptr) << damage.what;
        EXPECT_NE(TakeError().errorCode, ErrNoError) << damage.what;
        EXPECT_EQ(LiveMaterials(), 0) << damage.what;
    }
    // Cuts at each length short of the full one, so the chunk ends inside headers, struct and
    // materials alike. Materials already read by then must be released.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        const std::vector<u8> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(Read(bytes), nullptr) << cut;
        EXPECT_EQ(LiveMaterials(), 0) << cut;
    }
}

}  // namespace
