/*
 * Turns LightWave models into rigid bodies and keeps the result in a binary cache. A request first
 * tries the cache; on a miss the model is loaded, its scaled points become a geometry record, the
 * record becomes a body or a further part of one, and the finished body is written back. Bodies
 * and geometry records are blocks from the pools of the PhysicsWorld, while the geometry a record
 * points to is allocated separately. When the physics library refuses something, the reason
 * travels up as a string pointer, and null means that no fault was named.
 */
#include "engine/physics/bodymodel.h"

#include <vector>

#include "base/endian.h"
#include "engine/assets/lwobject.h"
#include "engine/core/blockpool.h"
#include "engine/core/datacache.h"
#include "engine/core/filesys.h"
#include "engine/core/fsstream.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsscene.h"
#include "engine/physics/physicsworld.h"
#include "phcollide/convexhullbuilder.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/trianglestore.h"
#include "phdynamics/world/bodyfault.h"
#include "phdynamics/world/rigidbody.h"
// Last: the platform header defines names the physics headers use.
#include "os/win32/file.h"

namespace {

const ConvexHullSettings kHullSettings{0.001f, 0.01f, 0.02f, 0.992f};
constexpr f32 kHullTolerance = 0.01f;
constexpr u32 kMaxMeshPoints = 65536;  // triangles name their corners in 16 bits

// The points come four floats each, hence the division by 4. The record is taken before the hull
// is built, so a failed build has to hand it back to the pool.
PhysicsGeometryRecord* HullRecord(PhysicsWorld* world, const std::vector<f32>& points) {
    PhysicsGeometryRecord* record = Physics_AllocGeometryRecord(world);
    if (!record) return nullptr;
    record->geometry = ConvexHullBuilder::build(points.data(), static_cast<u32>(points.size() / 4), kHullSettings,
                                                kHullTolerance);
    record->convex = 1;
    if (record->geometry) return record;
    BlockPool_Free(world->geometryRecords, record);
    return nullptr;
}

PhysicsGeometryRecord* MeshRecord(PhysicsWorld* world, const std::vector<f32>& points,
                                  const std::vector<IndexTriangle>& triangles) {
    // Tested before the record is allocated, so there is nothing to give back. The corner indices
    // are not checked here: Physics_BuildGeometry and ReadPart have already held them against the
    // point count.
    if (triangles.empty()) return nullptr;
    PhysicsGeometryRecord* record = Physics_AllocGeometryRecord(world);
    if (!record) return nullptr;
    record->geometry = phNew<phTriangleStore>(MEMCLASS_GEOMETRY);
    record->geometry->addVertices(points.data(), static_cast<u32>(points.size() / 4));
    record->geometry->addTriangles(triangles.data(), static_cast<u32>(triangles.size()));
    record->convex = 0;
    return record;
}

// The object's points scaled, four floats each.
std::vector<f32> ScaledPoints(const LwoObject* object, f32 sx, f32 sy, f32 sz) {
    // The fourth float of each point stays 0. The count is widened before the multiplication so
    // that the product is not computed in 32 bits.
    std::vector<f32> points(size_t{object->pointCount} * 4, 0.0f);
    for (u32 i = 0; i < object->pointCount; ++i) {
        points[i * 4 + 0] = object->points[i * 3 + 0] * sx;
        points[i * 4 + 1] = object->points[i * 3 + 1] * sy;
        points[i * 4 + 2] = object->points[i * 3 + 2] * sz;
    }
    return points;
}

// The library's fault with a body of the mass on the geometry; null when it
// has none.
const char* GeometryFault(phTriangleStore* geometry, bool convex, f32 mass) {
    // Creates nothing. It describes the primitive again with the same geometry, convex flag and
    // mass that were used for the body or part, because a failed creation there yields no reason
    // by itself.
    PrimitiveDescriptor d;
    d.type = PrimitiveDescriptor::GEOMETRY;
    d.geometry = geometry;
    d.convex = convex;
    d.mass = mass;
    return BodyFault::ofPrimitive(d);
}

// Why the object's points gave no geometry, when the fault is theirs (not
// finite, or on one line for a body with mass); null for other reasons (a
// flat hull, no polygons), which leave the object without a body as before.
const char* PointsFault(const LwoObject* object, f32 mass, f32 sx, f32 sy, f32 sz) {
    if (!object->pointCount) return nullptr;
    const std::vector<f32> points = ScaledPoints(object, sx, sy, sz);
    // The store gets the bare points and no triangles, so it is judged as convex whichever kind of
    // geometry was asked for.
    phTriangleStore store;
    store.addVertices(points.data(), object->pointCount);
    return GeometryFault(&store, true, mass);
}

// The cache file as bytes, read with every count checked against its size.
class CacheReader {
public:
    explicit CacheReader(std::vector<u8> bytes) : m_bytes(std::move(bytes)) {}
    // take() moves m_at past the value first, so the value lies just behind it, at m_at - 4. When
    // too few bytes remain, neither *out nor the position changes.
    bool u32At(u32* out) { return take(4) && (*out = LE_ReadU32(&m_bytes[m_at - 4]), true); }
    bool f32At(f32* out) { return take(4) && (*out = LE_ReadF32(&m_bytes[m_at - 4]), true); }
    bool u16At(u16* out) { return take(2) && (*out = LE_ReadU16(&m_bytes[m_at - 2]), true); }
    // Whether count records of size bytes remain.
    bool holds(u64 count, u64 size) const { return count * size <= m_bytes.size() - m_at; }

private:
    bool take(u32 n) {
        // m_at never passes the end of the bytes, so this subtraction cannot wrap, nor can the one
        // in holds().
        if (m_bytes.size() - m_at < n) return false;
        m_at += n;
        return true;
    }
    std::vector<u8> m_bytes;
    size_t m_at = 0;
};

// Numbers go into the cache through Put32 and Put16, which fix the byte order whatever the host's
// is; PutF32 passes the exact bits of the float.
void Put32(std::vector<u8>& out, u32 value) {
    const size_t at = out.size();
    out.resize(at + 4);
    LE_WriteU32(&out[at], value);
}

void PutF32(std::vector<u8>& out, f32 value) { Put32(out, std::bit_cast<u32>(value)); }

void Put16(std::vector<u8>& out, u16 value) {
    const size_t at = out.size();
    out.resize(at + 2);
    LE_WriteU16(&out[at], value);
}

void RemoveCacheFile(const char* path) { DeleteFileA(Fs_ResolvePath(path, 0)); }

bool CachePath(char* out, u32 capacity, const char* lwoName) {
    return Cache_MakePath(out, capacity, lwoName, 0, "rbs") != 0;
}

// One part's geometry record from the reader; null when the part is damaged.
PhysicsGeometryRecord* ReadPart(CacheReader& in, PhysicsWorld* world, u32 type) {
    // Must read in the order in which Physics_WriteBodyCache writes. The caller has already
    // consumed the part's type and mass.
    u32 vertexCount = 0;
    u32 triangleCount = 0;
    if (!in.u32At(&vertexCount)) return nullptr;
    if (type == COLLIDABLE_GEOMETRIC && !in.u32At(&triangleCount)) return nullptr;
    // Checked before the vector is sized, so a damaged count cannot ask for a huge allocation. 8
    // vertices need 96 remaining bytes; once they are known to be there, the reads in the loop
    // cannot fail and their results are ignored.
    if (!in.holds(vertexCount, 12) || vertexCount > kMaxMeshPoints) return nullptr;
    std::vector<f32> points(size_t{vertexCount} * 4, 0.0f);
    for (u32 i = 0; i < vertexCount; ++i)
        for (u32 c = 0; c < 3; ++c) in.f32At(&points[i * 4 + c]);
    // The file holds only the hull's vertices, so the hull is built anew from them.
    if (type == COLLIDABLE_CXGEOMETRIC) return HullRecord(world, points);
    // Three 16-bit indices make 6 bytes per triangle; as above, this lets the loop ignore the
    // result of u16At.
    if (!in.holds(triangleCount, 6)) return nullptr;
    std::vector<IndexTriangle> triangles(triangleCount);
    for (IndexTriangle& triangle : triangles) {
        for (u32 c = 0; c < 3; ++c) {
            u16 index = 0;
            in.u16At(&index);
            // With 8 vertices the valid indices are 0 to 7. One bad index rejects the whole part,
            // unlike in Physics_BuildGeometry, which drops just the triangle.
            if (index >= vertexCount) return nullptr;
            triangle.indices[c] = index;
        }
    }
    return MeshRecord(world, points, triangles);
}

}  // namespace

