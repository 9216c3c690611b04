/*
 * Checks the triangle mesh container and the geometry routines around it: bounding spheres,
 * covariance, a point-in-mesh test and a ray-triangle intersection. The container tests grow a
 * store through addVertices and addTriangles and read it back; vertices go in first, because a
 * triangle naming an unknown vertex is refused. The routines are static, and most take plain
 * arrays, so their tests need no store and compare mainly with values worked out by hand.
 */
#include "phcollide/trianglestore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "phbase/countingmemory.h"
#include "phcollide/meshfixtures.h"

namespace {

// Logs the events a child sends, so a test can see what a store reported while it was being
// deleted. The child pointer is kept for comparison; once the child is gone it must not be
// dereferenced.
class RecordingOwner : public PhysicsObject {
public:
    int childEvent(PhysicsObject* child, u32, int event) override {
        events.push_back({child, event});
        return 0;
    }
    struct Event {
        PhysicsObject* child;
        int event;
    };
    std::vector<Event> events;
};

// The returned index is the vertex count before the call: 0 for the first five, then 5 for the
// next three. Input is a flat run of four floats per vertex, so vertex 7 is the last row of the
// second array, and its w of -12 shows that the fourth word is kept.
TEST(TriangleStore, AddVerticesReturnsTheFirstNewIndexAndKeepsAllFourWords) {
    phTriangleStore store;
    const f32 five[5][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 15}, {16, 17, 18, 19}};
    const f32 three[3][4] = {{-1, -2, -3, -4}, {-5, -6, -7, -8}, {-9, -10, -11, -12}};
    EXPECT_EQ(store.addVertices(&five[0][0], 5), 0);
    EXPECT_EQ(store.addVertices(&three[0][0], 3), 5);
    ASSERT_EQ(store.getVertexCount(), 8u);
    EXPECT_EQ(store.getVertex(1).w, 7.0f);
    EXPECT_EQ(store.getVertex(4).z, 18.0f);
    EXPECT_EQ(store.getVertex(7).x, -9.0f);
    EXPECT_EQ(store.getVertex(7).w, -12.0f);
}

TEST(TriangleStore, AddTrianglesAppendsAndRefusesUnknownVertices) {
    phTriangleStore store;
    const f32 v[4][4] = {};
    store.addVertices(&v[0][0], 4);
    const IndexTriangle first[2] = {{{0, 1, 2}}, {{1, 2, 3}}};
    const IndexTriangle second[1] = {{{3, 2, 0}}};
    EXPECT_EQ(store.addTriangles(first, 2), 0);
    EXPECT_EQ(store.addTriangles(second, 1), 2);
    ASSERT_EQ(store.getTriangleCount(), 3u);
    EXPECT_EQ(store.getTriangle(2).indices[0], 3);
    EXPECT_EQ(store.getTriangle(1).indices[2], 3);

    // The first triangle is valid, but the second names vertex 4 where the last one is 3. Both are
    // refused: the count stays 3, so a failed call leaves no partial batch behind.
    const IndexTriangle bad[2] = {{{0, 1, 2}}, {{0, 4, 1}}};
    EXPECT_EQ(store.addTriangles(bad, 2), -1);
    EXPECT_EQ(store.getTriangleCount(), 3u);
}

// With one place left, adding two vertices fails as a whole and leaves the count alone. Adding one
// then still succeeds and returns the last possible index.
TEST(TriangleStore, VerticesStopWhere16BitIndicesEnd) {
    phTriangleStore store;
    std::vector<f32> many(4 * phTriangleStore::MAX_VERTICES, 1.0f);
    EXPECT_EQ(store.addVertices(many.data(), phTriangleStore::MAX_VERTICES - 1), 0);
    EXPECT_EQ(store.addVertices(many.data(), 2), -1);
    EXPECT_EQ(store.getVertexCount(), phTriangleStore::MAX_VERTICES - 1);
    EXPECT_EQ(store.addVertices(many.data(), 1), static_cast<i32>(phTriangleStore::MAX_VERTICES - 1));
    // Index 0xFFFF can name no vertex.
    const IndexTriangle t[1] = {{{0, 1, 0xFFFF}}};
    EXPECT_EQ(store.addTriangles(t, 1), -1);
}

