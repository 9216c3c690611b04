/*
 * Checks the volume, centre of mass and inertia tensor computed from a triangle mesh against
 * values worked out by hand, and against a second mesh of the same solid. Each test fills a
 * phTriangleStore, sends it through integrate and compares the parts of the MassResult. The
 * expected tensors are taken about the centre of mass and scaled to the mass passed in, not to the
 * volume. Meshes that enclose no volume have a fixture of their own, which starts BaseSystem,
 * because their results come with a warning.
 */
#include "phcollide/polyhedronmassintegrator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "phbase/system/basesystem.h"
#include "phcollide/meshfixtures.h"
#include "phcollide/trianglestore.h"

namespace {

struct MassResult {
    Vector4 centre;
    Matrix3 inertia;
    f32 volume = 0.0f;
};

MassResult integrate(const phTriangleStore& store, f32 mass) {
    MassResult r;
    PolyhedronMassIntegrator::computeMassProperties(store, mass, r.centre, r.inertia, r.volume);
    return r;
}

// Compares all nine entries, so a tensor that is not symmetric fails as well.
void expectTensor(const Matrix3& m, const f32 (&expected)[3][3], f32 tolerance, const char* name) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.at(i, j), expected[i][j], tolerance) << name << " " << i << "," << j;
}

TEST(PolyhedronMass, UnitCubeAnywhere) {
    const Vector4 corners[] = {Vector4(-0.5f, -0.5f, -0.5f), Vector4(0, 0, 0), Vector4(10, -5, 3),
                               Vector4(1000, 2000, -3000)};
    // A box of mass m has m / 12 * (b * b + c * c) about each axis; with m and all sides 1 this is
    // 2 / 12 = 1 / 6, wherever the cube stands. At the corner with z = -3000 the squares reach
    // 9,000,000, where neighbouring f32 values are 1 apart, so second moments summed about the
    // origin in f32 could not meet the tolerance of 1e-5.
    const f32 sixth[3][3] = {{1.0f / 6, 0, 0}, {0, 1.0f / 6, 0}, {0, 0, 1.0f / 6}};
    for (const Vector4& lo : corners) {
        phTriangleStore cube;
        addBoxMesh(cube, lo, lo + Vector4(1, 1, 1));
        const MassResult r = integrate(cube, 1.0f);
        const std::string name = "cube at " + std::to_string(lo.x);
        EXPECT_NEAR(r.volume, 1.0f, 1e-5f) << name;
        EXPECT_NEAR(r.centre.x, lo.x + 0.5f, 1e-4f) << name;
        EXPECT_NEAR(r.centre.y, lo.y + 0.5f, 1e-4f) << name;
        EXPECT_NEAR(r.centre.z, lo.z + 0.5f, 1e-4f) << name;
        expectTensor(r.inertia, sixth, 1e-5f, name.c_str());
    }
}

TEST(PolyhedronMass, BoxScalesWithMassAndExtents) {
    phTriangleStore box;
    addBoxMesh(box, Vector4(0, 0, 0), Vector4(1, 2, 3));
    const MassResult r = integrate(box, 6.0f);
    EXPECT_NEAR(r.volume, 6.0f, 1e-5f);
    // With mass 6 and sides 1, 2, 3: 6 / 12 * (4 + 9) = 6.5, 6 / 12 * (1 + 9) = 5 and 6 / 12 * (1
    // + 4) = 2.5.
    const f32 expected[3][3] = {{6.5f, 0, 0}, {0, 5.0f, 0}, {0, 0, 2.5f}};
    expectTensor(r.inertia, expected, 1e-4f, "box");
}

TEST(PolyhedronMass, CornerTetrahedronHasProductsOfInertia) {
    phTriangleStore tetra;
    addCornerTetrahedron(tetra);
    const MassResult r = integrate(tetra, 1.0f);
    EXPECT_NEAR(r.volume, 1.0f / 6, 1e-6f);
    EXPECT_NEAR(r.centre.x, 0.25f, 1e-6f);
    EXPECT_NEAR(r.centre.y, 0.25f, 1e-6f);
    EXPECT_NEAR(r.centre.z, 0.25f, 1e-6f);
    // For mass 1 the mean of x * x is 1 / 10 and of x * y 1 / 20 about the corner. Moved to the
    // centre, each loses 1 / 16: 0.0375 and -0.0125. The diagonal adds two squares, 0.075; the
    // other entries are the negated products, 0.0125.
    const f32 expected[3][3] = {{0.075f, 0.0125f, 0.0125f}, {0.0125f, 0.075f, 0.0125f}, {0.0125f, 0.0125f, 0.075f}};
    expectTensor(r.inertia, expected, 1e-6f, "tetrahedron");
}