PhysicsGeometryRecord* Physics_BuildGeometry(PhysicsWorld* world, const LwoObject* object, bool convex,
                                             const char*, f32 sx, f32 sy, f32 sz) {
    if (!world || !object || !object->pointCount) return nullptr;
    const std::vector<f32> points = ScaledPoints(object, sx, sy, sz);
    if (convex) return HullRecord(world, points);
    // Exactly 65536 points still pass, as the highest index is then 65535.
    if (object->pointCount > kMaxMeshPoints) return nullptr;
    // The documented rule takes one triangle per polygon, its first three
    // corners; here every polygon is split into the fan of its corners, so
    // a quad or a longer face is solid over its whole area instead of half
    // of it or less (the sample's walls and ground are quads).
    std::vector<IndexTriangle> triangles;
    for (u32 p = 0; p < object->polygonCount; ++p) {
        const LwoPolygon& polygon = object->polygons[p];
        // Skips points and lines, which have no area, and polygons whose corners run past the end
        // of the index table.
        if (polygon.cornerCount < 3 || polygon.firstIndex + polygon.cornerCount > object->indexCount) continue;
        const u32* corners = &object->indices[polygon.firstIndex];
        // A five-cornered polygon gives (0,1,2), (0,2,3) and (0,3,4), so n corners make n - 2
        // triangles.
        for (u32 c = 2; c < polygon.cornerCount; ++c) {
            if (corners[0] >= object->pointCount || corners[c - 1] >= object->pointCount ||
                corners[c] >= object->pointCount)
                continue;
            // The casts lose nothing: each corner is below pointCount, which is at most 65536
            // here.
            triangles.push_back({{static_cast<u16>(corners[0]), static_cast<u16>(corners[c - 1]),
                                  static_cast<u16>(corners[c])}});
        }
    }
    return MeshRecord(world, points, triangles);
}

