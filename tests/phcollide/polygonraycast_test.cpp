// Ray casts against polygon geometry through each path: long and short MOPP
// casts, the k-DOP and OBB trees and the loops over all triangles.
#include <gtest/gtest.h>

#include <cfloat>
#include <random>

#include "phbase/librarytest.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/moppcode.h"
#include "phcollide/moppcompiler.h"
#include "phcollide/primitivefixtures.h"
#include "phcollide/terrainfixtures.h"
#include "phcollide/trianglestore.h"

namespace {

// Keeps the nearest hit, as the engine's query does, and counts them all.
class NearestQuery : public RayQuery {
public:
    // Stores the length of the uncut segment, by which CAST_BY_LENGTH chooses between the long and
    // the short cast.
    NearestQuery(const Vector4& from, const Vector4& to) {
        const f32 a[4] = {from.x, from.y, from.z, 0.0f};
        const f32 b[4] = {to.x, to.y, to.z, 0.0f};
        segment.set(a, b);
        firstSegmentLength = segment.length;
    }
    // The strict comparison keeps the first of two hits at equal distance. The count rises for
    // farther hits too, so a test can tell how many a path hands over.
    bool addHit(const RayHit& hit) override {
        ++count;
        if (hit.distance < distance) {
            distance = hit.distance;
            triangle = hit.triangleIndex;
            normal = hit.normal;
        }
        return false;
    }

