// The MOPP compiler: its code, walked by the query machines, finds every
// triangle that plain enumeration finds.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "phbase/librarytest.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/moppassembler.h"
#include "phcollide/moppcode.h"
#include "phcollide/moppcompiler.h"
#include "phcollide/moppqueries.h"
#include "phcollide/triangledistance.h"
#include "phcollide/trianglestore.h"
#include "phdynamics/world/rigidbody.h"

namespace {

class MoppCompilerTest : public LibraryTest {};

using Ids = std::set<u32>;

Ids ids(const PhysicsArray<MoppHitEntry>& hits) {
    Ids out;
    for (const MoppHitEntry& h : hits) out.insert(h.primitiveId);
    return out;
}

std::unique_ptr<MoppCode> compile(const phTriangleStore& mesh) {
    return std::unique_ptr<MoppCode>(MoppCompiler().compile(mesh));
}

void corners(const phTriangleStore& mesh, u32 t, Vector4 out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = mesh.getVertex(mesh.getTriangle(t).indices[k]);
}

f32 distanceTo(const phTriangleStore& mesh, u32 t, const Vector4& p) {
    Vector4 tri[3], closest;
    corners(mesh, t, tri);
    u8 feature;
    return TriangleDistance::pointTriangle(p, tri, closest, feature);
}

// Triangles of n random corners each within a box of the given size: thin
// slivers, long ones and (with share) copies of earlier ones.
void addSoup(phTriangleStore& mesh, std::mt19937& rng, int n, const Vector4& size, f32 triangleSize) {
    std::uniform_real_distribution<f32> u(0.0f, 1.0f), c(-1.0f, 1.0f);
    std::vector<f32> v;
    std::vector<IndexTriangle> t;
    for (int i = 0; i < n; ++i) {
        const Vector4 centre(u(rng) * size.x, u(rng) * size.y, u(rng) * size.z);
        for (int k = 0; k < 3; ++k)
            v.insert(v.end(), {centre.x + c(rng) * triangleSize, centre.y + c(rng) * triangleSize * (size.y > 0),
                               centre.z + c(rng) * triangleSize, 0});
        t.push_back({{static_cast<u16>(3 * i), static_cast<u16>(3 * i + 1), static_cast<u16>(3 * i + 2)}});
    }
    mesh.addVertices(v.data(), static_cast<u32>(3 * n));
    mesh.addTriangles(t.data(), static_cast<u32>(n));
}

// Every box, sphere and segment query over compiled code finds each
// triangle that enumeration shows it touches, and a ray cast finds the same
// first hit as testing every triangle.
TEST_F(MoppCompilerTest, QueriesOverCompiledCodeFindWhatEnumerationFinds) {
    struct Mesh {
        const char* name;
        int count;
        Vector4 size;
        f32 triangleSize;
    } meshes[] = {
        {"scattered", 300, {100, 30, 100}, 1.5f},
        {"flat ground", 400, {60, 0, 60}, 3.0f},
        {"long slivers", 150, {20, 20, 20}, 12.0f},
        {"dense cluster", 500, {4, 4, 4}, 1.0f},
        {"all in one point", 20, {0, 0, 0}, 0.0f},
        {"single triangle", 1, {5, 5, 5}, 1.0f},
    };
    std::mt19937 rng(7);
    for (const Mesh& m : meshes) {
        phTriangleStore mesh;
        addSoup(mesh, rng, m.count, m.size, m.triangleSize);
        const auto code = compile(mesh);
        ASSERT_TRUE(code && code->verify(mesh.getTriangleCount())) << m.name;
        std::uniform_real_distribution<f32> x(-2.0f, m.size.x + 2.0f), y(-2.0f, m.size.y + 2.0f),
            z(-2.0f, m.size.z + 2.0f), r(0.05f, 4.0f), d(-8.0f, 8.0f);
        for (int q = 0; q < 150; ++q) {
            const Vector4 p(x(rng), y(rng), z(rng)), to = p + Vector4(d(rng), d(rng), d(rng));
            const f32 radius = r(rng);
            Transform box = kIdentityTransform;
            box.setTranslation(p);
            PhysicsArray<MoppHitEntry> boxHits, sphereHits, segmentHits;
            MoppObbQuery::collect(*code, box, Vector4(radius, radius, radius), 0.0f, boxHits);
            const f32 sphere[4] = {p.x, p.y, p.z, radius};
            MoppSphereQuery::collect(*code, sphere, sphereHits);
            MoppSegmentQuery::collect(*code, p, to, 0.5f, segmentHits);
            const Ids inBox = ids(boxHits), inSphere = ids(sphereHits), onSegment = ids(segmentHits);
            EXPECT_EQ(MoppObbQuery::anyHit(*code, box, Vector4(radius, radius, radius), 0.0f), !inBox.empty());

            MoppRayHit hit;
            const bool found = MoppRayQuery::castRay(mesh, *code, p, to, hit);
            f32 nearest = 2.0f;
            for (u32 t = 0; t < mesh.getTriangleCount(); ++t) {
                Vector4 tri[3];
                corners(mesh, t, tri);
                // The box holds its inscribed sphere and every corner
                // inside it.
                const f32 gap = distanceTo(mesh, t, p);
                bool cornerInBox = false;
                for (const Vector4& c : tri)
                    cornerInBox = cornerInBox || (std::fabs(c.x - p.x) < radius && std::fabs(c.y - p.y) < radius &&
                                                  std::fabs(c.z - p.z) < radius);
                if (gap < radius || cornerInBox) {
                    EXPECT_TRUE(inBox.count(t)) << m.name << " query " << q << " box misses " << t;
                }
                if (gap < radius) {
                    EXPECT_TRUE(inSphere.count(t)) << m.name << " query " << q << " sphere misses " << t;
                }
                for (f32 s = 0.0f; s <= 1.0f; s += 0.125f)
                    if (distanceTo(mesh, t, p + (to - p) * s) < 0.5f) {
                        EXPECT_TRUE(onSegment.count(t)) << m.name << " query " << q << " segment misses " << t;
                    }
                f32 at, u, v;
                if (RayTriangle::intersect(at, u, v, p, to - p, tri[0], tri[1], tri[2], false) && at > 0.0f &&
                    at < 1.0f)
                    nearest = std::min(nearest, at);
            }
            EXPECT_EQ(found, nearest < 2.0f) << m.name << " query " << q;
            if (found && nearest < 2.0f) {
                EXPECT_NEAR(hit.fraction, nearest, 1e-4f) << m.name << " query " << q;
            }
        }
    }
}

// A large triangle crossing a box of small ones from one end to the other,
// compiled trying every cut count at each plane: the builder cuts it at a
// split and hands each child its clipped piece. A sphere query at every
// point of a grid over the triangle finds it, whichever child the point
// lies in. (With the library's window of cut counts no split ever cuts a
// triangle; see MoppTreeBuilder::sweep.)
TEST_F(MoppCompilerTest, ATriangleCutByASplitIsFoundOnBothSides) {
    phTriangleStore mesh;
    std::mt19937 rng(3);
    addSoup(mesh, rng, 60, Vector4(16, 2, 2), 0.3f);
    const u16 first = static_cast<u16>(mesh.getVertexCount());
    const f32 v[] = {0, 0, 0, 0, 16, 2, 0, 0, 16, 0, 2, 0};
    mesh.addVertices(v, 3);
    const IndexTriangle large = {{first, static_cast<u16>(first + 1), static_cast<u16>(first + 2)}};
    mesh.addTriangles(&large, 1);
    const u32 largeId = mesh.getTriangleCount() - 1;
    MoppCompilerParams params(0);
    params.split.windowSwitch = 0;
    const std::unique_ptr<MoppCode> code(MoppCompiler(params).compile(mesh));
    ASSERT_TRUE(code && code->verify(mesh.getTriangleCount()));
    Vector4 tri[3];
    corners(mesh, largeId, tri);
    for (f32 s = 0.05f; s < 1.0f; s += 0.05f)
        for (f32 t = 0.05f; s + t < 1.0f; t += 0.05f) {
            const Vector4 p = tri[0] + (tri[1] - tri[0]) * s + (tri[2] - tri[0]) * t;
            const f32 sphere[4] = {p.x, p.y, p.z, 0.02f};
            PhysicsArray<MoppHitEntry> hits;
            MoppSphereQuery::collect(*code, sphere, hits);
            EXPECT_TRUE(ids(hits).count(largeId)) << "at " << s << " " << t;
        }
}

// Two flat triangles 9 units apart along x, worked out by hand. Scale
// 254 x 65536 / 10 = 1664614.4; one root cell is 0.0394 units. The cost
// prefers the x - z direction (projection x - z + 255 over 2 cells): the
// lower triangle reaches 0.707 along it, the upper starts at 5.657, so
// hi = floor((0.707 x 35.92 + 255) / 2) + 1 = 141 and lo =
// floor((5.657 x 35.92 + 255) / 2) = 229. Each leaf keeps its own root-grid
// bounds (z, y, x in the stream): x and z of the first triangle in cells
// 0..25 (1.0 x 25.4), y in cell 0; the second's x from cell 228 (9 x 25.4)
// to 254.
TEST_F(MoppCompilerTest, SmallMeshGivesTheExpectedBytes) {
    phTriangleStore mesh;
    const f32 v[] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 9, 0, 0, 0, 10, 0, 0, 0, 9, 0, 1, 0};
    mesh.addVertices(v, 6);
    const IndexTriangle t[2] = {{{0, 1, 2}}, {{3, 4, 5}}};
    mesh.addTriangles(t, 2);
    const auto code = compile(mesh);
    ASSERT_TRUE(code);
    const std::vector<u8> block(code->getBlock(), code->getBlock() + code->getTotalSize());
    const std::vector<u8> expected = {
        44, 0, 0, 0,                       // total size
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // origin
        0x33, 0x33, 0xCB, 0x49,            // scale 1664614.4
        22, 141, 229, 10,                  // split on x - z, second child 10 bytes on
        40, 0, 26, 39, 0, 1, 38, 0, 26,    // bounds of triangle 0
        48,                                // triangle 0
        40, 0, 26, 39, 0, 1, 38, 228, 255,  // bounds of triangle 1
        49,                                // triangle 1
    };
    EXPECT_EQ(block, expected);
}