PhysicsBody* Physics_CreateBodyFromGeometry(PhysicsWorld* world, PhysicsGeometryRecord* record, f32 mass,
                                            const char** refused) {
    // A null record simply gives a null body and leaves refused untouched. Physics_BuildModelBody
    // relies on both.
    if (!world || !record) return nullptr;
    auto* body = static_cast<PhysicsBody*>(BlockPool_Alloc(world->bodies));
    if (!body) return nullptr;
    body->geometry = record->geometry;
    body->rigidBody = world->scene->createGeometryBody(record->geometry, record->convex != 0, mass);
    if (body->rigidBody) return body;
    // Only the body's block goes back. The record stays with the caller, and Physics_ReadBodyCache
    // frees it itself after a failure.
    BlockPool_Free(world->bodies, body);
    if (refused) *refused = GeometryFault(record->geometry, record->convex != 0, mass);
    return nullptr;
}

const char* Physics_AddGeometryPart(PhysicsBody* body, PhysicsGeometryRecord* record, f32 mass) {
    // Null comes back for a missing body or record too, so a null result does not prove that a
    // part was added.
    if (!body || !record) return nullptr;
    PrimitiveDescriptor part;
    part.type = PrimitiveDescriptor::GEOMETRY;
    part.geometry = record->geometry;
    part.convex = record->convex != 0;
    part.mass = mass;
    if (body->rigidBody->createPrimitive(part)) return nullptr;
    return GeometryFault(record->geometry, record->convex != 0, mass);
}

