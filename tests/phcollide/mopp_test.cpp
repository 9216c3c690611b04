// The MOPP query machines over hand-assembled code.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "phbase/librarytest.h"
#include "phcollide/moppbytes.h"
#include "phcollide/moppqueries.h"
#include "phcollide/trianglestore.h"

namespace {

class MoppTest : public LibraryTest {};

// Code on the root grid: one unit is one root cell (65536 full-resolution
// units), the origin at 0.
std::unique_ptr<MoppCode> unitCode(const MoppBytes& a) { return a.code(Vector4(0, 0, 0), 65536.0f); }

using Ids = std::set<u32>;

// The set drops order and repeats, so a primitive reached through two branches counts once and the
// tests don't depend on the order of the walk.
Ids ids(const PhysicsArray<MoppHitEntry>& hits) {
    Ids out;
    for (const MoppHitEntry& h : hits) out.insert(h.primitiveId);
    return out;
}

// A small box at p (half extent 0.2 cells).
Ids boxQuery(const MoppCode& code, const Vector4& p, f32 half = 0.2f) {
    PhysicsArray<MoppHitEntry> hits;
    Transform t = kIdentityTransform;
    t.setTranslation(p);
    MoppObbQuery::collect(code, t, Vector4(half, half, half), 0.0f, hits);
    // Each box query in these tests also checks that anyHit, which gathers no list, agrees with
    // collect about whether there is a hit.
    EXPECT_EQ(MoppObbQuery::anyHit(code, t, Vector4(half, half, half), 0.0f), !hits.isEmpty());
    return ids(hits);
}
Ids sphereQuery(const MoppCode& code, const Vector4& p) {
    PhysicsArray<MoppHitEntry> hits;
    const f32 sphere[4] = {p.x, p.y, p.z, 0.2f};
    MoppSphereQuery::collect(code, sphere, hits);
    return ids(hits);
}
Ids segmentQuery(const MoppCode& code, const Vector4& p) {
    PhysicsArray<MoppHitEntry> hits;
    // The segment moves only 0.1 in x and y, so from the middle of a cell it stays in that cell.
    MoppSegmentQuery::collect(code, p, p + Vector4(0.1f, 0.1f, 0), 0.0f, hits);
    return ids(hits);
}

struct OpcodeCase {
    const char* name;
    MoppBytes code;
    Vector4 at;
    Ids expected;
};

// Every instruction, with queries well inside cells so that the box, sphere
// and segment machines agree.
TEST_F(MoppTest, EachInstructionSteersTheWalk) {
    // Layout: opcode, hi, lo, then the distance from the end of the operands to the second child.
    // The first child is the one-byte terminal 48 (id 0), so a distance of 1 lands on 49 (id 1).
    // Queries below hi take the first child and those from lo up take the second; between 8 and 10
    // both are walked.
    auto split = [](u8 opcode, u32 hi, u32 lo) { return MoppBytes().op(opcode).u8v(hi).u8v(lo).u8v(1).op(48).op(49); };
    // The far form gives a distance for each child. The terminals are stored in reverse here,
    // first child at 1 and second at 0, so a walk that swapped the two distances, or assumed the
    // first child comes next, would report the wrong id.
    auto splitFar = [](u8 opcode) { return MoppBytes().op(opcode).u8v(10).u8v(8).u16v(1).u16v(0).op(49).op(48); };
    // The single-plane form carries one cell number and the second child's distance; a query in
    // the plane's own cell walks both children.
    auto split1 = [](u8 opcode) { return MoppBytes().op(opcode).u8v(5).u8v(1).op(48).op(49); };
    // Difference directions are shifted to stay positive: y - z at (40.5, 3.5) gives (40.5 - 3.5 +
    // 255) / 2 = 146, above 140. The bound24 operands are in full-resolution units, hence the
    // shift by 16. Opcodes 48 to 79 hold their id in the opcode, so 79 gives 31, and added bases
    // sum with it: 1000 + 7 + 1 = 1008. The 0xFF bytes after the jumps are invalid instructions,
    // so a jump that fell short would lose the hit.
    const OpcodeCase cases[] = {
        {"split x, below", split(16, 10, 8), {3.5f, 20.5f, 20.5f}, {0}},
        {"split x, above", split(16, 10, 8), {12.5f, 0.5f, 0.5f}, {1}},
        {"split x, between", split(16, 10, 8), {9.0f, 0.5f, 0.5f}, {0, 1}},
        {"split y, above", split(17, 10, 8), {0.5f, 12.5f, 0.5f}, {1}},
        {"split z, below", split(18, 10, 8), {0.5f, 0.5f, 3.5f}, {0}},
        {"split y + z, below", split(19, 20, 20), {0.5f, 4.5f, 4.5f}, {0}},
        {"split y + z, above", split(19, 5, 5), {0.5f, 20.5f, 20.5f}, {1}},
        {"split y - z, above", split(20, 140, 140), {0.5f, 40.5f, 3.5f}, {1}},
        {"split x + z, below", split(21, 20, 20), {4.5f, 0.5f, 4.5f}, {0}},
        {"split x - z, below", split(22, 120, 120), {3.5f, 0.5f, 30.5f}, {0}},
        {"split x + y, above", split(23, 5, 5), {20.5f, 20.5f, 0.5f}, {1}},
        {"split x - y, above", split(24, 140, 140), {40.5f, 3.5f, 0.5f}, {1}},
        {"split x + y + z, below", split(25, 30, 30), {5.5f, 5.5f, 5.5f}, {0}},
        {"split x + y - z, above", split(26, 100, 100), {50.5f, 50.5f, 3.5f}, {1}},
        {"split x - y + z, below", split(27, 80, 80), {3.5f, 50.5f, 3.5f}, {0}},
        {"split x - y - z, between", split(28, 170, 170), {0.5f, 0.5f, 0.5f}, {0, 1}},
        {"split far x, above", splitFar(35), {12.5f, 0.5f, 0.5f}, {1}},
        {"split far y, below", splitFar(36), {0.5f, 3.5f, 0.5f}, {0}},
        {"split far z, between", splitFar(37), {0.5f, 0.5f, 9.0f}, {0, 1}},
        {"split1 x, below", split1(32), {2.5f, 0.5f, 0.5f}, {0}},
        {"split1 y, in the plane cell", split1(33), {0.5f, 5.5f, 0.5f}, {0, 1}},
        {"split1 z, above", split1(34), {0.5f, 0.5f, 9.5f}, {1}},
        {"bound8 x, inside", MoppBytes().op(38).u8v(2).u8v(6).op(48), {3.5f, 0.5f, 0.5f}, {0}},
        {"bound8 y, outside", MoppBytes().op(39).u8v(2).u8v(6).op(48), {0.5f, 8.5f, 0.5f}, {}},
        {"bound8 z, outside", MoppBytes().op(40).u8v(2).u8v(6).op(48), {0.5f, 0.5f, 0.5f}, {}},
        {"bound24 x, inside", MoppBytes().op(41).u24v(2 << 16).u24v(6 << 16).op(48), {3.5f, 0.5f, 0.5f}, {0}},
        {"bound24 y, outside", MoppBytes().op(42).u24v(2 << 16).u24v(6 << 16).op(48), {0.5f, 8.5f, 0.5f}, {}},
        {"bound24 z, inside", MoppBytes().op(43).u24v(2 << 16).u24v(6 << 16).op(48), {0.5f, 0.5f, 5.5f}, {0}},
        {"terminal 79", MoppBytes().op(79), {0.5f, 0.5f, 0.5f}, {31}},
        {"terminal8", MoppBytes().op(80).u8v(200), {0.5f, 0.5f, 0.5f}, {200}},
        {"terminal16", MoppBytes().op(81).u16v(40000), {0.5f, 0.5f, 0.5f}, {40000}},
        {"terminal24", MoppBytes().op(82).u24v(9000000), {0.5f, 0.5f, 0.5f}, {9000000}},
        {"term add8", MoppBytes().op(9).u8v(7).op(48), {0.5f, 0.5f, 0.5f}, {7}},
        {"term add16", MoppBytes().op(10).u16v(1000).op(9).u8v(7).op(49), {0.5f, 0.5f, 0.5f}, {1008}},
        // The set replaces the base in its branch only; the sibling still
        // sees the parent's 7.
        {"term set32 in one branch",
         MoppBytes().op(9).u8v(7).op(16).u8v(10).u8v(8).u8v(6).op(11).u32v(100).op(48).op(48),
         {9.0f, 0.5f, 0.5f}, {7, 100}},
        {"jump8", MoppBytes().op(5).u8v(1).op(0xFF).op(48), {0.5f, 0.5f, 0.5f}, {0}},
        {"jump16", MoppBytes().op(6).u16v(2).op(0xFF).op(0xFF).op(48), {0.5f, 0.5f, 0.5f}, {0}},
        {"jump24", MoppBytes().op(7).u24v(1).op(0xFF).op(48), {0.5f, 0.5f, 0.5f}, {0}},
        // Rescale 4 into the region starting at cell 1: the new cells are
        // sixteenths, offset 16; bound8 keeps cells 0..15 of that region.
        {"rescale 4, inside", MoppBytes().op(4).u8v(1).u8v(0).u8v(0).op(38).u8v(0).u8v(16).op(48), {1.5f, 0.5f, 0.5f}, {0}},
        {"rescale 4, outside", MoppBytes().op(4).u8v(1).u8v(0).u8v(0).op(38).u8v(0).u8v(16).op(48), {0.5f, 0.5f, 0.5f}, {}},
        {"rescale 0 moves the frame",
         MoppBytes().op(0).u8v(3).u8v(0).u8v(0).op(38).u8v(0).u8v(1).op(48), {3.5f, 0.5f, 0.5f}, {0}},
        {"four rescales reach full resolution",
         MoppBytes().op(4).u8v(2).u8v(0).u8v(0).op(4).u8v(0).u8v(0).u8v(0).op(4).u8v(0).u8v(0).u8v(0).op(4).u8v(0).u8v(0).u8v(0)
             .op(38).u8v(0).u8v(255).op(48),
         {2.001f, 0.5f, 0.5f}, {0}},
        {"a fifth rescale is refused",
         MoppBytes().op(4).u8v(0).u8v(0).u8v(0).op(4).u8v(0).u8v(0).u8v(0).op(4).u8v(0).u8v(0).u8v(0).op(4).u8v(0).u8v(0).u8v(0)
             .op(1).u8v(0).u8v(0).u8v(0).op(48),
         {0.001f, 0.001f, 0.001f}, {}},
        {"set property", MoppBytes().op(96).u8v(9).op(48), {0.5f, 0.5f, 0.5f}, {0}},
    };
    for (const OpcodeCase& c : cases) {
        const auto code = unitCode(c.code);
        // The first letter of the name picks the queries: 'f' (four rescales) shrinks the box to
        // 0.00001 cells, about two thirds of a full-resolution unit, because 0.2 cells would be
        // some 13107 units against a bound of 255. 'f' and 'a' (a fifth rescale) also skip the
        // sphere and the segment. A new case whose name starts with either letter gets this
        // treatment too.
        const f32 half = c.name[0] == 'f' ? 0.00001f : 0.2f;
        EXPECT_EQ(boxQuery(*code, c.at, half), c.expected) << c.name;
        if (c.name[0] == 'f' || c.name[0] == 'a') continue;  // single full-resolution units: the box alone
        EXPECT_EQ(sphereQuery(*code, c.at), c.expected) << c.name;
        EXPECT_EQ(segmentQuery(*code, c.at), c.expected) << c.name;
    }
}

TEST_F(MoppTest, PropertyAndBoundariesAreReported) {
    // The property is set ahead of the split, so it has to carry down into whichever child
    // reports.
    const auto code = unitCode(MoppBytes().op(96).u8v(9).op(16).u8v(10).u8v(8).u8v(1).op(48).op(49));
    PhysicsArray<MoppHitEntry> hits;
    Transform t = kIdentityTransform;
    // A box whose lower cell equals hi visits only the second child.
    t.setTranslation(Vector4(10.5f, 0.5f, 0.5f));
    MoppObbQuery::collect(*code, t, Vector4(0.4f, 0.4f, 0.4f), 0.0f, hits);
    ASSERT_EQ(hits.getSize(), 1);
    EXPECT_EQ(hits[0].primitiveId, 1u);
    EXPECT_EQ(hits[0].property, 9u);
    // Growth from empty: 1, 2, 4, 8.
    PhysicsArray<MoppHitEntry> many;
    // Splits whose both children always hold the query, over eight leaves.
    auto both = [](const MoppBytes& a, const MoppBytes& b) {
        // At x = 50 the query is below 200 and above 0, so both children are walked at every
        // level. The distance is a single byte, which holds because the largest first child here,
        // four leaves under three splits, takes 16 bytes.
        return MoppBytes().op(16).u8v(200).u8v(0).u8v(a.size()).append(a).append(b);
    };
    auto leaf = [](u8 id) { return MoppBytes().op(static_cast<u8>(48 + id)); };
    const auto eight = unitCode(both(both(both(leaf(0), leaf(1)), both(leaf(2), leaf(3))),
                                     both(both(leaf(4), leaf(5)), both(leaf(6), leaf(7)))));
    t.setTranslation(Vector4(50.5f, 0.5f, 0.5f));
    MoppObbQuery::collect(*eight, t, Vector4(0.4f, 0.4f, 0.4f), 0.0f, many);
    EXPECT_EQ(many.getSize(), 8);
    // Eight entries fill the capacity exactly, which shows that the array doubled from one instead
    // of starting with a larger block.
    EXPECT_EQ(many.getCapacity(), 8u);
}

TEST_F(MoppTest, InvalidInstructionsEndTheBranchOnly) {
    // Unknown opcodes are reported on stderr; the capture keeps them out of the test output and
    // lets the text be checked below.
    testing::internal::CaptureStderr();
    for (u8 bad : {8, 12, 15, 29, 31, 44, 47, 83, 84, 95, 97, 111, 112, 255}) {
        // The first child is the bad instruction; the second still reports.
        const auto code = unitCode(MoppBytes().op(16).u8v(10).u8v(8).u8v(1).op(bad).op(49));
        // At x = 9 both children are walked, so id 1 appears only if the bad first child ends its
        // own branch and not the whole walk.
        EXPECT_EQ(boxQuery(*code, {9.0f, 0.5f, 0.5f}), Ids{1}) << int(bad);
        // The limit of 100 is far above the only id in the code, so the refusal must come from the
        // bad instruction and not from the id.
        EXPECT_FALSE(code->verify(100)) << int(bad);
    }
    const std::string report = testing::internal::GetCapturedStderr();
    // The newline matters: without it a report of command 83 or 84 would also match.
    EXPECT_NE(report.find("unknown command 8\n"), std::string::npos);
    EXPECT_NE(report.find("unknown command 255\n"), std::string::npos);
    // Operands cut off by the end of the code.
    for (u8 op : {0, 6, 11, 16, 35, 41, 82}) {
        // A single operand byte follows, while these instructions take from two (jump16) to six
        // (the far split and bound24).
        const auto code = unitCode(MoppBytes().op(op).u8v(0));
        EXPECT_EQ(boxQuery(*code, {0.5f, 0.5f, 0.5f}), Ids{}) << int(op);
        EXPECT_FALSE(code->verify(100)) << int(op);
    }
    // The argument is the number of primitives and ids must stay below it: leaf 1 passes with 2
    // and is refused with 1.
    EXPECT_TRUE(unitCode(MoppBytes().op(16).u8v(10).u8v(8).u8v(1).op(48).op(49))->verify(2));
    EXPECT_FALSE(unitCode(MoppBytes().op(16).u8v(10).u8v(8).u8v(1).op(48).op(49))->verify(1));  // leaf 1 of 1
}

// A mesh of scattered triangles.
void addScatteredMesh(phTriangleStore& store, std::mt19937& rng, int n, f32 spread) {
    std::uniform_real_distribution<f32> centre(0.0f, spread), corner(-1.5f, 1.5f);
    std::vector<f32> vertices;
    std::vector<IndexTriangle> triangles;
    for (int t = 0; t < n; ++t) {
        const f32 cx = centre(rng), cy = centre(rng) * 0.3f, cz = centre(rng);
        for (int k = 0; k < 3; ++k) vertices.insert(vertices.end(), {cx + corner(rng), cy + corner(rng), cz + corner(rng), 0});
        // Triangles share no vertices, so the 16-bit indices hold up to n = 21845.
        triangles.push_back({{static_cast<u16>(3 * t), static_cast<u16>(3 * t + 1), static_cast<u16>(3 * t + 2)}});
    }
    store.addVertices(vertices.data(), static_cast<u32>(3 * n));
    store.addTriangles(triangles.data(), static_cast<u32>(n));
}

// Two walls across the x axis at 1.2 and 1.8, under a refined split: the
// ray walk clips at the split's planes, takes the nearer child first and
// keeps the nearer wall whichever way it runs.
TEST_F(MoppTest, RayWalkKeepsTheNearerHitThroughARefinedSplit) {
    phTriangleStore walls;
    // Each wall is a triangle with y and z corners (-1, -1), (3, -1) and (-1, 3). The rays run at
    // y = z = 0.5, well inside its slanted edge y + z = 2, so only the x positions decide the hit.
    const f32 v[] = {1.2f, -1, -1, 0, 1.2f, 3, -1, 0, 1.2f, -1, 3, 0, 1.8f, -1, -1, 0, 1.8f, 3, -1, 0, 1.8f, -1, 3, 0};
    walls.addVertices(v, 6);
    const IndexTriangle t[2] = {{{0, 1, 2}}, {{3, 4, 5}}};
    walls.addTriangles(t, 2);
    // Refine by 16 into the region of cell 1 (x from 1.0); split at
    // sixteenth 8 (x = 1.5): below wall 0, above wall 1.
    const auto code = unitCode(MoppBytes().op(4).u8v(1).u8v(0).u8v(0).op(32).u8v(8).u8v(1).op(48).op(49));
    // Fractions are measured from the start of each ray: 1.2 / 3 = 0.4 going up, (3 - 1.8) / 3 =
    // 0.4 coming back, and (1.8 - 1.5) / 1.5 = 0.2 from between the walls.
    struct Case {
        const char* name;
        Vector4 from, to;
        u32 id;
        f32 fraction;
    } cases[] = {
        {"along +x", {0, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, 0, 0.4f},
        {"along -x", {3, 0.5f, 0.5f}, {0, 0.5f, 0.5f}, 1, 0.4f},
        {"starting between the walls", {1.5f, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, 1, 0.2f},
    };
    for (const Case& c : cases) {
        MoppRayHit hit;
        ASSERT_TRUE(MoppRayQuery::castRay(walls, *code, c.from, c.to, hit)) << c.name;
        EXPECT_EQ(hit.primitiveId, c.id) << c.name;
        EXPECT_NEAR(hit.fraction, c.fraction, 1e-5f) << c.name;
    }
    // Ending exactly on a wall's plane is no crossing.
    MoppRayHit none;
    EXPECT_FALSE(MoppRayQuery::castRay(walls, *code, Vector4(0, 0.5f, 0.5f), Vector4(1.2f, 0.5f, 0.5f), none));
}

// Random bytes as code: every machine ends without reading outside the code
// and reports only what the bytes name; verification refuses nearly all.
TEST_F(MoppTest, RandomCodeNeverEscapes) {
    // The fixed seed makes the mesh and all 3000 byte strings the same on every run, so a failing
    // trial can be repeated.
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> byte(0, 255), size(1, 64);
    phTriangleStore mesh;
    addScatteredMesh(mesh, rng, 16, 10.0f);
    testing::internal::CaptureStderr();
    for (int trial = 0; trial < 3000; ++trial) {
        MoppBytes a;
        const int n = size(rng);
        for (int i = 0; i < n; ++i) a.op(static_cast<u8>(byte(rng)));
        // This scale lays 25 root cells over 10 units, so the queries at (5, 1, 5) fall in cells
        // 12, 2 and 12, where small random operands can steer the walk either way.
        const auto code = a.code(Vector4(0, 0, 0), 25.0f * 65536.0f / 10.0f);
        // The answer is ignored: the walks below run whether or not the code verifies.
        code->verify(mesh.getTriangleCount());
        boxQuery(*code, Vector4(5, 1, 5), 3.0f);
        sphereQuery(*code, Vector4(5, 1, 5));
        segmentQuery(*code, Vector4(5, 1, 5));
        MoppRayHit hit;
        if (MoppRayQuery::castRay(mesh, *code, Vector4(0, 5, 0), Vector4(10, -5, 10), hit)) {
            // Random terminals can name ids far beyond the 16 triangles, and a ray hit has to
            // belong to a triangle that exists.
            EXPECT_LT(hit.primitiveId, mesh.getTriangleCount());
        }
    }
    testing::internal::GetCapturedStderr();
}

}  // namespace