// The blocks follow the vertices as they are added, in one call or several,
// and stop past BLOCKED_VERTICES.
TEST(TriangleStore, VertexBlocksHoldTheVerticesAsTheyGrow) {
    struct Case {
        std::vector<u32> additions;
        u32 blocks;
    };
    // The block count is the vertex count over four, rounded up: 3 + 2 vertices need 2 blocks, 9 +
    // 7 fill 4. A 17th vertex brings the count to 0 even though the first 16 had blocks, so code
    // using them must cope with a store that has none.
    const Case cases[] = {{{}, 0}, {{1}, 1}, {{3, 2}, 2}, {{8}, 2}, {{9, 7}, 4}, {{16, 1}, 0}, {{20}, 0}};
    for (const Case& c : cases) {
        phTriangleStore store;
        for (u32 n : c.additions) {
            std::vector<f32> words(4 * n);
            // Numbers the words through the whole store, so no two are equal and a swapped vertex
            // or lane shows up. After 3 vertices, for example, the next x is word 12 and becomes
            // 0.25 * 12 - 3 = 0. These quarters are exact in a float, as the comparisons below
            // need.
            for (u32 i = 0; i < 4 * n; ++i) words[i] = 0.25f * static_cast<f32>(4 * store.getVertexCount() + i) - 3.0f;
            store.addVertices(words.data(), n);
        }
        ASSERT_EQ(store.getVertexBlockCount(), c.blocks);
        for (u32 b = 0; b < c.blocks; ++b) {
            // With 5 vertices, block 1 holds vertex 4 in lane 0 and vertex 0 in lanes 1 to 3.
            const PointBlock& block = store.getVertexBlocks()[b];
            for (u32 lane = 0; lane < 4; ++lane) {
                // A lane past the last vertex holds vertex 0.
                const u32 i = 4 * b + lane < store.getVertexCount() ? 4 * b + lane : 0;
                EXPECT_EQ(block.x[lane], store.getVertex(i).x);
                EXPECT_EQ(block.y[lane], store.getVertex(i).y);
                EXPECT_EQ(block.z[lane], store.getVertex(i).z);
            }
        }
    }
}

TEST(TriangleStore, DestructionTellsTheOwnersThenFreesItsArrays) {
    // Created before the store, so that it sees both the allocations and the frees; what the store
    // took must be gone from live after the delete.
    CountingMemory memory;
    RecordingOwner owner;
    phTriangleStore* store = phNew<phTriangleStore>(MEMCLASS_GEOMETRY);
    addBoxMesh(*store, Vector4(0, 0, 0), Vector4(1, 1, 1));
    store->addOwnerLink(&owner, 0);
    delete store;
    ASSERT_EQ(owner.events.size(), 1u);
    EXPECT_EQ(owner.events[0].child, store);
    EXPECT_EQ(owner.events[0].event, PHYSICS_EVENT_REMOVED);
    EXPECT_TRUE(memory.live.empty());
    EXPECT_EQ(memory.mismatchedFrees, 0);
    // The arrays may be allocated under their own class; whatever is not an array must carry the
    // class given to phNew.
    for (const MemoryRecord& r : memory.allocations) {
        if (r.memoryClass != MEMCLASS_ARRAY) {
            EXPECT_EQ(r.memoryClass, MEMCLASS_GEOMETRY);
        }
    }
}

// A point set with the centre and radius expected for it.
struct SphereCase {
    const char* name;
    std::vector<Vector4> points;
    Vector4 centre;
    f32 radius;
};