PhysicsBody* Physics_BuildModelBody(PhysicsWorld* world, const LwoObject* object, f32 mass, bool convex, f32 sx,
                                    f32 sy, f32 sz, const char* name, const char** refused) {
    PhysicsGeometryRecord* record = Physics_BuildGeometry(world, object, convex, name, sx, sy, sz);
    // Asked before the call below, which cannot name a fault without a record and leaves this one
    // in place.
    if (!record && refused && object) *refused = PointsFault(object, mass, sx, sy, sz);
    return Physics_CreateBodyFromGeometry(world, record, mass, refused);
}

void Physics_WriteBodyCache(const char* lwoName, PhysicsBody* body) {
    char path[260];
    if (!body || !CachePath(path, sizeof(path), lwoName)) return;
    RigidBody* rigid = body->rigidBody;
    // The parts are gathered in a buffer of their own because the file states their number first,
    // and it is known only after primitives of other types have been skipped.
    std::vector<u8> parts;
    u32 written = 0;
    for (int i = 0; i < rigid->getPrimitiveCount(); ++i) {
        Primitive* primitive = rigid->getPrimitive(i);
        if (primitive->typeCode != COLLIDABLE_CXGEOMETRIC && primitive->typeCode != COLLIDABLE_GEOMETRIC) continue;
        const phTriangleStore* store = static_cast<GeometryPrimitive*>(primitive)->geometry;
        Put32(parts, primitive->typeCode);
        PutF32(parts, primitive->mass);
        Put32(parts, store->getVertexCount());
        const bool mesh = primitive->typeCode == COLLIDABLE_GEOMETRIC;
        if (mesh) Put32(parts, store->getTriangleCount());
        for (u32 v = 0; v < store->getVertexCount(); ++v) {
            // x, y and z are stored with the scale already applied; the fourth float is left out
            // and read back as 0.
            const Vector4& vertex = store->getVertex(v);
            PutF32(parts, vertex.x);
            PutF32(parts, vertex.y);
            PutF32(parts, vertex.z);
        }
        for (u32 t = 0; mesh && t < store->getTriangleCount(); ++t)
            for (u16 index : store->getTriangle(t).indices) Put16(parts, index);
        ++written;
    }
    std::vector<u8> bytes;
    // The header takes 12 bytes. A body of one hull with 8 vertices adds 12 for type, mass and
    // count and 96 for the vertices, 120 in all.
    PutF32(bytes, Physics_GetRestitution(body));
    PutF32(bytes, Physics_GetFriction(body));
    Put32(bytes, written);
    bytes.insert(bytes.end(), parts.begin(), parts.end());
    Stream* stream = Fs_OpenStream(path, "w");
    if (!stream) return;
    const bool complete = StreamWrite(stream, bytes.data(), bytes.size()) != nullptr;
    // Closed before a possible delete, since Windows does not delete a file that is open without
    // delete sharing.
    Fs_CloseStream(stream);
    // A file cut short would otherwise look newer than the model and be tried by the next build.
    if (!complete) RemoveCacheFile(path);
}