    f32 distance = FLT_MAX;
    i32 triangle = -2;
    Vector4 normal;
    int count = 0;
};

// A bumpy grid of side cells.
void addTerrain(phTriangleStore& store, std::mt19937& rng, int side, f32 cell) {
    // Heights stay within 0.8 of zero, while the rays of the brute-force test start at local
    // height 2 or more and end at -1 or lower, so a ray that stays over the grid has to cross it.
    std::uniform_real_distribution<f32> bump(-0.8f, 0.8f);
    addGridTerrain(store, side, cell, [&](int, int) { return bump(rng); });
}

// The nearest crossing of the world segment with any triangle, by plain
// enumeration; second is the next nearest distance.
struct BruteHit {
    f32 distance = FLT_MAX, second = FLT_MAX;
    i32 triangle = -1;
};

// Meets the segment with the plane of each triangle at from + d * s, s from 0 to 1, and keeps the
// crossings that lie inside the triangle. It works in world space, takes hits from either side and
// skips no triangle by a bounding test, which makes it the reference for the faster paths.
BruteHit bruteCast(const phTriangleStore& g, const Transform& world, const Vector4& from, const Vector4& to) {
    BruteHit best;
    const Vector4 d = to - from;
    const f32 len = length(d);
    for (u32 t = 0; t < g.getTriangleCount(); ++t) {
        Vector4 v[3];
        for (int k = 0; k < 3; ++k) world.transformPoint(v[k], g.getVertex(g.getTriangle(t).indices[k]));
        const Vector4 n = cross(v[1] - v[0], v[2] - v[0]);
        const f32 denom = dot(n, d);
        // Here the segment runs parallel to the plane, or the triangle has no area and n is zero;
        // the division below would give no usable s.
        if (denom == 0.0f) continue;
        const f32 s = dot(n, v[0] - from) / denom;
        if (s < 0.0f || s > 1.0f) continue;
        const Vector4 p = from + d * s;
        bool inside = true;
        // The point is inside when it lies on the inner side of all three edges. As n comes from
        // the same winding, this holds for either order of the corners, and >= lets a point on a
        // shared edge count for both triangles.
        for (int k = 0; k < 3; ++k) inside = inside && dot(cross(v[(k + 1) % 3] - v[k], p - v[k]), n) >= 0.0f;
        if (!inside) continue;
        const f32 dist = s * len;
        if (dist < best.distance) {
            // The old nearest hit becomes the runner-up. A tie goes to the other branch, which
            // leaves second equal to distance.
            best.second = best.distance;
            best.distance = dist;
            best.triangle = static_cast<i32>(t);
        } else {
            best.second = std::min(best.second, dist);
        }
    }
    return best;
}

class PolygonRayCastTest : public LibraryTest {};

// The test cannot call a path by name: the primitive's type, the mopp, k-DOP or OBB tree it has
// been given and the query's cast mode decide which one castRay takes.
enum class Path { LongMopp, ShortMopp, Kdop, ObbTree, AllTriangles, ConvexLoop };

TEST_F(PolygonRayCastTest, EveryPathFindsTheFirstHitOfBruteForce) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<f32> u(0.0f, 1.0f);
    phTriangleStore terrain;
    addTerrain(terrain, rng, 12, 2.0f);
    const auto code = std::unique_ptr<MoppCode>(MoppCompiler().compile(terrain));
    const struct {
        const char* name;
        Path path;
    } paths[] = {{"long MOPP", Path::LongMopp}, {"short MOPP", Path::ShortMopp}, {"k-DOP tree", Path::Kdop},
                 {"OBB tree", Path::ObbTree},   {"all triangles", Path::AllTriangles}, {"convex loop", Path::ConvexLoop}};
    for (const auto& p : paths) {
        RigidBody* ground = newBody();
        // A turn of 0.2 rad about y (cos 0.1 and sin 0.1) and a shift, so that a path mixing up
        // local and world space gives wrong distances or normals.
        placeBody(*ground, Vector4(-5.0f, 1.0f, 3.0f), Quaternion(0.9950042f, 0.0f, 0.0998334f, 0.0f));
        const bool fixed = p.path == Path::Kdop || p.path == Path::LongMopp || p.path == Path::ShortMopp;
        if (fixed) ground->makeFixed();
        const u32 type = p.path == Path::ConvexLoop ? COLLIDABLE_CXGEOMETRIC : COLLIDABLE_GEOMETRIC;
        GeometryPrimitive primitive(ground, &terrain, kIdentityTransform, 1.0f, type);
        // Must come before the rays are made: they, and the brute-force cast, are placed by
        // primitive.worldTransform.
        primitive.updateWorldTransform();
        if (p.path == Path::Kdop) primitive.acquireKdop();
        if (p.path == Path::ObbTree) primitive.acquireObbTree();
        if (p.path == Path::LongMopp || p.path == Path::ShortMopp) primitive.mopp = code.get();
        int hits = 0;
        for (int ray = 0; ray < 300; ++ray) {
            // Wheel-like rays from above, leaning a little, and a few long
            // slanted ones.
            Vector4 local(u(rng) * 24.0f, 2.0f + u(rng) * 3.0f, u(rng) * 24.0f);
            Vector4 localTo = local + Vector4(u(rng) - 0.5f, -6.0f, u(rng) - 0.5f);
            if (ray % 10 == 0) localTo = Vector4(u(rng) * 24.0f, -2.0f, u(rng) * 24.0f);
            Vector4 from, to;
            primitive.worldTransform.transformPoint(from, local);
            primitive.worldTransform.transformPoint(to, localTo);
            NearestQuery query(from, to);
            query.castMode = p.path == Path::LongMopp ? RayQuery::CAST_LONG : RayQuery::CAST_SHORT;
            const bool hit = primitive.castRay(query);
            const BruteHit expected = bruteCast(terrain, primitive.worldTransform, from, to);
            EXPECT_EQ(hit, expected.triangle >= 0) << p.name << " ray " << ray;
            // A disagreement has been reported just above, and a shared miss leaves no distance to
            // compare.
            if (!hit || expected.triangle < 0) continue;
            ++hits;
            EXPECT_NEAR(query.distance, expected.distance, 1e-3f) << p.name << " ray " << ray;
            EXPECT_NEAR(length(query.normal), 1.0f, 1e-4f) << p.name;
            EXPECT_GT(query.normal.y, 0.0f) << p.name << ": the ground faces up";
            const bool reportsIndex = p.path != Path::AllTriangles && p.path != Path::ConvexLoop;
            // Near a common edge two triangles are crossed at almost the same distance and either
            // index is right, so the index is compared only if the runner-up is more than 0.001
            // behind.
            if (reportsIndex && expected.second - expected.distance > 1e-3f) {
                EXPECT_EQ(query.triangle, expected.triangle) << p.name << " ray " << ray;
            }
        }
        // Rays near the rim may miss the terrain, but if most of the 300 did, the comparisons
        // above would prove little.
        EXPECT_GT(hits, 200) << p.name;
        // The code belongs to the unique_ptr and serves the next path as well, so the primitive
        // lets go of it before it is destroyed.
        primitive.mopp = nullptr;
        delete ground;
    }
}