TEST(BoundingSphere, SmallSetsGiveTheirMinimalSphere) {
    // The cube of side 2 has half diagonal r3, and the tetrahedron sits on alternate corners of
    // such a cube, so it shares that radius. The triangle of side 2 has circumradius 2 / r3 = 2 *
    // r3 / 3, about 1.155.
    const f32 r3 = std::sqrt(3.0f);
    const SphereCase cases[] = {
        {"no point", {}, Vector4(0, 0, 0), 0.0f},
        {"one point", {Vector4(1, 2, 3)}, Vector4(1, 2, 3), 0.0f},
        {"two points", {Vector4(0, 0, 0), Vector4(2, 0, 0)}, Vector4(1, 0, 0), 1.0f},
        {"obtuse triangle: its longest edge", {Vector4(-2, 0, 0), Vector4(2, 0, 0), Vector4(0, 0.5f, 0)},
         Vector4(0, 0, 0), 2.0f},
        {"equilateral triangle: its circumcircle",
         {Vector4(0, 0, 0), Vector4(2, 0, 0), Vector4(1, r3, 0)}, Vector4(1, r3 / 3, 0), 2 * r3 / 3},
        {"collinear points", {Vector4(0, 0, 0), Vector4(1, 0, 0), Vector4(4, 0, 0)}, Vector4(2, 0, 0), 2.0f},
        {"regular tetrahedron: its circumsphere",
         {Vector4(1, 1, 1), Vector4(1, -1, -1), Vector4(-1, 1, -1), Vector4(-1, -1, 1)}, Vector4(0, 0, 0), r3},
        {"cube corners",
         {Vector4(0, 0, 0), Vector4(2, 0, 0), Vector4(0, 2, 0), Vector4(2, 2, 0), Vector4(0, 0, 2), Vector4(2, 0, 2),
          Vector4(0, 2, 2), Vector4(2, 2, 2)},
         Vector4(1, 1, 1), r3},
        {"tetrahedron with an inner point",
         {Vector4(1, 1, 1), Vector4(0.1f, 0.2f, 0.1f), Vector4(1, -1, -1), Vector4(-1, 1, -1), Vector4(-1, -1, 1)},
         Vector4(0, 0, 0), r3},
    };
    for (const SphereCase& c : cases) {
        // Starts from values no case expects, so the empty set passes only if the routine really
        // writes a zero centre and radius.
        Vector4 centre(9, 9, 9);
        f32 radius = -1.0f;
        EXPECT_EQ(phTriangleStore::computeBoundingSphere(c.points.data(), static_cast<u32>(c.points.size()), centre,
                                                         radius),
                  1)
            << c.name;
        EXPECT_NEAR(centre.x, c.centre.x, 1e-5f) << c.name;
        EXPECT_NEAR(centre.y, c.centre.y, 1e-5f) << c.name;
        EXPECT_NEAR(centre.z, c.centre.z, 1e-5f) << c.name;
        EXPECT_NEAR(radius, c.radius, 1e-5f) << c.name;
    }
}

TEST(BoundingSphere, TakesTheBoxSphereWhenThatIsSmaller) {
    // Too small for the exact three- and four-point solves: the points' mean
    // sphere is kept, and it is larger than the sphere of their box.
    const Vector4 points[4] = {Vector4(0.033f, 0.03f, 0.024f), Vector4(0.006f, 0.016f, 0.008f),
                               Vector4(0.021f, 0.023f, 0.008f), Vector4(0.01f, 0.031f, 0.001f)};
    Vector4 centre;
    f32 radius = 0;
    EXPECT_EQ(phTriangleStore::computeBoundingSphere(points, 4, centre, radius), 0);
    // The box spans 0.006 to 0.033 in x, 0.016 to 0.031 in y and 0.001 to 0.024 in z, which gives
    // this centre. The points' mean is (0.0175, 0.025, 0.01025), and the first point lies about
    // 0.0213 from it, farther than the radius expected here.
    EXPECT_NEAR(centre.x, 0.0195f, 1e-7f);
    EXPECT_NEAR(centre.y, 0.0235f, 1e-7f);
    EXPECT_NEAR(centre.z, 0.0125f, 1e-7f);
    // The radius reaches to the farthest point, not to the box corner: the first point is (0.0135,
    // 0.0065, 0.0115) from the centre, while half the box diagonal would be about 0.0193.
    EXPECT_NEAR(radius, 0.0188878f, 1e-6f);
}

