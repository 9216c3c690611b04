// A contact's bodies as the impulse resolvers use them give the bits of the
// body operations they stand for: the velocity at the contact, with a fixed
// body left out, and an impulse pushed into the bodies that take impulses
// and not into the others, whose velocities keep every bit (signed zeros
// among them).
#include <gtest/gtest.h>

#include <bit>

#include "phcollide/contactbodies.h"
#include "phcollide/detectorfixtures.h"

namespace {

enum class Kind { Moving, Fixed, Asleep, Pinned };

void expectSameBits(const Vector4& a, const Vector4& b, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::bit_cast<u32>(a[i]), std::bit_cast<u32>(b[i])) << what << " " << i;
}

class ContactBodiesTest : public LibraryTest {
protected:
    void TearDown() override {
        for (RigidBody* body : bodies) delete body;
        LibraryTest::TearDown();
    }

    RigidBody* body(Kind kind, const Vector4& position, const Vector4& linear, const Vector4& angular) {
        RigidBody* b = newSphereBody(position, 0.5f,
                                     kind == Kind::Fixed    ? BodyState::Fixed
                                     : kind == Kind::Asleep ? BodyState::Inactive
                                                            : BodyState::Active);
        if (kind == Kind::Pinned) b->flags |= CollisionBody::FLAG_PINNED;
        b->linearVelocity = linear;
        b->angularVelocity = angular;
        b->inverseMass = 0.7f;
        b->inverseInertiaWorld.col[0].set(1.3f, 0.2f, -0.1f);
        b->inverseInertiaWorld.col[1].set(0.2f, 0.9f, 0.3f);
        b->inverseInertiaWorld.col[2].set(-0.1f, 0.3f, 1.1f);
        bodies.push_back(b);
        return b;
    }

    std::vector<RigidBody*> bodies;
};

// The first body's velocity at point less the second's, a fixed body left
// out.
Vector4 relativeVelocity(const CollisionBody& a, const CollisionBody& b, const Vector4& point) {
    Vector4 v;
    if (!a.isFixed()) a.getPointVelocity(v, point);
    if (!b.isFixed()) {
        Vector4 vb;
        b.getPointVelocity(vb, point);
        v -= vb;
    }
    return v;
}

// The velocities a body has after taking impulse j at point.
void expectPushed(const CollisionBody& body, const Vector4& linear, const Vector4& angular, const Vector4& j,
                  const Vector4& point) {
    Vector4 expectedLinear = linear, expectedAngular = angular;
    if (body.takesImpulses()) {
        expectedLinear += j * body.inverseMass;
        expectedAngular += body.inverseInertiaWorld.transform(cross(point - body.position, j));
    }
    expectSameBits(body.linearVelocity, expectedLinear, "linear");
    expectSameBits(body.angularVelocity, expectedAngular, "angular");
}

TEST_F(ContactBodiesTest, VelocityAndPushGiveTheBitsOfTheBodyOperations) {
    const Kind kinds[] = {Kind::Moving, Kind::Fixed, Kind::Asleep, Kind::Pinned};
    const Vector4 point(0.3f, 0.45f, -0.2f);
    const Vector4 j(0.25f, -1.5f, 0.75f);
    for (Kind first : kinds) {
        for (Kind second : kinds) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(first) << " against " << static_cast<int>(second));
            const Vector4 linearA(-0.0f, 2.0f, 0.5f), angularA(0.1f, -0.0f, 3.0f);
            const Vector4 linearB(1.0f, -0.0f, -2.5f), angularB(-0.0f, 0.4f, -0.0f);
            RigidBody* a = body(first, Vector4(0.1f, 1.0f, 0.0f), linearA, angularA);
            RigidBody* b = body(second, Vector4(0.5f, -0.1f, -0.3f), linearB, angularB);
            const ContactBodies pair(*a, *b, point);

            expectSameBits(pair.relativeVelocity(), relativeVelocity(*a, *b, point), "velocity");
            pair.push(j);
            expectPushed(*a, linearA, angularA, j, point);
            expectPushed(*b, linearB, angularB, -j, point);
        }
    }
}

}  // namespace