// Two stacked squares one above the other: the short cast hands both hits,
// the long one only the nearer; the default mode picks by length.
TEST_F(PolygonRayCastTest, ModeWordAndThreshold) {
    phTriangleStore layers;
    const f32 v[] = {0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 0, 0, 4, 0, 4, 0,
                     0, 1, 0, 0, 0, 1, 4, 0, 4, 1, 0, 0, 4, 1, 4, 0};
    layers.addVertices(v, 8);
    const IndexTriangle t[4] = {{{0, 1, 2}}, {{2, 1, 3}}, {{4, 5, 6}}, {{6, 5, 7}}};
    layers.addTriangles(t, 4);
    const auto code = std::unique_ptr<MoppCode>(MoppCompiler().compile(layers));
    GeometryPrimitive primitive(nullptr, &layers, kIdentityTransform, 0.0f, COLLIDABLE_GEOMETRIC);
    primitive.mopp = code.get();
    // The segment is 3 long in each case and only firstLength varies, so the by-length cases show
    // that firstSegmentLength decides: 3 still takes the short cast, 3.01 the long one. The two
    // explicit modes come with lengths that would choose the opposite, 0 for long and 100 for
    // short.
    struct Case {
        const char* name;
        u32 mode;
        f32 firstLength;
        int hits;
    } cases[] = {
        {"long", RayQuery::CAST_LONG, 0.0f, 1},
        {"short", RayQuery::CAST_SHORT, 100.0f, 2},
        {"by length, exactly 3", RayQuery::CAST_BY_LENGTH, 3.0f, 2},
        {"by length, 3.01", RayQuery::CAST_BY_LENGTH, 3.01f, 1},
    };
    for (const Case& c : cases) {
        // Crosses the upper square at distance 1 and the lower one at distance 2. The point (1.2,
        // 1.1) is off the diagonal x + z = 4 that splits each square, so a square gives one hit,
        // not two.
        NearestQuery query(Vector4(1.2f, 2.0f, 1.1f), Vector4(1.2f, -1.0f, 1.1f));
        query.castMode = c.mode;
        query.firstSegmentLength = c.firstLength;
        EXPECT_TRUE(primitive.castRay(query)) << c.name;
        EXPECT_EQ(query.count, c.hits) << c.name;
        EXPECT_NEAR(query.distance, 1.0f, 1e-5f) << c.name;
    }
    // A ray starting in the upper plane hits it in the short cast.
    NearestQuery onPlane(Vector4(1.2f, 1.0f, 1.1f), Vector4(1.2f, 3.0f, 1.1f));
    onPlane.castMode = RayQuery::CAST_SHORT;
    EXPECT_TRUE(primitive.castRay(onPlane));
    EXPECT_NEAR(onPlane.distance, 0.0f, 1e-6f);
    primitive.mopp = nullptr;
}

// A convex primitive uses the k-DOP tree from 50 triangles on (which names
// the triangle hit); below that the convex loop (which does not).
TEST_F(PolygonRayCastTest, ConvexGeometryTakesTheTreeFromFiftyTriangles) {
    std::mt19937 rng(3);
    for (int side : {4, 5}) {  // 32 and 50 triangles
        phTriangleStore terrain;
        addTerrain(terrain, rng, side, 1.0f);
        RigidBody* ground = newBody();
        ground->makeFixed();
        GeometryPrimitive primitive(ground, &terrain, kIdentityTransform, 0.0f, COLLIDABLE_CXGEOMETRIC);
        primitive.updateWorldTransform();
        // The tree is acquired for both sizes, which leaves the triangle count alone to decide
        // whether it is used.
        primitive.acquireKdop();
        NearestQuery query(Vector4(1.3f, 3.0f, 1.6f), Vector4(1.3f, -3.0f, 1.6f));
        query.stopAtFirstHit = 1;
        ASSERT_TRUE(primitive.castRay(query)) << side;
        EXPECT_EQ(query.count, 1);
        // The count of 1 shows that addHit has replaced the initial -2, so a negative index here
        // is what the loop itself handed over.
        EXPECT_EQ(query.triangle >= 0, side * side * 2 >= 50) << side;
        delete ground;
    }
}

}  // namespace
