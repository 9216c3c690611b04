/*
 * Checks a rigid body by driving it through its public calls and then reading its fields directly.
 * Each test makes its own body with newBody, sets up mass, pose or velocities, and deletes it at
 * the end, so bodies pass nothing from one test to the next. The tests cover the state flags,
 * freezing, mass and inertia, primitives, the pose, stepping, the state vector and cloning.
 * Expected numbers are worked out by hand or rebuilt from the matrix and vector operations. Where
 * results must match to the bit, raw memory is compared instead of using a tolerance.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>

#include "boxprimitive.h"
#include "phcollide/shapecallback.h"
#include "phcollide/userprimitive.h"
#include "phdynamics/world/rigidbody.h"
#include "phdynamics/world/simulationsystem.h"

namespace {

using Body = RigidBody;

// The caller owns the result and ends it with a plain delete.
Body* newBody() { return phNew<RigidBody>(MEMCLASS_BODY); }

// Compares x, y and z only; the fourth component is left out. A tolerance of 0 demands equal
// values, which the tests use where a vector is copied or cleared rather than computed.
void expectNear(const Vector4& a, const Vector4& b, f32 tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Each row runs a few calls on a fresh body and compares the whole state, so a side effect on
// another flag shows up too. The rows keep these rules: a fixed body is inactive with mass and
// inverse mass 0, and a pinned body is inactive but keeps its mass. Neither takes a keep-awake
// hold.
TEST(RigidBody, StateRules) {
    struct Expect {
        bool fixed, active, pinned;
        i32 keepAwake;
        f32 mass, inverseMass;
    };
    struct Case {
        const char* name;
        // A std::function rather than a plain function pointer, because the NaN row captures a
        // value.
        std::function<void(Body&)> run;
        Expect expect;
    };
    // A NaN fails every ordered comparison, so a check such as mass <= 0 would let it through. The
    // row expects the old mass of 1 to stay.
    const f32 nan = std::nanf("");
    const Case cases[] = {
        {"new body", [](Body&) {}, {false, true, false, 0, 1.0f, 1.0f}},
        {"setMass 4", [](Body& b) { b.setMass(4.0f); }, {false, true, false, 0, 4.0f, 0.25f}},
        {"setMass 0 fixes", [](Body& b) { b.setMass(0.0f); }, {true, false, false, 0, 0.0f, 0.0f}},
        {"setMass NaN is refused", [nan](Body& b) { b.setMass(nan); }, {false, true, false, 0, 1.0f, 1.0f}},
        {"a fixed body keeps mass 0", [](Body& b) { b.setMass(0.0f); b.setMass(5.0f); },
         {true, false, false, 0, 0.0f, 0.0f}},
        {"makeFixed", [](Body& b) { b.makeFixed(); }, {true, false, false, 0, 0.0f, 0.0f}},
        {"a fixed body is never woken", [](Body& b) { b.makeFixed(); b.setActive(true, true); },
         {true, false, false, 0, 0.0f, 0.0f}},
        {"deactivate", [](Body& b) { b.setActive(false, false); }, {false, false, false, 0, 1.0f, 1.0f}},
        {"pin", [](Body& b) { b.setPinned(true); }, {false, false, true, 0, 1.0f, 1.0f}},
        {"pin a sleeping body", [](Body& b) { b.setActive(false, false); b.setPinned(true); },
         {false, false, true, 0, 1.0f, 1.0f}},
        {"unpin", [](Body& b) { b.setPinned(true); b.setPinned(false); }, {false, true, false, 0, 1.0f, 1.0f}},
        {"unpin a fixed body", [](Body& b) { b.makeFixed(); b.setPinned(true); b.setPinned(false); },
         {true, false, false, 0, 0.0f, 0.0f}},
        {"hold wakes", [](Body& b) { b.setActive(false, false); b.keepAwake(true); },
         {false, true, false, 1, 1.0f, 1.0f}},
        {"hold twice, release once", [](Body& b) { b.keepAwake(true); b.keepAwake(true); b.keepAwake(false); },
         {false, true, false, 1, 1.0f, 1.0f}},
        {"release at 0 stays 0 and awake", [](Body& b) { b.keepAwake(false); }, {false, true, false, 0, 1.0f, 1.0f}},
        {"release never puts to sleep", [](Body& b) { b.keepAwake(true); b.keepAwake(false); },
         {false, true, false, 0, 1.0f, 1.0f}},
        {"a fixed body is not held", [](Body& b) { b.makeFixed(); b.keepAwake(true); },
         {true, false, false, 0, 0.0f, 0.0f}},
        {"a pinned body is not held", [](Body& b) { b.setPinned(true); b.keepAwake(true); },
         {false, false, true, 0, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Body* body = newBody();
        c.run(*body);
        // The flags are read through their accessors, while the hold count and masses are read as
        // fields. Exact comparison of the masses works because 4 and its inverse 0.25 have exact
        // float values.
        EXPECT_EQ(body->isFixed(), c.expect.fixed);
        EXPECT_EQ(body->isActive(), c.expect.active);
        EXPECT_EQ(body->isPinned(), c.expect.pinned);
        EXPECT_EQ(body->keepAwakeCount, c.expect.keepAwake);
        EXPECT_EQ(body->mass, c.expect.mass);
        EXPECT_EQ(body->inverseMass, c.expect.inverseMass);
        delete body;
    }
}

// Pinning has to clear the force as well as both velocities, or a force gathered before the pin
// would still be there after it.
TEST(RigidBody, PinningStopsTheBody) {
    Body* body = newBody();
    body->linearVelocity.set(1, 2, 3);
    body->angularVelocity.set(4, 5, 6);
    body->force.set(1, 1, 1);
    body->setPinned(true);
    expectNear(body->linearVelocity, kZeroVector, 0.0f);
    expectNear(body->angularVelocity, kZeroVector, 0.0f);
    expectNear(body->force, kZeroVector, 0.0f);
    delete body;
}

// The second argument of setActive decides whether the freeze references are thrown away. Without
// it a body that has not moved can freeze at the very next test; with it the body needs one more
// test to take new references.
TEST(RigidBody, WakingWithNotifyResetsTheFreezeReferences) {
    Body* body = newBody();
    attachBox(*body, Vector4(0.5f, 0.5f, 0.5f), 2.0f);
    EXPECT_FALSE(body->checkFreeze(SplitReal(), true, true, nullptr));  // takes the references
    // Waking without notify leaves the references from the first test in place, so the next test,
    // which asks for A alone, already freezes.
    body->setActive(true, false);
    EXPECT_TRUE(body->checkFreeze(SplitReal(), true, false, nullptr));
    body->setActive(true, true);
    // FLT_MAX in x marks a reference as not taken: no real position lies near it, so the next test
    // must fail and store the current pose.
    EXPECT_EQ(body->freezeA.position.x, FLT_MAX);
    EXPECT_EQ(body->freezeB.position.x, FLT_MAX);
    // The next test refreshes them instead of freezing.
    EXPECT_FALSE(body->checkFreeze(SplitReal(), true, true, nullptr));
    EXPECT_TRUE(body->checkFreeze(SplitReal(), true, true, nullptr));
    delete body;
}

// Each row takes the references with a first call, then changes the pose, speed or last step and
// tests again. Reference A is the tighter one: a move of 0.05 fails A but passes B, and 0.5 fails
// both. Passing either requested reference is enough.
TEST(RigidBody, FreezeTests) {
    const FreezeThresholds loose = {1.0f, 1.0f, 1.0f, 1.0f};
    struct Case {
        const char* name;
        Vector4 move;
        f32 turn;  // about z, radians
        bool testA, testB;
        i32 holders;
        // Null uses the default limits and respects holders. Given limits replace the defaults and
        // also override a hold: the held body that moved 0.5 freezes under the loose limits of 1.
        const FreezeThresholds* thresholds;
        bool frozen;
        f32 speed = 0.0f;  // its speed at the test
        // A body with speed that stands where its reference is may just be passing through, as at
        // the top of a swing. It freezes only when found there at two tests running. A speed of
        // 0.33 is low enough to freeze at once, while 1.0 is not.
        int tests = 1;     // found there at this many tests running
        // Tells real motion from speed that contacts cancel. At speed 1 a step of 0.02 s should
        // cover 0.02. Covering only 0.002 counts as held back and freezes, while the full 0.02
        // keeps the body awake.
        f32 stepMotion = -1.0f;  // how far its last step of 0.02 s moved it (-1: no step)
    };
    const Case cases[] = {
        {"still", {}, 0.0f, true, false, 0, nullptr, true},
        {"no test asked", {}, 0.0f, false, false, 0, nullptr, false},
        {"moved past A, within B", {0.05f, 0, 0}, 0.0f, true, true, 0, nullptr, true},
        {"moved past A only tested", {0.05f, 0, 0}, 0.0f, true, false, 0, nullptr, false},
        {"moved past both", {0.5f, 0, 0}, 0.0f, true, true, 0, nullptr, false},
        {"turned past A", {}, 0.01f, true, false, 0, nullptr, false},
        {"held", {}, 0.0f, true, true, 1, nullptr, false},
        {"held, thresholds given", {0.5f, 0, 0}, 0.0f, true, false, 1, &loose, true},
        {"back where it was, moving", {}, 0.0f, true, true, 0, nullptr, false, 1.0f},
        {"back where it was at two tests running, moving", {}, 0.0f, true, true, 0, nullptr, true, 1.0f, 2},
        {"moving, back at the second test only", {0.05f, 0, 0}, 0.0f, true, false, 0, nullptr, false, 1.0f, 2},
        {"held back, its speed making no way", {}, 0.0f, true, true, 0, nullptr, true, 1.0f, 1, 0.002f},
        {"back where it was, moving in its last step", {}, 0.0f, true, true, 0, nullptr, false, 1.0f, 1, 0.02f},
        {"still, a step of gravity", {}, 0.0f, true, true, 0, nullptr, true, 0.33f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Body* body = newBody();
        attachBox(*body, Vector4(1.0f, 1.0f, 1.0f), 1.0f);
        // Set directly rather than through keepAwake, so that only the count differs between the
        // rows.
        body->keepAwakeCount = c.holders;
        // The first call has no reference to compare with, so it returns false in each row, even
        // with loose thresholds.
        EXPECT_FALSE(body->checkFreeze(SplitReal(), true, true, c.thresholds));
        // Radius: half the box diagonal, sqrt(3); a held body is not measured.
        if (c.holders == 0 || c.thresholds) {
            EXPECT_NEAR(body->freezeRadiusSquared, 3.0f, 1e-5f);
        }
        // The pose is written straight to the fields, so this tests the position and rotation
        // against the references, without a step or a placement call. The quaternion takes w
        // first, and half the angle.
        body->position += c.move;
        body->rotation = Quaternion(std::cos(c.turn / 2), 0, 0, std::sin(c.turn / 2));
        body->linearVelocity.set(0, -c.speed, 0);
        if (c.stepMotion >= 0.0f) {
            body->lastStepLength = 0.02f;
            // The velocity points down, so the previous position lies above the current one by the
            // distance covered.
            body->previousPosition = body->position + Vector4(0, c.stepMotion, 0);
        }
        // The earlier tests must all fail. In the row that moved 0.05 with only A asked, the first
        // one fails on distance and refreshes A. The second then finds the body at its reference
        // for the first time only, which is not enough for a moving body.
        for (int k = 1; k < c.tests; ++k) EXPECT_FALSE(body->checkFreeze(SplitReal(), c.testA, c.testB, c.thresholds));
        EXPECT_EQ(body->checkFreeze(SplitReal(), c.testA, c.testB, c.thresholds), c.frozen);
        delete body;
    }
}

// A failed test stores the current pose in both references, so freezing measures drift since the
// last failure and not since the body woke. After the jump of 1.0 one more test without motion is
// enough.
TEST(RigidBody, AFailedTestRefreshesItsReference) {
    Body* body = newBody();
    attachBox(*body, Vector4(1, 1, 1), 1.0f);
    body->checkFreeze(SplitReal(), true, true, nullptr);
    body->position.x += 1.0f;
    EXPECT_FALSE(body->checkFreeze(SplitReal(), true, true, nullptr));
    EXPECT_EQ(body->freezeA.position.x, body->position.x);
    EXPECT_EQ(body->freezeB.position.x, body->position.x);
    EXPECT_TRUE(body->checkFreeze(SplitReal(), true, false, nullptr));
    delete body;
}

// Checks the inverse for three kinds of tensor. With setInertiaTensor a zero on the diagonal gives
// a zero inverse for that axis, so no torque can turn the body about it. A singular tensor without
// such a zero falls back to the identity inverse.
TEST(RigidBody, InertiaTensorAndItsFallbacks) {
    struct Case {
        const char* name;
        Matrix3 tensor;
        Matrix3 inverse;
    };
    Matrix3 diag, diagInverse, lockedZ, lockedZInverse, singular;
    diag.setDiagonal(2.0f, 4.0f, 8.0f);
    diagInverse.setDiagonal(0.5f, 0.25f, 0.125f);
    lockedZ.setDiagonal(2.0f, 4.0f, 0.0f);
    lockedZ.at(0, 2) = lockedZ.at(2, 0) = 0.0f;
    lockedZInverse.setDiagonal(0.5f, 0.25f, 0.0f);
    // All entries are 1, so the determinant is 0 though no diagonal entry is, which reaches the
    // identity fallback and not the per-axis rule.
    for (int c = 0; c < 3; ++c) singular.col[c].set(1.0f, 1.0f, 1.0f);
    const Case cases[] = {
        {"diagonal", diag, diagInverse},
        {"an axis without inertia does not turn", lockedZ, lockedZInverse},
        {"singular falls back to the identity", singular, kIdentityMatrix3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Body* body = newBody();
        body->setMass(2.0f);
        // Taken after setMass, so the check below counts only what setInertiaTensor adds, which is
        // one.
        const u32 version = body->transformVersion;
        body->setInertiaTensor(c.tensor);
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row)
                EXPECT_NEAR(body->inverseInertiaBody.at(row, col), c.inverse.at(row, col), 1e-6f);
        EXPECT_EQ(body->transformVersion, version + 1);
        // The per-unit-mass tensor follows later mass changes.
        body->setMass(4.0f);
        // Inertia is mass times the per-unit-mass tensor. The diagonal case gives 2 / 2 = 1 per
        // unit mass, so at mass 4 the entry is 4.
        EXPECT_NEAR(body->inertiaBody.at(0, 0), 2.0f * body->inertiaPerUnitMass.at(0, 0) * 2.0f, 1e-6f);
        delete body;
    }
    // The full-inverse form has no per-axis rule.
    Body* vehicle = newBody();
    // The same tensor that kept its x and y inverses above is plainly singular here, so the whole
    // inverse becomes the identity.
    vehicle->setInertiaTensorFullInverse(lockedZ);
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(vehicle->inverseInertiaBody.at(row, col), kIdentityMatrix3.at(row, col));
    delete vehicle;

    Body* fixed = newBody();
    fixed->makeFixed();
    // A fixed body ignores the tensor and its inertia stays 0.
    fixed->setInertiaTensor(diag);
    EXPECT_EQ(fixed->inertiaBody.at(0, 0), 0.0f);
    delete fixed;
}

// Mass, volume, centre and inertia are gathered from the primitives. The primitives' local
// transforms are kept relative to the centre of mass, so each change of centre shifts them all.
TEST(RigidBody, MassPropertiesFromPrimitives) {
    Body* body = newBody();
    Transform right = kIdentityTransform, left = kIdentityTransform;
    right.translation[0] = 2.0f;
    left.translation[0] = -1.0f;
    const Vector4 half(0.5f, 0.5f, 0.5f);
    // addBox leaves the body's totals alone until updateMassProperties is called, so both boxes
    // are in place before anything is computed.
    BoxPrimitive* a = addBox(*body, half, 1.0f, right);
    BoxPrimitive* b = addBox(*body, half, 2.0f, left);
    body->updateMassProperties();
    // Centre at (2 x 1 - 1 x 2) / 3 = 0: the boxes sit at 2 and -1.
    EXPECT_FLOAT_EQ(body->mass, 3.0f);
    EXPECT_FLOAT_EQ(body->inverseMass, 1.0f / 3.0f);
    EXPECT_NEAR(body->volume, 2.0f, 1e-6f);
    EXPECT_NEAR(a->localTransform.translation[0], 2.0f, 1e-6f);
    EXPECT_NEAR(b->localTransform.translation[0], -1.0f, 1e-6f);
    // Parallel axes: each box 1/6 m about its own centre, plus m d^2 off the x axis.
    const f32 own = 3.0f / 6.0f;
    EXPECT_NEAR(body->inertiaBody.at(0, 0), own, 1e-5f);
    // With d = 2 and 1 this is 0.5 + 4 + 2 = 6.5 about y, while about x both boxes lie on the axis
    // and only 0.5 remains.
    EXPECT_NEAR(body->inertiaBody.at(1, 1), own + 1.0f * 4.0f + 2.0f * 1.0f, 1e-5f);
    EXPECT_NEAR(body->inverseInertiaBody.at(1, 1), 1.0f / (own + 6.0f), 1e-5f);

    // A third box moves the centre; the primitives move the other way.
    Transform up = kIdentityTransform;
    up.translation[1] = 3.0f;
    // attachBox brings the mass properties up to date by itself. The new centre is at y = 3 x 3 /
    // 6 = 1.5, so the first box goes from y = 0 to -1.5. The body's position does not change; the
    // shift goes into the offset and the local transforms.
    attachBox(*body, half, 3.0f, up);
    EXPECT_FLOAT_EQ(body->mass, 6.0f);
    EXPECT_NEAR(body->centreOfMassOffset.y, 1.5f, 1e-5f);
    EXPECT_NEAR(a->localTransform.translation[1], -1.5f, 1e-5f);
    expectNear(body->position, kZeroVector, 0.0f);
    delete body;
}

// A stateless shape with fixed answers. Its box reaches 1, its bounding sphere has radius 2 and
// its inside test uses a unit sphere, so a result shows which of the three was asked.
class CountingCallback : public ShapeCallback {
public:
    void* getShapeData() override { return this; }
    // Only the first three entries are written; a caller must not read the fourth.
    void getLocalBox(f32 lo[4], f32 hi[4]) override {
        for (int k = 0; k < 3; ++k) lo[k] = -1.0f, hi[k] = 1.0f;
    }
    void getBoundingSphere(f32 centre[4], f32& radius) override {
        centre[0] = centre[1] = centre[2] = 0.0f;
        radius = 2.0f;
    }
    bool isPointInside(const f32 p[4]) override { return p[0] * p[0] + p[1] * p[1] + p[2] * p[2] < 1.0f; }
};

// A descriptor that cannot be built yields null, adds no primitive and leaves the body free. A
// plane, or a sphere without mass, is created but fixes the body.
TEST(RigidBody, PrimitiveFactory) {
    CountingCallback callback;
    // The descriptors hold pointers to this shape and to the callback, and the table's copies
    // share them, so both must outlive the loop.
    const PrimitiveDescriptor::PlaneShape ground = {{0, 1, 0, 0}, 0.0f};
    struct Case {
        const char* name;
        PrimitiveDescriptor descriptor;
        bool made;
        u32 typeCode;
        bool fixed;
    };
    PrimitiveDescriptor unknown, sphereNoMass, sphere, user, plane, planeWithoutShape, userWithoutCallback;
    unknown.type = 9;
    sphereNoMass.type = PrimitiveDescriptor::SPHERE;
    sphereNoMass.radius = 1.0f;
    // Copied before the mass is set, so the two spheres differ in mass alone.
    sphere = sphereNoMass;
    sphere.mass = 5.0f;
    user.type = PrimitiveDescriptor::CALLBACK;
    user.callback = &callback;
    user.mass = 5.0f;
    userWithoutCallback = user;
    userWithoutCallback.callback = nullptr;
    plane.type = PrimitiveDescriptor::PLANE;
    plane.plane = &ground;
    planeWithoutShape.type = PrimitiveDescriptor::PLANE;
    const Case cases[] = {
        {"unknown type", unknown, false, 0, false},
        {"sphere without mass fixes the body", sphereNoMass, true, COLLIDABLE_CXIMPLICIT, true},
        {"sphere", sphere, true, COLLIDABLE_CXIMPLICIT, false},
        {"callback shape", user, true, COLLIDABLE_USER, false},
        {"callback shape without a callback", userWithoutCallback, false, 0, false},
        {"plane fixes the body", plane, true, COLLIDABLE_IMPLICIT, true},
        {"plane without its shape", planeWithoutShape, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Body* body = newBody();
        Primitive* primitive = body->createPrimitive(c.descriptor);
        EXPECT_EQ(primitive != nullptr, c.made);
        // A refused descriptor must not leave an empty entry in the body's list.
        EXPECT_EQ(body->getPrimitiveCount(), c.made ? 1 : 0);
        if (primitive) {
            EXPECT_EQ(primitive->typeCode, c.typeCode);
            EXPECT_EQ(primitive->body, body);
        }
        EXPECT_EQ(body->isFixed(), c.fixed);
        delete body;
    }
}

// Shows which space each query works in: updateAabb gives world bounds from the callback's sphere,
// while getBodyAabb and isPointInside work in body space.
TEST(RigidBody, CallbackPrimitiveAsksItsCallback) {
    CountingCallback callback;
    Body* body = newBody();
    PrimitiveDescriptor d;
    d.type = PrimitiveDescriptor::CALLBACK;
    d.callback = &callback;
    d.mass = 1.0f;
    d.localTransform.translation[0] = 5.0f;
    Primitive* p = body->createPrimitive(d);
    // The shape has no mass properties: the body's mass stays as it was.
    EXPECT_EQ(body->mass, 1.0f);
    const f32 at[3] = {10.0f, 0.0f, 0.0f};
    body->setPositionAndRotation(at, kIdentityQuaternion);
    p->updateAabb(1.0f);
    // The centre is 10 + 5 = 15 in the world. Half the margin of 1 is added to the sphere's radius
    // on each side: 2 + 0.5 = 2.5.
    EXPECT_FLOAT_EQ(p->worldAabb.min.x, 15.0f - 2.5f);
    EXPECT_FLOAT_EQ(p->worldAabb.max.y, 2.5f);
    Aabb box;
    p->getBodyAabb(box);
    // The callback's box of -1 to 1, moved by the local offset of 5, with no margin and without
    // the body's position.
    EXPECT_FLOAT_EQ(box.min.x, 4.0f);
    EXPECT_FLOAT_EQ(box.max.x, 6.0f);
    // The point is taken in body space and moved into the shape's own: 5.5 - 5 = 0.5 lies inside
    // the unit sphere, 0.5 - 5 = -4.5 does not.
    EXPECT_TRUE(p->isPointInside(Vector4(5.5f, 0, 0)));
    EXPECT_FALSE(p->isPointInside(Vector4(0.5f, 0, 0)));
    delete body;
}

// Callers place and read the body by a reference point, while position holds the centre of mass.
// They differ by centreOfMassOffset turned by the rotation: 5 - 1 = 4 in x.
TEST(RigidBody, PoseOfTheReferencePoint) {
    Body* body = newBody();
    body->centreOfMassOffset.set(0.0f, 1.0f, 0.0f);
    // A quarter turn about z takes the offset (0, 1, 0) to (-1, 0, 0).
    const f32 h = 0.70710678f;
    const Quaternion q(h, 0, 0, h);
    const f32 p[3] = {5.0f, 0.0f, 0.0f};
    body->linearVelocity.set(1, 0, 0);
    body->setPositionAndRotation(p, q);
    expectNear(body->position, Vector4(4.0f, 0.0f, 0.0f), 1e-6f);
    // Placement also moves the previous position, so the jump does not look like motion during a
    // step.
    expectNear(body->previousPosition, body->position, 0.0f);
    EXPECT_FLOAT_EQ(body->transform.translation[0], 4.0f);
    f32 back[3];
    Quaternion qBack;
    // Reading back takes off the turned offset again, 4 + 1 = 5, so the two calls are inverses.
    body->getPositionAndRotation(back, qBack);
    EXPECT_NEAR(back[0], 5.0f, 1e-6f);
    EXPECT_NEAR(back[1], 0.0f, 1e-6f);
    EXPECT_EQ(qBack.z, q.z);
    delete body;
}

// Moving the centre of mass changes the offset, the position and the local transforms together, so
// that neither the reference point nor the shape moves in the world.
TEST(RigidBody, ShiftingTheCentreOfMassKeepsThePose) {
    Body* body = newBody();
    BoxPrimitive* box = attachBox(*body, Vector4(1, 1, 1), 2.0f);
    const f32 h = 0.70710678f;
    const f32 p[3] = {1.0f, 2.0f, 3.0f};
    body->setPositionAndRotation(p, Quaternion(h, h, 0, 0));
    const f32 offset[3] = {0.0f, -0.5f, 0.25f};
    // The quarter turn about x takes the offset to (0, -0.25, -0.5), so the centre goes to (1,
    // 1.75, 2.5). The box's local shift of (0, 0.5, -0.25) turns into (0, 0.25, 0.5) and leads
    // back to (1, 2, 3).
    body->shiftCentreOfMass(offset);
    f32 after[3];
    Quaternion q;
    body->getPositionAndRotation(after, q);
    EXPECT_NEAR(after[0], 1.0f, 1e-6f);
    EXPECT_NEAR(after[1], 2.0f, 1e-6f);
    EXPECT_NEAR(after[2], 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ(body->centreOfMassOffset.y, -0.5f);
    EXPECT_FLOAT_EQ(box->localTransform.translation[1], 0.5f);
    // The box stays where it was in the world.
    box->updateWorldTransform();
    EXPECT_NEAR(box->worldTransform.translation[0], 1.0f, 1e-6f);
    EXPECT_NEAR(box->worldTransform.translation[1], 2.0f, 1e-6f);
    EXPECT_NEAR(box->worldTransform.translation[2], 3.0f, 1e-6f);
    delete body;
}

// Takes one step with known forces, then moves the body back and forth between the step's two ends
// with interpolate.
TEST(RigidBody, IntegrateAndInterpolate) {
    Body* body = newBody();
    attachBox(*body, Vector4(1, 1, 1), 2.0f);
    body->linearVelocity.set(2.0f, 0.0f, 0.0f);
    body->angularVelocity.set(0.0f, 0.0f, 1.0f);
    body->force.set(0.0f, 4.0f, 0.0f);
    body->torque.set(0.0f, 0.0f, 1.0f);
    const u32 version = body->transformVersion;
    // Must come before integrate: it keeps the pose that interpolate later uses as the start of
    // the step.
    body->saveState();
    body->lastStepLength = 0.1f;
    body->integrate(0.1f);
    // The step moves the body by its velocity from before the force acts: 2 x 0.1 in x and nothing
    // in y, although the force gives a y velocity of 4 / 2 x 0.1 = 0.2.
    expectNear(body->position, Vector4(0.2f, 0.0f, 0.0f), 1e-6f);
    EXPECT_NEAR(body->linearVelocity.y, 0.2f, 1e-6f);
    EXPECT_NEAR(body->rotation.getAngle(), 0.1f, 1e-3f);
    // Box of side 2, mass 2: inertia 4/3 about z.
    EXPECT_NEAR(body->angularVelocity.z, 1.0f + 0.75f * 0.1f, 1e-6f);
    // Force and torque are used up by the step; otherwise they would act again in the next one.
    expectNear(body->force, kZeroVector, 0.0f);
    expectNear(body->torque, kZeroVector, 0.0f);
    EXPECT_EQ(body->transformVersion, version + 1);

    // interpolate(1.0) on a body at the end of its step does nothing.
    const Vector4 end = body->position;
    body->interpolate(1.0f);
    expectNear(body->position, end, 0.0f);
    body->interpolate(0.5f);
    // Halfway between 0 and 0.2.
    expectNear(body->position, Vector4(0.1f, 0.0f, 0.0f), 1e-6f);
    EXPECT_EQ(body->interpolationTime, 0.5f);
    // The placement and the primitive's, to the bit, as the transform's own
    // operations make them.
    Transform placement = kIdentityTransform;
    placement.setRotation(body->rotation);
    placement.setTranslation(body->position);
    EXPECT_EQ(std::memcmp(&placement, &body->transform, sizeof placement), 0);
    const Primitive* primitive = body->getPrimitive(0);
    Transform world, inverseBody, inverseWorld;
    // mul writes into its first argument. The inverse is built the other way round, inverse local
    // times inverse body, because inverting a product reverses its order.
    placement.mul(world, primitive->localTransform);
    placement.getInverse(inverseBody);
    primitive->inverseLocalTransform.mul(inverseWorld, inverseBody);
    EXPECT_EQ(std::memcmp(&world, &primitive->worldTransform, sizeof world), 0);
    EXPECT_EQ(std::memcmp(&inverseWorld, &primitive->inverseWorldTransform, sizeof world), 0);
    body->interpolate(0.0f);
    expectNear(body->position, kZeroVector, 0.0f);
    EXPECT_EQ(body->rotation.w, 1.0f);
    // Once fixed, the body ignores interpolate: it stays at the start of the step instead of going
    // to 0.2.
    body->makeFixed();
    body->interpolate(1.0f);
    expectNear(body->position, kZeroVector, 0.0f);
    delete body;
}

// Uses a box with three different sides in a turned pose, so an inverse inertia left in body axes
// would give a wrong response.
TEST(RigidBody, PointVelocityAndResponse) {
    Body* body = newBody();
    attachBox(*body, Vector4(1.0f, 0.5f, 0.25f), 3.0f);
    const f32 h = 0.5f;
    const f32 p[3] = {1.0f, 0.0f, 0.0f};
    body->setPositionAndRotation(p, Quaternion(h, h, h, h));
    body->linearVelocity.set(1, 2, 3);
    body->angularVelocity.set(0.5f, -1.0f, 2.0f);
    const Vector4 point(2.0f, 1.0f, -1.0f);
    Vector4 v;
    body->getPointVelocity(v, point);
    // The arm is (1, 1, -1), so the spin adds (-1, 2.5, 1.5) and the point moves at (0, 4.5, 4.5).
    expectNear(v, body->linearVelocity + cross(body->angularVelocity, point - body->position), 1e-6f);

    // The response matrix gives the point's change of velocity under an impulse.
    const Vector4 j(0.3f, -0.2f, 0.7f);
    Matrix3 k;
    body->getPointResponseMatrix(k, point);
    const Vector4 r = point - body->position;
    // The impulse pushes the centre by j / m and turns the body by the inverse inertia times r x
    // j; that spin crossed with r is the rest of the point's change.
    const Vector4 expected = j * body->inverseMass + cross(body->inverseInertiaWorld.transform(cross(r, j)), r);
    expectNear(k.transform(j), expected, 1e-5f);

    // The argument is the share removed, so 0.75 of each component is left.
    body->dampVelocities(0.25f);
    expectNear(body->linearVelocity, Vector4(0.75f, 1.5f, 2.25f), 1e-6f);
    delete body;
}

// The world inverse inertia holds the bits of R I R^T as the matrix products
// give them, for turned bodies and a full (not diagonal) body tensor.
TEST(RigidBody, WorldInverseInertiaHoldsTheMatrixProductsBits) {
    Body* body = newBody();
    body->setMass(2.0f);
    Matrix3 inverse;
    inverse.col[0].set(0.7f, 0.1f, -0.2f);
    inverse.col[1].set(0.1f, 0.3f, 0.05f);
    inverse.col[2].set(-0.2f, 0.05f, 0.9f);
    body->setInertiaTensorFullInverse(inverse);
    const f32 p[3] = {0.0f, 0.0f, 0.0f};
    const Quaternion turns[] = {Quaternion(0.5f, 0.5f, 0.5f, 0.5f), Quaternion(0.9f, 0.1f, -0.3f, 0.2f),
                                Quaternion(0.2f, -0.7f, 0.4f, 0.5f)};
    for (Quaternion q : turns) {
        // The second and third quaternions are not of unit length (their squares sum to 0.95 and
        // 0.94), so the loop works on a copy and normalizes it first.
        q.normalize();
        body->setPositionAndRotation(p, q);
        Matrix3 r, rt, tmp, expected;
        body->transform.getRotation(r);
        rt = r;
        rt.transpose();
        // Starts from the inverse stored in the body, so rounding in the inversion plays no part.
        // The order (R I) R^T matters: grouping the products differently can change the last bits.
        r.mul(tmp, body->inverseInertiaBody);
        tmp.mul(expected, rt);
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row)
                EXPECT_EQ(std::bit_cast<u32>(body->inverseInertiaWorld.at(row, col)),
                          std::bit_cast<u32>(expected.at(row, col)));
    }
    delete body;
}

// The vector starts with the position, has the rotation with w last at index 6, and the linear
// momentum from index 7. It stores momentum, not velocity, so it gives the same motion back only
// on a body of equal mass.
TEST(RigidBody, StateVectorRoundTrip) {
    Body* body = newBody();
    attachBox(*body, Vector4(1, 1, 1), 2.0f);
    const f32 h = 0.70710678f;
    const f32 p[3] = {1.0f, 2.0f, 3.0f};
    body->setPositionAndRotation(p, Quaternion(h, 0, h, 0));
    body->linearVelocity.set(1, 0, 0);
    body->angularVelocity.set(0, 0, 2);
    body->force.set(0, -19.62f, 0);
    f32 state[RigidBody::STATE_SIZE], derivative[RigidBody::STATE_SIZE];
    body->getState(state);
    EXPECT_FLOAT_EQ(state[7], 2.0f);  // momentum
    EXPECT_FLOAT_EQ(state[6], h);     // w last
    body->getDerivative(derivative);
    // The derivative follows the same layout: velocity in the place of position, and force in the
    // place of momentum, so index 8 is the force in y.
    EXPECT_FLOAT_EQ(derivative[0], 1.0f);
    EXPECT_FLOAT_EQ(derivative[8], -19.62f);

    Body* other = newBody();
    attachBox(*other, Vector4(1, 1, 1), 2.0f);
    // Set to something other than 0 so that the check below shows setState clearing the force.
    other->force.set(5, 5, 5);
    other->setState(state);
    expectNear(other->position, body->position, 0.0f);
    // The stored momentum of 2 divided by the mass of 2 gives back the speed of 1.
    expectNear(other->linearVelocity, body->linearVelocity, 1e-6f);
    EXPECT_FLOAT_EQ(other->rotation.y, h);
    expectNear(other->force, kZeroVector, 0.0f);

    // applyDerivative turns the accelerations back into force and torque.
    other->applyDerivative(derivative);
    EXPECT_FLOAT_EQ(other->force.y, -19.62f);
    delete other;
    delete body;
}

// A clone gets its own primitives that point back to it, along with the mass, friction, phantom
// flag and user data. It starts at rest and with no owner links.
TEST(RigidBody, CloneCopiesShapeNotMotion) {
    Body* body = newBody();
    attachBox(*body, Vector4(1, 2, 3), 2.0f);
    body->linearVelocity.set(1, 1, 1);
    body->friction = 0.9f;
    // Points at the original itself, so the check shows that the pointer is carried over unchanged
    // and not redirected to the copy.
    body->userData = body;
    body->setPhantom(true);
    RigidBody* copy = body->clone();
    // An assertion rather than an expectation, because the lines below use primitive 0.
    ASSERT_EQ(copy->getPrimitiveCount(), 1);
    EXPECT_NE(copy->getPrimitive(0), body->getPrimitive(0));
    EXPECT_EQ(copy->getPrimitive(0)->body, copy);
    EXPECT_EQ(copy->getPrimitive(0)->phantom, 1);
    EXPECT_EQ(copy->mass, 2.0f);
    EXPECT_EQ(copy->friction, 0.9f);
    EXPECT_EQ(copy->userData, body);
    expectNear(copy->linearVelocity, kZeroVector, 0.0f);
    EXPECT_EQ(copy->getOwnerLinkCount(), 0);
    delete copy;
    delete body;
}

// Cloning a body that is in a system does not enrol the copy: its system pointer starts null, and
// it joins only through addRigidBody.
TEST(RigidBody, ACloneOfABodyInASystemJoinsItWhenAdded) {
    SimulationSystem* system = phNew<SimulationSystem>(MEMCLASS_BODY);
    Body* body = newBody();
    attachBox(*body, Vector4(1, 2, 3), 2.0f);
    system->addRigidBody(body);
    RigidBody* copy = body->clone();
    EXPECT_EQ(copy->system, nullptr);
    system->addRigidBody(copy);
    EXPECT_EQ(system->getRigidBodyCount(), 2);
    // Both bodies are deleted while the system they were added to still exists; the system goes
    // last.
    delete copy;
    delete body;
    delete system;
}

}  // namespace
