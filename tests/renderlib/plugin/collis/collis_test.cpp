// The collision plug-in: trees over random meshes answer line and sphere
// queries exactly as testing every triangle does, for atomics moved about
// the world too, a line reaching the leaves from its start on; trees stream
// back byte for byte; damaged trees are refused.
#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "base/endian.h"
#include "renderlib/plugin/collis/collis.h"
#include "renderlib/plugin/collis/collistree.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/plcore/memorybytes.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/material.h"
#include "renderlib/world/worldfixture.h"

namespace {

using Hits = std::vector<std::pair<i32, f32>>;

// Returning the triangle lets the search go on, so this gathers all the hits. The data pointer
// must be a Hits.
CollisionTriangle* Collect(Intersection*, CollisionTriangle* triangle, f32 distance, void* data) {
    static_cast<Hits*>(data)->emplace_back(triangle->index, distance);
    return triangle;
}

// Records a hit as Collect does, but the null it returns ends the search.
CollisionTriangle* StopAtFirst(Intersection*, CollisionTriangle* triangle, f32 distance, void* data) {
    static_cast<Hits*>(data)->emplace_back(triangle->index, distance);
    return nullptr;
}

// Owns what its tests make: RandomMesh, Twin and Place enter their geometries, frames and atomics
// in the vectors, and TearDown destroys them. The random tests build a tree for one geometry,
// leave its twin without, place both alike and compare the answers.
class Collision : public WorldEngine {
protected:
    void RegisterPlugins() override { ASSERT_EQ(CollisionPluginAttach(), 1); }
    void TearDown() override {
        // Atomics go first because they refer to the frames and geometries; the base class's
        // teardown comes after all objects made in its engine are gone.
        for (Atomic* atomic : atomics) AtomicDestroy(atomic);
        for (Frame* frame : frames) FrameDestroy(frame);
        for (Geometry* geometry : geometries) GeometryDestroy(geometry);
        WorldEngine::TearDown();
    }

    // Triangles of random corners; some small and clustered, some long.
    // Unlocked (with its mesh header) only when it is to be streamed.
    Geometry* RandomMesh(i32 numVertices, i32 numTriangles, bool flat = false, bool unlock = false) {
        std::uniform_real_distribution<f32> coordinate(-1.0f, 1.0f);
        // The upper bound is inclusive, so numVertices - 1 keeps every corner a valid index.
        // Corners are drawn independently, so a triangle may name the same vertex twice and have
        // no area.
        std::uniform_int_distribution<int> corner(0, numVertices - 1);
        Geometry* geometry = GeometryCreate(numVertices, numTriangles, GeometryPositions);
        // A flat mesh has all its vertices at z = 0.25, so its bounds have no depth along z.
        for (i32 v = 0; v < numVertices; ++v)
            geometry->morphTarget[0].verts[v] =
                Vector3{coordinate(random), coordinate(random), flat ? 0.25f : coordinate(random)};
        Material* material = MaterialCreate();
        for (i32 t = 0; t < numTriangles; ++t) {
            GeometryTriangle& triangle = geometry->triangles[t];
            for (u16& index : triangle.vertIndex) index = static_cast<u16>(corner(random));
            GeometryTriangleSetMaterial(geometry, &triangle, material);
        }
        // Gives up the creator's hold on the material, which the geometry goes on using through
        // its triangles.
        MaterialDestroy(material);
        if (unlock) GeometryUnlock(geometry);
        geometries.push_back(geometry);
        return geometry;
    }

    // A copy of the geometry's vertices and triangles, without a tree.
    Geometry* Twin(const Geometry* source) {
        Geometry* geometry = GeometryCreate(source->numVertices, source->numTriangles, GeometryPositions);
        std::copy_n(source->morphTarget[0].verts, source->numVertices, geometry->morphTarget[0].verts);
        // The order is kept, so a triangle has the same index in both geometries and their hits
        // can be compared directly.
        std::copy_n(source->triangles, source->numTriangles, geometry->triangles);
        geometries.push_back(geometry);
        return geometry;
    }