TEST(BoundingSphere, CloudIsEnclosedAndTheSameEveryTime) {
    std::vector<Vector4> points;
    u32 seed = 12345;
    // A fixed seed and wrapping unsigned arithmetic give the same cloud on each run. Sixteen bits
    // of the seed are scaled to the range from -5 up to, but not including, 5.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<f32>((seed >> 8) & 0xFFFF) / 65536.0f * 10.0f - 5.0f;
    };
    for (int i = 0; i < 500; ++i) {
        // Drawn in separate declarators, which run left to right; as arguments of one call their
        // order would be unspecified and the cloud could differ between compilers.
        const f32 x = next(), y = next(), z = next();
        points.emplace_back(x, y * 0.5f, z * 0.25f);
    }
    Vector4 c1, c2;
    f32 r1 = 0, r2 = 0;
    phTriangleStore::computeBoundingSphere(points.data(), 500, c1, r1);
    phTriangleStore::computeBoundingSphere(points.data(), 500, c2, r2);
    // Compared exactly: equal input must give the same bits, not merely a close sphere.
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(c1.x, c2.x);
    f32 largest = 0;
    for (const Vector4& p : points) largest = std::fmax(largest, length(p - c1));
    // Equality with the farthest distance shows both that no point is left outside and that the
    // sphere is no larger than its centre requires.
    EXPECT_FLOAT_EQ(r1, largest);
    // Never larger than the sphere of the box (half its diagonal at most).
    EXPECT_LE(r1, 0.5f * std::sqrt(10.0f * 10 + 5 * 5 + 2.5f * 2.5f));
}