PhysicsBody* Physics_ReadBodyCache(const char* lwoName, PhysicsWorld* world) {
    char path[260];
    if (!world || !CachePath(path, sizeof(path), lwoName) || Cache_IsStale(lwoName, path)) return nullptr;
    const u32 size = Fs_GetFileSize(path, 1);
    if (!size) return nullptr;
    std::vector<u8> bytes(size);
    if (!Fs_ReadWholeFile(path, nullptr, bytes.data(), size)) return nullptr;
    CacheReader in(std::move(bytes));
    f32 restitution = 0.0f;  // read and not applied: a cached body starts like a new one
    f32 friction = 0.0f;
    u32 partCount = 0;
    // The chain stops at the first value that cannot be read. A file with no parts counts as
    // damaged, as there would be no body to return.
    bool sound = in.f32At(&restitution) && in.f32At(&friction) && in.u32At(&partCount) && partCount > 0;
    PhysicsBody* body = nullptr;
    std::vector<PhysicsGeometryRecord*> records;
    for (u32 i = 0; sound && i < partCount; ++i) {
        u32 type = 0;
        f32 mass = 0.0f;
        sound = in.u32At(&type) && in.f32At(&mass) && (type == COLLIDABLE_CXGEOMETRIC || type == COLLIDABLE_GEOMETRIC);
        PhysicsGeometryRecord* record = sound ? ReadPart(in, world, type) : nullptr;
        sound = record != nullptr;
        if (!sound) break;
        // Kept from here on so that the cleanup below reaches this record even when no body can be
        // made from it.
        records.push_back(record);
        // The first part creates the body and the later ones are attached to it, the same order in
        // which they were written.
        if (!body) {
            body = Physics_CreateBodyFromGeometry(world, record, mass);
            sound = body != nullptr;
        } else {
            Physics_AddGeometryPart(body, record, mass);
        }
    }
    if (sound) return body;
    // A damaged file: nothing of it is kept, and the model is read again.
    if (body) Physics_DestroyBody(world, body);
    for (PhysicsGeometryRecord* record : records) {
        // The geometry is not part of the pool block, so it is deleted while the record that
        // points to it can still be read.
        delete record->geometry;
        BlockPool_Free(world->geometryRecords, record);
    }
    RemoveCacheFile(path);
    return nullptr;
}

PhysicsBody* Physics_CreateBodyFromModel(const char* lwoName, PhysicsWorld* world, f32 mass, u32 kind, f32 sx, f32 sy,
                                         f32 sz, const char** refused) {
    if (!lwoName || !world) return nullptr;
    // The lookup goes by model name alone. On a hit the body has the mass, kind and scale it was
    // written with, and the values given to this call are not consulted.
    if (PhysicsBody* cached = Physics_ReadBodyCache(lwoName, world)) return cached;
    PhysicsBody* body = nullptr;
    const char* fault = nullptr;
    if (kind == BODYMODEL_COMPOSITE) {
        i32 index = 0;
        // Walks the layers from 0 until one is missing; index receives the number to load for that
        // layer. The first fault ends the walk.
        for (i32 layer = 0; !fault && LwoObject_HasLayer(lwoName, layer, &index); ++layer) {
            LwoObject* object = LwoObject_Load(lwoName, index);
            if (!object) break;
            // Still true after layer 0 when that layer gave no body and no fault, such as a flat
            // one; the next layer then starts the body. Each layer's part gets the full mass,
            // which is not divided among them.
            if (!body) {
                body = Physics_BuildModelBody(world, object, mass, true, sx, sy, sz, lwoName, &fault);
            } else if (PhysicsGeometryRecord* record = Physics_BuildGeometry(world, object, true, lwoName, sx, sy, sz)) {
                fault = Physics_AddGeometryPart(body, record, mass);
            } else {
                // With a fault the whole build fails; with null the layer is just left out.
                fault = PointsFault(object, mass, sx, sy, sz);
            }
            LwoObject_Free(object);
        }
    } else {
        LwoObject* object = LwoObject_Load(lwoName, -1);
        if (!object) return nullptr;
        // A kind other than composite or convex builds a mesh.
        body = Physics_BuildModelBody(world, object, mass, kind == BODYMODEL_CONVEX, sx, sy, sz, lwoName, &fault);
        // The geometry was built from a scaled copy of the points, so the object is no longer
        // needed.
        LwoObject_Free(object);
    }
    if (fault) {
        // A body that lacks a part the library refused is no body of the model.
        if (body) Physics_DestroyBody(world, body);
        if (refused) *refused = fault;
        return nullptr;
    }
    // Reached only without a fault, so a refused model leaves no cache file and is read again next
    // time.
    if (body) Physics_WriteBodyCache(lwoName, body);
    return body;
}

PhysicsBody* Physics_CreateBodyFromModelUnscaled(const char* lwoName, PhysicsWorld* world, f32 mass, u32 kind,
                                                 const char** refused) {
    return Physics_CreateBodyFromModel(lwoName, world, mass, kind, 1.0f, 1.0f, 1.0f, refused);
}