    // Puts the geometry in the world on a frame of its own. The rotation replaces what the matrix
    // held and the translation is applied after it, so the atomic's origin lands exactly at
    // position, not at a rotated copy of it.
    Atomic* Place(Geometry* geometry, Vector3 axis, f32 degrees, Vector3 position) {
        Frame* frame = FrameCreate();
        MatrixRotate(&frame->modelling, &axis, degrees, CombineReplace);
        MatrixTranslate(&frame->modelling, &position, CombinePostConcat);
        // The matrix was written directly, so the frame has to be told of the change before the
        // atomic's place in the world is worked out from it.
        FrameUpdateObjects(frame);
        Atomic* atomic = AtomicCreate();
        AtomicSetGeometry(atomic, geometry, 0);
        AtomicSetFrame(atomic, frame);
        frames.push_back(frame);
        atomics.push_back(atomic);
        return atomic;
    }

    // Takes the intersection by value, which leaves the caller's own as it was for the next
    // search. A search that is carried out returns the atomic it was given, even when nothing is
    // hit.
    static Hits Query(Atomic* atomic, Intersection intersection) {
        Hits hits;
        EXPECT_EQ(CollisionGeometryForAllIntersections(atomic, &intersection, Collect, &hits), atomic);
        // A tree reports triangles leaf by leaf and a plain search by index, so the hits are put
        // in one order, by index and then distance, before they are compared.
        std::sort(hits.begin(), hits.end());
        return hits;
    }

    // A point in the cube from -size to size about the origin. The braces fix the order of the
    // draws as x, y, z, where function arguments would leave it open.
    Vector3 RandomPoint(f32 size) {
        std::uniform_real_distribution<f32> coordinate(-size, size);
        return Vector3{coordinate(random), coordinate(random), coordinate(random)};
    }