// Fixed polygon geometry gets MOPP code when its primitive is set up; the
// code finds the ground under a wheel.
TEST_F(MoppCompilerTest, FixedGeometryAcquiresCode) {
    phTriangleStore ground;
    std::mt19937 rng(3);
    addSoup(ground, rng, 200, Vector4(50, 0, 50), 4.0f);
    RigidBody* body = phNew<RigidBody>(MEMCLASS_BODY);
    body->makeFixed();
    {
        GeometryPrimitive primitive(body, &ground, kIdentityTransform, 0.0f, COLLIDABLE_GEOMETRIC);
        primitive.updateAabb(0.0f);
        ASSERT_TRUE(primitive.mopp);
        EXPECT_TRUE(primitive.mopp->verify(ground.getTriangleCount()));
        PhysicsArray<MoppHitEntry> hits;
        const f32 sphere[4] = {25, 0, 25, 3};
        MoppSphereQuery::collect(*primitive.mopp, sphere, hits);
        EXPECT_FALSE(hits.isEmpty());
    }
    delete body;
}

// A geometry without triangles has no code; one whose corners coincide has
// code with a finite scale.
TEST_F(MoppCompilerTest, EmptyAndPointGeometry) {
    phTriangleStore empty;
    EXPECT_FALSE(compile(empty));
    phTriangleStore point;
    const f32 v[] = {3, 3, 3, 0};
    point.addVertices(v, 1);
    const IndexTriangle t = {{0, 0, 0}};
    point.addTriangles(&t, 1);
    const auto code = compile(point);
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->verify(1));
    PhysicsArray<MoppHitEntry> hits;
    const f32 sphere[4] = {3, 3, 3, 0.1f};
    MoppSphereQuery::collect(*code, sphere, hits);
    EXPECT_EQ(ids(hits), Ids{0});
}

