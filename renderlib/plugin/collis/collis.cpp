/*
 * Finds the triangles of an atomic that a line, a sphere or another atomic's bounding sphere
 * meets, and manages the collision trees that shorten the search. Geometries and world sectors
 * carry a pointer to their tree in plug-in data; it is read from a stream or, for geometries,
 * built here, and is destroyed with its owner. A query moves the line or sphere into the atomic's
 * space, picks the vertices, then walks the tree or goes through the whole triangle list. Both
 * ways end in the same triangle test, which calls the caller's function on a hit.
 */
#include "renderlib/plugin/collis/collis.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "renderlib/plugin/collis/collistree.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/tool/intsec/intsec.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/world.h"

namespace {

// The engine's data of the module; nothing is kept in it yet.
struct CollisionModule {
    i32 reserved;
};

i32 moduleOffset = -1;
i32 geometryOffset = -1;
i32 sectorOffset = -1;
i32 atomicOffset = -1;

// Returns the pointer slot itself, so callers can replace the tree in place. The const is cast
// away so that the read-only callbacks can share it; they must not write through the result.
CollisionData*& DataOf(const void* object, i32 offset) {
    return *reinterpret_cast<CollisionData**>(static_cast<u8*>(const_cast<void*>(object)) + offset);
}

// Engine instances with the plug-in open. The offsets stay from the last
// attachment; an engine started without the plug-in has no data at them.
i32 openInstances = 0;

void* Open(void* instance, i32 offset, i32) {
    *reinterpret_cast<CollisionModule*>(static_cast<u8*>(instance) + offset) = CollisionModule{};
    ++openInstances;
    return instance;
}

void* Close(void* instance, i32, i32) {
    --openInstances;
    return instance;
}

// The geometry's data slot, or -1 while no engine has the plug-in open.
i32 GeometryOffset() { return openInstances > 0 ? geometryOffset : -1; }

void* ClearData(void* object, i32 offset, i32) {
    DataOf(object, offset) = nullptr;
    return object;
}

void* DestroyData(void* object, i32 offset, i32) {
    CollisionDataDestroy(DataOf(object, offset));
    DataOf(object, offset) = nullptr;
    return object;
}

Stream* WriteData(Stream* stream, i32, const void* object, i32 offset, i32) {
    const CollisionData* data = DataOf(object, offset);
    // An object without a tree writes nothing and still succeeds, so the stream comes back
    // unchanged.
    return data ? CollisionStreamWrite(stream, data) : stream;
}

i32 DataSize(const void* object, i32 offset, i32) { return CollisionStreamSize(DataOf(object, offset)); }

// The data read replaces the object's; its map must name the owner's
// triangles.
Stream* ReadInto(Stream* stream, i32 length, void* object, i32 offset, i32 ownerTriangles) {
    // Read before the old tree is destroyed, so a failed read leaves the object's data as it was.
    CollisionData* data = CollisionStreamRead(stream, length, ownerTriangles);
    if (!data) return nullptr;
    CollisionDataDestroy(DataOf(object, offset));
    DataOf(object, offset) = data;
    return stream;
}

Stream* ReadGeometryData(Stream* stream, i32 length, void* object, i32 offset, i32) {
    // The geometry's triangle count must already be set when this runs, since the reader is given
    // it.
    return ReadInto(stream, length, object, offset, static_cast<Geometry*>(object)->numTriangles);
}

Stream* ReadSectorData(Stream* stream, i32 length, void* object, i32 offset, i32) {
    return ReadInto(stream, length, object, offset, static_cast<WorldSector*>(object)->numPolygons);
}

// Row-vector product with an implied w of 1, so pos is added: right for points, not for
// directions.
Vector3 Transform(const Vector3& p, const Matrix& m) {
    return Vector3{p.x * m.right.x + p.y * m.up.x + p.z * m.at.x + m.pos.x,
                   p.x * m.right.y + p.y * m.up.y + p.z * m.at.y + m.pos.y,
                   p.x * m.right.z + p.y * m.up.z + p.z * m.at.z + m.pos.z};
}

f32 Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// What a query tests the triangles with, in the geometry's space.
struct Query {
    Intersection* intersection;
    CollisionTriangleCallBack callBack;
    void* data;
    const Geometry* geometry;
    const Vector3* vertices;  // of morph target 0, or interpolated
    // Selects the fields in use: start and delta when true, centre and radius when false.
    bool line;
    Vector3 start;
    Vector3 delta;
    Vector3 centre;
    f32 radius;
};

// 0 when the callback asked to stop.
i32 TestTriangle(const Query& query, i32 index) {
    const GeometryTriangle& triangle = query.geometry->triangles[index];
    const Vector3* corner[3];
    for (int c = 0; c < 3; ++c) {
        // A triangle naming a vertex outside the geometry is passed over, and the search goes on.
        if (triangle.vertIndex[c] >= query.geometry->numVertices) return 1;
        corner[c] = &query.vertices[triangle.vertIndex[c]];
    }
    f32 distance = 0.0f;
    const bool hit = query.line
                         ? IntersectionLineTriangle(query.start, query.delta, *corner[0], *corner[1], *corner[2],
                                                    &distance)
                         : IntersectionSphereTriangle(query.centre, query.radius, *corner[0], *corner[1], *corner[2],
                                                      &distance);
    if (!hit) return 1;
    CollisionTriangle record{};
    const Vector3 e1{corner[1]->x - corner[0]->x, corner[1]->y - corner[0]->y, corner[1]->z - corner[0]->z};
    const Vector3 e2{corner[2]->x - corner[0]->x, corner[2]->y - corner[0]->y, corner[2]->z - corner[0]->z};
    // Cross product of two edges: (2, 0, 0) and (0, 3, 0) give (0, 0, 6), which is then scaled to
    // (0, 0, 1). A triangle without area keeps the zero vector, which avoids a division by zero.
    Vector3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    const f32 length = Length(n);
    if (length > 0.0f) n = Vector3{n.x / length, n.y / length, n.z / length};
    record.normal = n;
    record.point = *corner[0];
    record.index = index;
    // The corners point into the query's vertices, which for several morph targets last only as
    // long as the query; a callback that wants to keep them must copy them.
    for (int c = 0; c < 3; ++c) record.vertices[c] = corner[c];
    return query.callBack(query.intersection, &record, distance, query.data) ? 1 : 0;
}

i32 TestLeaf(const CollisionData* data, const CollisionLeaf& leaf, void* context) {
    const auto& query = *static_cast<const Query*>(context);
    // A leaf is a run of entries in the map, and the map gives the geometry's own triangle
    // numbers, so the callback sees the same index with or without a tree.
    for (i32 i = leaf.start; i < leaf.start + leaf.count; ++i)
        if (!TestTriangle(query, data->triangleMap[i])) return 0;
    return 1;
}

void TestAll(const Query& query) {
    for (i32 t = 0; t < query.geometry->numTriangles; ++t)
        if (!TestTriangle(query, t)) return;
}

// The atomic's two current morph targets blended by its interpolation.
std::vector<Vector3> Interpolated(const Atomic* atomic, const Geometry* geometry) {
    const Interpolator& blend = atomic->interpolator;
    // Called only with two or more morph targets, so last is at least 1 and the clamp has a valid
    // range.
    const i32 last = geometry->numMorphTargets - 1;
    const Vector3* a = geometry->morphTarget[std::clamp<i32>(blend.startMorphTarget, 0, last)].verts;
    const Vector3* b = geometry->morphTarget[std::clamp<i32>(blend.endMorphTarget, 0, last)].verts;
    // Position 0 gives the start target and 1 the end target; going from 2 to 6 at 0.25 gives 3.
    const f32 t = blend.position;
    std::vector<Vector3> vertices(static_cast<std::size_t>(geometry->numVertices));
    for (std::size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = Vector3{a[i].x + (b[i].x - a[i].x) * t, a[i].y + (b[i].y - a[i].y) * t,
                              a[i].z + (b[i].z - a[i].z) * t};
    return vertices;
}

// Searches of an atomic's geometry begun so far (see CollisionGeometryQueryCount).
std::atomic<u32> g_geometryQueries{0};

}  // namespace

i32 CollisionPluginAttach() {
    moduleOffset = EngineRegisterPlugin(static_cast<i32>(sizeof(CollisionModule)), CollisionPluginId, Open, Close);
    if (moduleOffset < 0) return 0;
    sectorOffset = WorldSectorRegisterPlugin(static_cast<i32>(sizeof(CollisionData*)), CollisionPluginId, ClearData,
                                             DestroyData, nullptr);
    if (sectorOffset < 0 ||
        WorldSectorRegisterPluginStream(CollisionPluginId, ReadSectorData, WriteData, DataSize) < 0)
        return 0;
    atomicOffset = AtomicRegisterPlugin(static_cast<i32>(sizeof(CollisionData*)), CollisionPluginId, ClearData,
                                        nullptr, nullptr);
    if (atomicOffset < 0) return 0;
    geometryOffset = GeometryRegisterPlugin(static_cast<i32>(sizeof(CollisionData*)), CollisionPluginId, ClearData,
                                            DestroyData, nullptr);
    if (geometryOffset < 0 ||
        GeometryRegisterPluginStream(CollisionPluginId, ReadGeometryData, WriteData, DataSize) < 0)
        return 0;
    return 1;
}

Geometry* CollisionGeometryBuildData(Geometry* geometry) {
    const i32 offset = GeometryOffset();
    if (!geometry || offset < 0) return nullptr;
    CollisionData*& data = DataOf(geometry, offset);
    CollisionDataDestroy(data);
    // Cleared before the early returns below. A query finds no tree then and tests the triangles
    // one by one, so a failed build does not stop the geometry from being searched.
    data = nullptr;
    // Having no triangles, or more than the limit, counts as success without a tree.
    if (geometry->numTriangles > CollisionMaxTriangles || geometry->numTriangles == 0) return geometry;
    if (!geometry->morphTarget || !geometry->morphTarget[0].verts || !geometry->triangles) return nullptr;
    data = CollisionBuildData(geometry->morphTarget[0].verts, geometry->numVertices,
                              geometry->triangles[0].vertIndex, sizeof(GeometryTriangle) / sizeof(u16),
                              geometry->numTriangles);
    return data ? geometry : nullptr;
}

i32 CollisionGeometryQueryData(const Geometry* geometry) {
    const i32 offset = GeometryOffset();
    return geometry && offset >= 0 && DataOf(geometry, offset) ? 1 : 0;
}

Atomic* CollisionGeometryForAllIntersections(Atomic* atomic, Intersection* intersection,
                                             CollisionTriangleCallBack callBack, void* data) {
    const i32 type = intersection ? intersection->type : 0;
    const bool known = type == IntersectionLineType || type == IntersectionSphereType ||
                       (type == IntersectionAtomicType && intersection->t.atomic);
    // Null is returned only for bad arguments; an atomic without geometry, a search with no hits
    // and one stopped early all return the atomic.
    if (!atomic || !known) {
        ErrorReport(CollisionPluginId, ErrNullArgument);
        return nullptr;
    }
    ++g_geometryQueries;
    const Geometry* geometry = atomic->geometry;
    if (!geometry || !geometry->morphTarget || !geometry->triangles) return atomic;

    Query query{};
    query.intersection = intersection;
    query.callBack = callBack;
    query.data = data;
    query.geometry = geometry;
    query.vertices = geometry->morphTarget[0].verts;
    query.line = type == IntersectionLineType;
    // Declared out here because query.vertices may point into it until the walk ends.
    std::vector<Vector3> blended;
    if (geometry->numMorphTargets > 1) {
        blended = Interpolated(atomic, geometry);
        query.vertices = blended.data();
    }
    if (!query.vertices) return atomic;
    // Into the atomic's space: the line's points, or the sphere's centre
    // with its radius scaled as far as the frame shrinks.
    Matrix inverse;
    MatrixSetIdentity(&inverse);
    // Without a frame the identity set above remains, so the atomic's space is taken to be world
    // space.
    if (atomic->object.frame) MatrixInvert(&inverse, FrameGetLTM(atomic->object.frame));
    if (query.line) {
        query.start = Transform(intersection->t.line.start, inverse);
        const Vector3 end = Transform(intersection->t.line.end, inverse);
        query.delta = Vector3{end.x - query.start.x, end.y - query.start.y, end.z - query.start.z};
    } else {
        // Another atomic is represented by its world bounding sphere alone; its triangles are not
        // tested.
        const Sphere& sphere = type == IntersectionAtomicType
                                   ? *AtomicGetWorldBoundingSphere(intersection->t.atomic)
                                   : intersection->t.sphere;
        query.centre = Transform(sphere.center, inverse);
        // A frame that halves its geometry has an inverse with axes of length 2, so radius 3
        // becomes 6. With unequal scales the longest axis decides.
        query.radius = sphere.radius * std::max({Length(inverse.right), Length(inverse.up), Length(inverse.at)});
    }

    const i32 offset = GeometryOffset();
    // CollisionGeometryBuildData builds from morph target 0, and blended vertices may lie
    // elsewhere, so a geometry with several targets does without its tree.
    const CollisionData* tree = offset >= 0 && geometry->numMorphTargets == 1
                                    ? DataOf(geometry, offset)
                                    : nullptr;
    if (!tree) {
        TestAll(query);
    } else if (query.line) {
        const Vector3 end{query.start.x + query.delta.x, query.start.y + query.delta.y, query.start.z + query.delta.z};
        CollisionWalkLine(tree, query.start, end, TestLeaf, &query);
    } else {
        const Vector3 r{query.radius, query.radius, query.radius};
        // Upper corner first, then lower. The box only picks leaves; TestTriangle still tests
        // their triangles against the sphere.
        const BBox box{{query.centre.x + r.x, query.centre.y + r.y, query.centre.z + r.z},
                       {query.centre.x - r.x, query.centre.y - r.y, query.centre.z - r.z}};
        CollisionWalkBox(tree, box, TestLeaf, &query);
    }
    return atomic;
}

u32 CollisionGeometryQueryCount() { return g_geometryQueries.load(); }