    // gtest makes a new fixture for each test, so with a fixed seed every test starts from the
    // same sequence, and a failure can be repeated whatever tests ran before it.
    std::mt19937 random{20261212};
    std::vector<Geometry*> geometries;
    std::vector<Frame*> frames;
    std::vector<Atomic*> atomics;
};

TEST_F(Collision, LinesAndSpheresFindWhatEveryTriangleFinds) {
    struct Mesh {
        i32 vertices, triangles;
        bool flat;
    };
    // From 9 triangles, over 2000 crowded onto 60 vertices, to a mesh lying in one plane.
    for (const Mesh& mesh : {Mesh{12, 9, false}, Mesh{200, 300, false}, Mesh{60, 2000, false}, Mesh{80, 150, true}}) {
        SCOPED_TRACE(mesh.triangles);
        Geometry* geometry = RandomMesh(mesh.vertices, mesh.triangles, mesh.flat);
        ASSERT_EQ(CollisionGeometryBuildData(geometry), geometry);
        ASSERT_EQ(CollisionGeometryQueryData(geometry), 1);
        Geometry* twin = Twin(geometry);
        // At home, and moved and turned about the world.
        for (const Vector3 at : {Vector3{0, 0, 0}, Vector3{30, -4, 7}}) {
            // The x of the place doubles as the angle: no turn at home, 30 degrees at the second
            // place.
            Atomic* tree = Place(geometry, {1, 2, 3}, at.x, at);
            Atomic* every = Place(twin, {1, 2, 3}, at.x, at);
            i32 found = 0;
            for (int i = 0; i < 150; ++i) {
                Intersection line{};
                line.type = IntersectionLineType;
                line.t.line.start = RandomPoint(2.0f);
                line.t.line.end = RandomPoint(2.0f);
                // Points are drawn about the origin and then moved along with the atomic. Left
                // where they were, lines of at most 2 in each coordinate would miss a mesh that is
                // 30 away.
                for (Vector3* p : {&line.t.line.start, &line.t.line.end})
                    *p = Vector3{p->x + at.x, p->y + at.y, p->z + at.z};
                const Hits hits = Query(tree, line);
                // Compared without tolerance, distances included: the tree may narrow down which
                // triangles are tested but must not change a result.
                EXPECT_EQ(hits, Query(every, line)) << "line " << i;
                found += static_cast<i32>(hits.size());

                Intersection sphere{};
                sphere.type = IntersectionSphereType;
                const Vector3 centre = RandomPoint(1.2f);
                // The radius grows with i from 0.05 to 0.05 + 0.002 * 149 = 0.348.
                sphere.t.sphere = Sphere{{centre.x + at.x, centre.y + at.y, centre.z + at.z}, 0.05f + 0.002f * i};
                EXPECT_EQ(Query(tree, sphere), Query(every, sphere)) << "sphere " << i;
            }
            // Two empty lists are equal as well, so without any hit the comparisons above would
            // prove little.
            EXPECT_GT(found, 0);
        }
    }
}

TEST_F(Collision, AMovedAtomicIsHitWhereItIs) {
    // Supplies arrays of the right size; the random corners are overwritten below, before the tree
    // is built from them.
    Geometry* geometry = RandomMesh(3, 1);
    geometry->morphTarget[0].verts[0] = Vector3{-1, -1, 0};
    geometry->morphTarget[0].verts[1] = Vector3{1, -1, 0};
    geometry->morphTarget[0].verts[2] = Vector3{0, 1, 0};
    // RandomMesh may have drawn a vertex twice, so the corners are set anew. In the order 0, 1, 2
    // they run anticlockwise seen from +z, and the triangle faces that way.
    geometry->triangles[0] = GeometryTriangle{{0, 1, 2}, 0};
    ASSERT_EQ(CollisionGeometryBuildData(geometry), geometry);
    Atomic* atomic = Place(geometry, {0, 1, 0}, 0, {10, 0, 0});
    struct Case {
        Vector3 centre;
        bool hit;
    };
    // The atomic stands at x = 10 and the radius is 0.5. The first centre is 0.3 in front of the
    // triangle and touches it, the second is where the triangle would be had the atomic not moved,
    // and the third, at 0.6, is just out of reach.
    for (const Case& c : {Case{{10, 0, 0.3f}, true}, Case{{0, 0, 0.3f}, false}, Case{{10, 0, 0.6f}, false}}) {
        Intersection sphere{};
        sphere.type = IntersectionSphereType;
        sphere.t.sphere = Sphere{c.centre, 0.5f};
        const Hits hits = Query(atomic, sphere);
        EXPECT_EQ(hits.size(), c.hit ? 1u : 0u) << c.centre.x << " " << c.centre.z;
        if (c.hit) {
            // 0.3 from the plane over a radius of 0.5 gives 0.6.
            EXPECT_NEAR(hits[0].second, 0.6f, 1e-5f) << "-(plane distance) / radius";
        }
    }
    // A line from behind the triangle along +z misses its back; from the
    // front it hits half way.
    Intersection line{};
    line.type = IntersectionLineType;
    line.t.line.start = Vector3{10, 0, -1};
    line.t.line.end = Vector3{10, 0, 1};
    EXPECT_TRUE(Query(atomic, line).empty());
    std::swap(line.t.line.start, line.t.line.end);
    const Hits hits = Query(atomic, line);
    ASSERT_EQ(hits.size(), 1u);
    // A line's distance is a fraction of its length, not a length: from z = 1 to z = -1 the plane
    // z = 0 is met after 1 of 2 units, at 0.5.
    EXPECT_FLOAT_EQ(hits[0].second, 0.5f);
    // The callback stops the search.
    Geometry* many = RandomMesh(100, 400);
    CollisionGeometryBuildData(many);
    Hits first;
    line.t.line.start = Vector3{-3, 0.1f, 0.2f};
    line.t.line.end = Vector3{3, -0.1f, -0.1f};
    // The line must cross several triangles to begin with, otherwise a single recorded hit would
    // not show that the search was stopped.
    ASSERT_GT(Query(Place(many, {0, 1, 0}, 0, {0, 0, 0}), line).size(), 1u);
    // The last atomic is the one that Place has just made in the line above.
    CollisionGeometryForAllIntersections(atomics.back(), &line, StopAtFirst, &first);
    EXPECT_EQ(first.size(), 1u);
}

// Walls across x at x = 0, 1, ..., 15, each of two triangles facing either
// way: the tree splits them along x, and a line along x reaches their leaves
// in order from its start, whichever way it runs and wherever it starts.
TEST_F(Collision, TheLineWalkReachesTheLeavesFromTheStartOn) {
    constexpr int Walls = 16;
    std::vector<Vector3> vertices;
    std::vector<u16> triangles;
    for (int wall = 0; wall < Walls; ++wall) {
        const f32 x = static_cast<f32>(wall);
        const auto a = static_cast<u16>(vertices.size());
        const auto b = static_cast<u16>(a + 1), c = static_cast<u16>(a + 2);
        vertices.insert(vertices.end(), {Vector3{x, -1, -1}, Vector3{x, 1, -1}, Vector3{x, 0, 2}});
        // Four words to a triangle, three corners and a 0, which is the stride of 4 passed below.
        // The second triangle swaps b and c to face the other way. Wall w thus owns triangles 2w
        // and 2w + 1, so a triangle's number halved gives its wall.
        triangles.insert(triangles.end(), {a, b, c, 0, a, c, b, 0});
    }
    CollisionData* data = CollisionBuildData(vertices.data(), static_cast<i32>(vertices.size()), triangles.data(), 4,
                                             2 * Walls);
    ASSERT_NE(data, nullptr);
    // The order of the leaves can only be judged when there are several.
    ASSERT_GT(data->tree->numLeaves, 3);

    // The walls of each leaf reached, as distances along x from the start.
    struct Walk {
        f32 start;
        std::vector<std::pair<f32, f32>> leaves;  // nearest and farthest wall
    };
    // Called for each leaf the walk reaches. The leaf names a run in triangleMap, whose entries
    // are triangle numbers: 7 / 2 is wall 3, standing at x = 3. Returning 1 lets the walk go on.
    const auto leafReached = [](const CollisionData* tree, const CollisionLeaf& leaf, void* context) -> i32 {
        auto* walk = static_cast<Walk*>(context);
        // Starts inside out, so the first triangle sets both ends of the span.
        std::pair<f32, f32> span{1e9f, -1e9f};
        for (u16 i = 0; i < leaf.count; ++i) {
            const f32 distance = std::fabs(static_cast<f32>(tree->triangleMap[leaf.start + i] / 2) - walk->start);
            span = {std::min(span.first, distance), std::max(span.second, distance)};
        }
        walk->leaves.push_back(span);
        return 1;
    };
    struct Case {
        const char* line;
        f32 from, to;
        f32 nearest;  // the first wall's distance from the start
    };
    // From -1 the nearest wall is the one at 0 and from 16 the one at 15, each 1 away. From 7.5 it
    // is the wall at 7 or the one at 8, half a unit off, and the walls behind the start are not on
    // the line.
    const Case cases[] = {
        {"along +x", -1.0f, 16.0f, 1.0f},
        {"along -x", 16.0f, -1.0f, 1.0f},
        {"from the middle back", 7.5f, -1.0f, 0.5f},
        {"from the middle on", 7.5f, 16.0f, 0.5f},
    };
    for (const Case& c : cases) {
        Walk walk{c.from, {}};
        // At z = 0.2 a wall reaches 0.6 to either side of y = 0, so a line at y = 0.1 passes
        // through the inside of every wall between its ends.
        EXPECT_EQ(CollisionWalkLine(data, Vector3{c.from, 0.1f, 0.2f}, Vector3{c.to, 0.1f, 0.2f}, leafReached, &walk),
                  1);
        ASSERT_GT(walk.leaves.size(), 1u) << c.line;
        EXPECT_EQ(walk.leaves.front().first, c.nearest) << c.line;
        // The farthest wall of a leaf may not lie beyond the nearest of the next. Equality is
        // allowed because the two triangles of one wall can fall into different leaves.
        for (std::size_t i = 1; i < walk.leaves.size(); ++i)
            EXPECT_LE(walk.leaves[i - 1].second, walk.leaves[i].first) << c.line << ", leaf " << i;
    }
    // This tree was built from bare arrays and belongs to no geometry, so the test destroys it
    // itself.
    CollisionDataDestroy(data);
}

// Refused queries are not counted among the searches; a searched atomic
// counts once, whatever it hits.
TEST_F(Collision, UnknownQueriesAreRefused) {
    Atomic* atomic = Place(RandomMesh(10, 10), {0, 1, 0}, 0, {0, 0, 0});
    Hits hits;
    const u32 before = CollisionGeometryQueryCount();
    for (i32 type : {0, 2, 4, 5}) {
        Intersection intersection{};
        intersection.type = type;  // 5 with no atomic
        EXPECT_EQ(CollisionGeometryForAllIntersections(atomic, &intersection, Collect, &hits), nullptr);
        // The error is taken after each refusal, so every turn of the loop checks its own.
        EXPECT_EQ(TakeError().errorCode, ErrNullArgument);
    }
    EXPECT_EQ(CollisionGeometryQueryCount(), before);
    Intersection line{};
    line.type = IntersectionLineType;
    // The mesh lies within 1 of the origin, so this line hits nothing; the search still has to be
    // counted.
    line.t.line.start = Vector3{50, 50, 50};
    line.t.line.end = Vector3{60, 50, 50};
    Query(atomic, line);
    EXPECT_EQ(CollisionGeometryQueryCount(), before + 1);
}

TEST_F(Collision, TooManyTrianglesForATreeAreSearchedOneByOne) {
    // One triangle over the limit. Building still returns the geometry, but leaves it without
    // data, and the line must find its hits without a tree.
    Geometry* geometry = RandomMesh(100, CollisionMaxTriangles + 1);
    EXPECT_EQ(CollisionGeometryBuildData(geometry), geometry);
    EXPECT_EQ(CollisionGeometryQueryData(geometry), 0);
    Intersection line{};
    line.type = IntersectionLineType;
    line.t.line.start = Vector3{-2, 0.1f, 0.2f};
    line.t.line.end = Vector3{2, 0, 0};
    EXPECT_FALSE(Query(Place(geometry, {0, 1, 0}, 0, {0, 0, 0}), line).empty());
}

// Adds writing and reading of a bare tree, apart from any geometry, for tests that need to get at
// its bytes.
class CollisionStream : public Collision {
protected:
    std::vector<u8> Written(const CollisionData* data) {
        // A failing ASSERT leaves the lambda and not the test, which then goes on with the bytes
        // written so far.
        return MemoryStreamBytes([&](Stream* s) { ASSERT_TRUE(CollisionStreamWrite(s, data)); });
    }
    // ownerTriangles is the triangle count of the geometry the tree is meant for, the limit for
    // entries of its map. The caller destroys the tree returned.
    CollisionData* Read(const std::vector<u8>& bytes, i32 ownerTriangles) {
        ByteStream in(bytes);
        return CollisionStreamRead(in.get(), static_cast<i32>(bytes.size()), ownerTriangles);
    }
};

TEST_F(CollisionStream, GeometriesStreamTheirTreesByteForByte) {
    Geometry* geometry = RandomMesh(150, 400, false, true);
    ASSERT_EQ(CollisionGeometryBuildData(geometry), geometry);
    const std::vector<u8> bytes =
        MemoryStreamBytes([&](Stream* s) { ASSERT_TRUE(GeometryStreamWrite(geometry, s)); });
    ByteStream in(bytes);
    ASSERT_TRUE(StreamFindChunk(in.get(), ChunkGeometry, nullptr, nullptr));
    Geometry* read = GeometryStreamRead(in.get());
    ASSERT_NE(read, nullptr);
    // From here on TearDown destroys it along with the geometries made by RandomMesh.
    geometries.push_back(read);
    EXPECT_EQ(CollisionGeometryQueryData(read), 1);
    EXPECT_EQ(MemoryStreamBytes([&](Stream* s) { ASSERT_TRUE(GeometryStreamWrite(read, s)); }), bytes);
    // The tree read back answers as the one built.
    Atomic* built = Place(geometry, {0, 1, 0}, 0, {0, 0, 0});
    Atomic* streamed = Place(read, {0, 1, 0}, 0, {0, 0, 0});
    for (int i = 0; i < 40; ++i) {
        Intersection line{};
        line.type = IntersectionLineType;
        line.t.line.start = RandomPoint(2.0f);
        line.t.line.end = RandomPoint(2.0f);
        EXPECT_EQ(Query(built, line), Query(streamed, line));
    }
}

TEST_F(CollisionStream, DamagedTreesAreRefused) {
    Geometry* geometry = RandomMesh(60, 100);
    // Steps through the geometry's triangles as runs of four 16-bit words, starting at the corners
    // of the first.
    CollisionData* built = CollisionBuildData(geometry->morphTarget[0].verts, geometry->numVertices,
                                              geometry->triangles[0].vertIndex, 4, geometry->numTriangles);
    ASSERT_NE(built, nullptr);
    const std::vector<u8> bytes = Written(built);
    const i32 leaves = built->tree->numLeaves;
    ASSERT_GT(leaves, 2);
    EXPECT_EQ(static_cast<i32>(bytes.size()), CollisionStreamSize(built));
    CollisionDataDestroy(built);
    CollisionData* read = Read(bytes, 100);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Written(read), bytes);
    CollisionDataDestroy(read);