// The assembler answers as many split directions as the builder tries:
// thirteen unit vectors, the three axes at no extra cost, then combined
// directions by rising factor.
TEST_F(MoppCompilerTest, TheAssemblerCountsTheBuildersThirteenDirections) {
    ASSERT_EQ(MoppAssembler::getNumDirections(), 13);
    const f32 factors[13] = {0.0f, 0.0f, 0.0f, 0.2f, 0.2f, 0.2f, 0.25f, 0.25f, 0.25f, 0.3f, 0.32f, 0.32f, 0.34f};
    for (int i = 0; i < MoppAssembler::getNumDirections(); ++i) {
        const MoppSplitDirection& d = MoppSplitDirections::get(i);
        EXPECT_NEAR(length(d.normal), 1.0f, 1e-6f) << i;
        EXPECT_EQ(d.factor, factors[i]) << i;
    }
}

// Each settings group a caller sets reaches the compiler: a soup compiled
// with one group taken from other settings gives other code than with the
// defaults, and the default group set back gives the default code again.
TEST_F(MoppCompilerTest, EachSettingsGroupSetChangesTheCode) {
    phTriangleStore mesh;
    std::mt19937 rng(1);
    addSoup(mesh, rng, 60, Vector4(20, 4, 20), 20.0f);  // long triangles across the split planes
    const auto bytes = [&mesh](const MoppCompilerParams& params) {
        const std::unique_ptr<MoppCode> code(MoppCompiler(params).compile(mesh));
        return code ? std::vector<u8>(code->getBlock(), code->getBlock() + code->getTotalSize()) : std::vector<u8>{};
    };
    const MoppCompilerParams defaults(0);
    const std::vector<u8> base = bytes(defaults);
    ASSERT_FALSE(base.empty());

    MoppCompilerParams other(0);
    other.split.windowSwitch = 0;  // every cut count tried, not a window of them
    other.weights.w[2] = 0.0f;     // imbalance free
    other.weights.w[3] = 0.0f;     // off-centre planes free
    other.code.leafSlack = 8.0f;
    struct Case {
        const char* group;
        void (*set)(MoppCompilerParams& params, const MoppCompilerParams& from);
    };
    const Case cases[] = {
        {"split settings", [](MoppCompilerParams& p, const MoppCompilerParams& f) { p.setSplitSettings(f.split); }},
        {"cost weights", [](MoppCompilerParams& p, const MoppCompilerParams& f) { p.setCostWeights(f.weights); }},
        {"code settings", [](MoppCompilerParams& p, const MoppCompilerParams& f) { p.setCodeSettings(f.code); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        MoppCompilerParams params(0);
        c.set(params, other);
        const std::vector<u8> changed = bytes(params);
        ASSERT_FALSE(changed.empty());
        EXPECT_TRUE(changed != base);
        c.set(params, defaults);
        EXPECT_TRUE(bytes(params) == base);
    }
}

}  // namespace