// The covariance is taken over the surface, not the corners: a uniform spread over a length of 1
// has variance 1/12, whereas the four corners alone would give 1/4. The area is 1, so scaling by
// it changes nothing here.
TEST(Covariance, UnitSquareGivesTheAreaScaledCovariance) {
    const Vector4 v[4] = {Vector4(0, 0, 0), Vector4(1, 0, 0), Vector4(1, 1, 0), Vector4(0, 1, 0)};
    const IndexTriangle t[2] = {{{0, 1, 2}}, {{0, 2, 3}}};
    Matrix3 s;
    Vector4 mean;
    phTriangleStore::computeCovariance(v, t, 2, s, mean);
    EXPECT_NEAR(mean.x, 0.5f, 1e-6f);
    EXPECT_NEAR(mean.y, 0.5f, 1e-6f);
    EXPECT_NEAR(mean.z, 0.0f, 1e-6f);
    const f32 expected[3][3] = {{1.0f / 12, 0, 0}, {0, 1.0f / 12, 0}, {0, 0, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(s.at(i, j), expected[i][j], 1e-6f) << i << "," << j;
}

// Runs once with no triangle and once with a triangle of collinear corners. Both have zero area to
// divide by, and the result must be the identity and a zero mean in place of the 7 set beforehand.
TEST(Covariance, NoAreaGivesTheIdentity) {
    const Vector4 v[3] = {Vector4(0, 0, 0), Vector4(1, 1, 1), Vector4(2, 2, 2)};
    const IndexTriangle t[1] = {{{0, 1, 2}}};
    for (u32 count : {0u, 1u}) {
        Matrix3 s;
        Vector4 mean(7, 7, 7);
        phTriangleStore::computeCovariance(v, t, count, s, mean);
        EXPECT_EQ(mean.x, 0.0f);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_EQ(s.at(i, j), i == j ? 1.0f : 0.0f) << count;
    }
}

TEST(PointInside, ClosedBoxAlongX) {
    phTriangleStore box;
    addBoxMesh(box, Vector4(0, 0, 0), Vector4(1, 1, 1));
    const Vector4 x(1, 0, 0);
    struct Case {
        Vector4 point;
        u8 tie;
        u8 inside;
    };
    // A point in the box has one face on either side along x. From x = -1 both faces lie ahead,
    // from x = 2 both lie behind, and at y = 2 the line misses the box. The last row shows that a
    // tie value does not turn an outside point into an inside one.
    const Case cases[] = {
        {Vector4(0.5f, 0.3f, 0.6f), 0, 1}, {Vector4(0.1f, 0.9f, 0.2f), 0, 1}, {Vector4(-1, 0.5f, 0.5f), 0, 0},
        {Vector4(2, 0.5f, 0.5f), 0, 0},    {Vector4(0.5f, 2, 0.5f), 0, 0},    {Vector4(-1, 0.5f, 0.5f), 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(phTriangleStore::isPointInside(box, c.point, x, c.tie), c.inside)
            << c.point.x << "," << c.point.y << "," << c.point.z << " tie " << int(c.tie);
}

TEST(PointInside, OneSidedHitsAnswerOnlyWithATieValue) {
    phTriangleStore open;
    const f32 v[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 1, 1, 0}};
    open.addVertices(&v[0][0], 4);
    // The -x face of the unit box alone.
    const IndexTriangle t[2] = {{{0, 2, 3}}, {{0, 3, 1}}};
    open.addTriangles(t, 2);
    const Vector4 x(1, 0, 0), inside(0.5f, 0.5f, 0.5f), outside(-0.5f, 0.5f, 0.5f);
    // The face lies behind this point and nothing lies ahead, so the two directions disagree and
    // the tie value decides. The line also crosses the face on the diagonal its two triangles
    // share.
    EXPECT_EQ(phTriangleStore::isPointInside(open, inside, x, 0), 0);
    EXPECT_EQ(phTriangleStore::isPointInside(open, inside, x, 1), 1);
    EXPECT_EQ(phTriangleStore::isPointInside(open, outside, x, 1), 0);
    // A point on the face's plane is on its inner side.
    EXPECT_EQ(phTriangleStore::isPointInside(open, Vector4(0, 0.5f, 0.5f), x, 1), 1);
}

TEST(RayTriangle, Table) {
    const Vector4 p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    struct Case {
        const char* name;
        Vector4 origin, direction;
        bool cull;
        bool hit;
        f32 t, u, v;
    };
    // The hit is at origin + t * direction, with u and v the weights of p1 and p2. A negative t
    // still counts as a hit, so a caller that wants a ray must check its sign. "Outside" fails
    // because u + v = 1.5 exceeds 1. "Nearly parallel" would meet the plane at t = 0.2, inside the
    // triangle, but its slope of 0.00005 is treated as parallel.
    const Case cases[] = {
        {"front, culling", Vector4(0.25f, 0.25f, 2), Vector4(0, 0, -1), true, true, 2, 0.25f, 0.25f},
        {"back, culling", Vector4(0.25f, 0.25f, -2), Vector4(0, 0, 1), true, false, 0, 0, 0},
        {"back, two-sided", Vector4(0.25f, 0.25f, -2), Vector4(0, 0, 1), false, true, 2, 0.25f, 0.25f},
        {"behind the origin", Vector4(0.5f, 0.25f, -2), Vector4(0, 0, -1), false, true, -2, 0.5f, 0.25f},
        {"on an edge", Vector4(0.5f, 0, 1), Vector4(0, 0, -1), false, true, 1, 0.5f, 0},
        {"outside", Vector4(0.75f, 0.75f, 1), Vector4(0, 0, -1), false, false, 0, 0, 0},
        {"parallel", Vector4(0.25f, 0.25f, 0), Vector4(1, 0, 0), false, false, 0, 0, 0},
        {"nearly parallel", Vector4(0.25f, 0.25f, 0.00001f), Vector4(1, 0, -0.00005f), false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        f32 t = 99, u = 99, v = 99;
        ASSERT_EQ(RayTriangle::intersect(t, u, v, c.origin, c.direction, p0, p1, p2, c.cull), c.hit) << c.name;
        // After a miss the outputs are not compared, so the zeros in those rows carry no meaning.
        if (!c.hit) continue;
        EXPECT_FLOAT_EQ(t, c.t) << c.name;
        EXPECT_FLOAT_EQ(u, c.u) << c.name;
        EXPECT_FLOAT_EQ(v, c.v) << c.name;
    }
}

}  // namespace