    // The stream holds the leaf count and triangle count in 8 bytes, one split of 16 bytes fewer
    // than there are leaves, 4 bytes for each leaf, and then the triangle map. With three leaves
    // the leaves would start at 8 + 32 = 40 and the map at 40 + 12 = 52.
    const std::size_t firstSplit = 8;
    const std::size_t firstLeaf = 8 + 16 * static_cast<std::size_t>(leaves - 1);
    const std::size_t firstEntry = firstLeaf + 4 * static_cast<std::size_t>(leaves);
    struct Damage {
        const char* what;
        std::size_t at;
        u32 word;
    };
    // Each entry replaces one 32-bit word. A split's first word has the axis in its upper half and
    // the kinds of its two children in the lower. In the leaf run, 100 and 50 add up to 150, past
    // the 100 entries of the map; a map entry of 100 is one past the last triangle, 99.
    const std::vector<Damage> damages{
        {"leaf count", 0, 0},
        {"leaf count beyond the data", 0, 0x7FFF},
        {"triangle count", 4, 0xFFFFFFFF},
        {"axis", firstSplit, (12u << 16) | 0x0101},
        {"child kind", firstSplit, 3},
        {"left child is the node itself", firstSplit + 4, 0x00000000},
        {"leaf index", firstSplit + 4, 0xFFFF0000 | 0xFFFF},
        {"leaf run past the map", firstLeaf, (100u << 16) | 50},
        {"map entry past the triangles", firstEntry, 100},
    };
    for (const Damage& damage : damages) {
        // A fresh copy each time, so that a refusal is due to one damage and not to an earlier
        // one.
        std::vector<u8> damaged = bytes;
        LE_WriteU32(damaged.data() + damage.at, damage.word);
        // A child word of 0 points back at the first split only if the children are marked as
        // splits, so the kinds are changed too; the axis in the upper half is kept.
        if (damage.at == firstSplit + 4 && damage.word == 0) {
            // Make the node's children a split pointing back at it.
            const u32 kinds = LE_ReadU32(damaged.data() + firstSplit);
            LE_WriteU32(damaged.data() + firstSplit, (kinds & 0xFFFF0000u) | 0x0202);
        }
        EXPECT_EQ(Read(damaged, 100), nullptr) << damage.what;
        TakeError();
    }
    // The bytes are good, but an owner of 99 triangles has numbers 0 to 98, and the map names 99.
    EXPECT_EQ(Read(bytes, 99), nullptr) << "a map entry names the hundredth triangle";
    for (std::size_t cut : {std::size_t{4}, bytes.size() / 2, bytes.size() - 1}) {
        const std::vector<u8> cutBytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        ByteStream in(cutBytes);
        // The full size is claimed although the stream ends earlier: within the first 8 bytes,
        // half way, or a single byte short.
        EXPECT_EQ(CollisionStreamRead(in.get(), static_cast<i32>(bytes.size()), 100), nullptr) << cut;
    }
    TakeError();
}

// An engine started without the plug-in, after engines that had it (the
// tests above): its geometries have no collision data and none is built.
class WithoutCollision : public WorldEngine {};

TEST_F(WithoutCollision, GeometriesHaveNoDataAndNoneIsBuilt) {
    Geometry* geometry = GeometryCreate(3, 1, GeometryPositions);
    ASSERT_NE(geometry, nullptr);
    geometry->triangles[0].vertIndex[1] = 1;
    geometry->triangles[0].vertIndex[2] = 2;
    EXPECT_EQ(CollisionGeometryQueryData(geometry), 0);
    // Null here, unlike a mesh with too many triangles, for which building returns the geometry
    // and merely makes no tree.
    EXPECT_EQ(CollisionGeometryBuildData(geometry), nullptr);
    GeometryDestroy(geometry);
}

}  // namespace
