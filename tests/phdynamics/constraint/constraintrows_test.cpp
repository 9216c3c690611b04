/*
 * Checks the rows that tie two rigid bodies together against the bodies' own point velocities and
 * response matrices. Rows are cleared, added and accumulated into a mass matrix and relative
 * velocities; the matrix is then inverted, the errors are set and the impulses are applied to the
 * bodies. The later tests cover bodies that cannot respond, where the matrix has no inverse and
 * the solve must leave the motion alone.
 */
#include <gtest/gtest.h>

#include "phbase/librarytest.h"
#include "phdynamics/constraint/constraintrows.h"
#include "phdynamics/world/boxprimitive.h"

namespace {

class ConstraintRowsTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        for (RigidBody* body : {&a, &b}) attachBox(*body, Vector4(0.5f, 0.25f, 1.0f), 3.0f);
        const f32 p[3] = {2.0f, 0.0f, 0.0f};
        // A unit quaternion (0.64 + 0.36 = 1) turning b by about 74 degrees around x, so its
        // inertia is tested away from the world axes.
        b.setPositionAndRotation(p, Quaternion(0.8f, 0.6f, 0.0f, 0.0f));
        a.linearVelocity.set(1.0f, -2.0f, 0.5f);
        a.angularVelocity.set(0.3f, 0.2f, -1.0f);
        b.angularVelocity.set(-0.5f, 0.0f, 2.0f);
    }

    // Three rows along the world axes at one anchor on each body.
    void pivotRows(const Vector4& anchor) {
        // A test may call this again after changing a body, so the earlier rows have to go first.
        rows.clear();
        for (int i = 0; i < 3; ++i) {
            Vector4 axis;
            axis[i] = 1.0f;
            rows.addRowPair(a, anchor, b, anchor, axis);
        }
        // Comes after the rows are added and reads the bodies as they are now; a later change of
        // mass or velocity needs a new call.
        rows.accumulate(&a, &b);
    }

    RigidBody a, b;
    RowSet<3> rows;
};

TEST_F(ConstraintRowsTest, ThreeAxisRowsFormTheSumOfThePointResponseMatrices) {
    const Vector4 anchor(1.0f, 0.5f, -0.5f);
    pivotRows(anchor);
    Matrix3 ka, kb;
    a.getPointResponseMatrix(ka, anchor);
    b.getPointResponseMatrix(kb, anchor);
    Vector4 va, vb;
    a.getPointVelocity(va, anchor);
    b.getPointVelocity(vb, anchor);
    for (int r = 0; r < 3; ++r) {
        // An impulse on a and its opposite on b both change the relative velocity, so the two
        // responses add up. Row r, column c is stored at r * 3 + c.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(rows.massMatrix[r * 3 + c], ka.at(r, c) + kb.at(r, c), 1e-5f);
        EXPECT_NEAR(rows.velocity[r], va[r] - vb[r], 1e-5f);
    }
}

TEST_F(ConstraintRowsTest, ImpulsesStopTheRelativeVelocityOfTheAnchors) {
    const Vector4 anchor(1.0f, 0.5f, -0.5f);
    pivotRows(anchor);
    ASSERT_TRUE(rows.invertMassMatrix());
    // With no position error to correct, the impulses have just the relative velocity to remove.
    for (f32& e : rows.error) e = 0.0f;
    rows.solveImpulses(&a, &b, 50.0f, 1.0f, 1.0f);
    // Refreshes the row velocities from the changed bodies; the check after it asks the bodies
    // directly and so does not rely on the rows.
    rows.measureVelocity(&a, &b);
    for (f32 u : rows.velocity) EXPECT_NEAR(u, 0.0f, 1e-4f);
    Vector4 va, vb;
    a.getPointVelocity(va, anchor);
    b.getPointVelocity(vb, anchor);
    EXPECT_NEAR(length(va - vb), 0.0f, 1e-4f);
}

TEST_F(ConstraintRowsTest, ImmovableBodiesTakeNoPartAndTwoOfThemGiveNoImpulse) {
    b.setMass(0.0f);
    const Vector4 anchor(1.0f, 0.5f, -0.5f);
    pivotRows(anchor);
    Matrix3 ka;
    a.getPointResponseMatrix(ka, anchor);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(rows.massMatrix[r * 3 + c], ka.at(r, c), 1e-5f);

    // Now neither body can respond: a's velocity of 1 is left out of the rows, the matrix is zero
    // and cannot be inverted, and even an error of 1 must not move a.
    a.setPinned(true);
    a.linearVelocity.set(1.0f, 0.0f, 0.0f);
    pivotRows(anchor);
    for (f32 k : rows.massMatrix) EXPECT_EQ(k, 0.0f);
    for (f32 u : rows.velocity) EXPECT_EQ(u, 0.0f);
    EXPECT_FALSE(rows.invertMassMatrix());
    for (f32& e : rows.error) e = 1.0f;
    rows.solveImpulses(&a, &b, 50.0f, 1.0f, 1.0f);
    EXPECT_EQ(a.linearVelocity.x, 1.0f);
}

TEST_F(ConstraintRowsTest, ABodyWithALockedAxisGivesNoImpulseRatherThanNaN) {
    // Two angular-only rows about axes the body cannot turn around.
    a.setInertiaTensor(Matrix3{{Vector4(0, 0, 0), Vector4(0, 0, 0), Vector4(0, 0, 1)}});
    b.setMass(0.0f);
    // Filled by hand because addRowPair takes anchors on two bodies. Both a's own count and
    // rowCount must therefore be raised, and index tells which row of the set the entry belongs
    // to.
    RowSet<2> angular;
    angular.clear();
    for (int i = 0; i < 2; ++i) {
        ConstraintRow row;
        row.angular[i] = 1.0f;
        row.index = i;
        angular.a.rows[angular.a.count++] = row;
        ++angular.rowCount;
    }
    angular.accumulate(&a, nullptr);
    EXPECT_FALSE(angular.invertMassMatrix());
    angular.error[0] = angular.error[1] = 1.0f;
    const Vector4 spin = a.angularVelocity;
    angular.solveImpulses(&a, nullptr, 50.0f, 1.0f, 1.0f);
    // Exact equality, since a solve without an inverse must not touch the spin at all.
    EXPECT_EQ(a.angularVelocity.x, spin.x);
    EXPECT_TRUE(std::isfinite(a.angularVelocity.y));
}

}  // namespace