TEST(PolyhedronMass, DegenerateTrianglesChangeNothing) {
    phTriangleStore plain, withSlivers;
    addBoxMesh(plain, Vector4(0, 0, 0), Vector4(1, 2, 3));
    addBoxMesh(withSlivers, Vector4(0, 0, 0), Vector4(1, 2, 3));
    // Each repeats a vertex and so has no area. The results are compared for exact equality, since
    // such a triangle has to add exactly nothing.
    const IndexTriangle slivers[2] = {{{0, 0, 1}}, {{2, 5, 5}}};
    withSlivers.addTriangles(slivers, 2);
    const MassResult a = integrate(plain, 2.0f);
    const MassResult b = integrate(withSlivers, 2.0f);
    EXPECT_EQ(a.volume, b.volume);
    EXPECT_EQ(a.centre.y, b.centre.y);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(a.inertia.at(i, j), b.inertia.at(i, j));
}

TEST(PolyhedronMass, InwardWindingOnlyNegatesTheVolume) {
    phTriangleStore outward, inward;
    addBoxMesh(outward, Vector4(1, 1, 1), Vector4(2, 3, 4));
    const f32* v = &outward.getVertices()[0].x;
    inward.addVertices(v, outward.getVertexCount());
    for (u32 i = 0; i < outward.getTriangleCount(); ++i) {
        const IndexTriangle& t = outward.getTriangle(i);
        // Swapping two corners turns the triangle's normal round. Volume and moments then all
        // change sign, which cancels in the centre and in the tensor once they are divided by the
        // volume.
        const IndexTriangle flipped = {{t.indices[0], t.indices[2], t.indices[1]}};
        inward.addTriangles(&flipped, 1);
    }
    const MassResult a = integrate(outward, 1.0f);
    const MassResult b = integrate(inward, 1.0f);
    EXPECT_NEAR(b.volume, -a.volume, 1e-5f);
    EXPECT_NEAR(b.centre.y, a.centre.y, 1e-5f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(b.inertia.at(i, j), a.inertia.at(i, j), 1e-5f);
}

class PolyhedronMassWithoutVolume : public ::testing::Test {
protected:
    void SetUp() override { BaseSystem::init(); }
    void TearDown() override { BaseSystem::quit(); }
};

TEST_F(PolyhedronMassWithoutVolume, TakesTheBoxOfTheVerticesWithAWarning) {
    struct Case {
        const char* name;
        void (*build)(phTriangleStore&);
        f32 volume;
        Vector4 centre;
        // The diagonal for mass 1 by the box formula. The flat square spans 2, 0, 4 and gives 16 /
        // 12, (4 + 16) / 12 and 4 / 12; the two loose vertices span 1, 2, 3 and also give the
        // volume 6. A store without vertices has to give zeros, not the limits of an unfilled box.
        f32 inertia[3];
    };
    const Case cases[] = {
        {"flat square",
         [](phTriangleStore& s) {
             const f32 v[4][4] = {{0, 0, 0, 0}, {2, 0, 0, 0}, {2, 0, 4, 0}, {0, 0, 4, 0}};
             s.addVertices(&v[0][0], 4);
             const IndexTriangle t[2] = {{{0, 1, 2}}, {{0, 2, 3}}};
             s.addTriangles(t, 2);
         },
         0.0f, Vector4(1, 0, 2), {16.0f / 12, 20.0f / 12, 4.0f / 12}},
        {"vertices without triangles",
         [](phTriangleStore& s) {
             const f32 v[2][4] = {{0, 0, 0, 0}, {1, 2, 3, 0}};
             s.addVertices(&v[0][0], 2);
         },
         6.0f, Vector4(0.5f, 1, 1.5f), {13.0f / 12, 10.0f / 12, 5.0f / 12}},
        {"empty", [](phTriangleStore&) {}, 0.0f, Vector4(0, 0, 0), {0, 0, 0}},
    };
    for (const Case& c : cases) {
        phTriangleStore store;
        c.build(store);
        // Capturing starts before integrate runs, or the warning would be missed.
        testing::internal::CaptureStderr();
        const MassResult r = integrate(store, 1.0f);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Warning"), std::string::npos) << c.name;
        EXPECT_FLOAT_EQ(r.volume, c.volume) << c.name;
        EXPECT_FLOAT_EQ(r.centre.x, c.centre.x) << c.name;
        EXPECT_FLOAT_EQ(r.centre.y, c.centre.y) << c.name;
        EXPECT_FLOAT_EQ(r.centre.z, c.centre.z) << c.name;
        const f32 expected[3][3] = {{c.inertia[0], 0, 0}, {0, c.inertia[1], 0}, {0, 0, c.inertia[2]}};
        expectTensor(r.inertia, expected, 1e-6f, c.name);
    }
}

}  // namespace
