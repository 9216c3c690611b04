// The resolution strategies on hand-made contact records: which contacts
// get impulses, the impulse budget, restitution and friction, and contacts
// whose formulas divide by zero.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "phcollide/contactresolver.h"
#include "phcollide/detectorfixtures.h"

namespace {

constexpr f32 kTolerance = 0.1f;

template <class T>
std::unique_ptr<ContactResolver> makeResolver() {
    return std::unique_ptr<ContactResolver>(phNew<T>(MEMCLASS_WORLD));
}

class ResolverTest : public LibraryTest {
protected:
    void TearDown() override {
        for (RigidBody* body : bodies) delete body;
        LibraryTest::TearDown();
    }

    RigidBody* body(const Vector4& position, BodyState state = BodyState::Active) {
        bodies.push_back(newSphereBody(position, 0.5f, state));
        return bodies.back();
    }
    // A contact of a (first) against b at position, the normal pointing
    // from b towards a, outside the separation band.
    static ContactList contact(RigidBody* a, RigidBody* b, const Vector4& position, const Vector4& normal,
                               f32 restitution = 0.0f, f32 friction = 0.0f) {
        ContactPoint point;
        point.normal = normal;
        point.position = position;
        point.distance = kTolerance;
        point.valid = 1;
        point.restitutionA = point.restitutionB = restitution;
        point.frictionA = point.frictionB = friction;
        return ContactList({a->primitives[0], b->primitives[0]}, point);
    }

    std::vector<RigidBody*> bodies;
};

TEST_F(ResolverTest, OnlyContactsApproachingFasterThanTheThresholdGetImpulses) {
    struct Case {
        f32 approach;
        bool resolved;
    };
    for (const Case& c : {Case{-0.001f, false}, Case{-0.0011f, true}, Case{0.5f, false}}) {
        RigidBody* a = body(Vector4(0, 1, 0));
        RigidBody* ground = body(Vector4(0, 0, 0), BodyState::Fixed);
        a->linearVelocity.set(0, c.approach, 0);
        ContactListVector records{contact(a, ground, Vector4(0, 0.5f, 0), Vector4(0, 1, 0))};
        RestitutionResolver resolver;
        resolver.resolveContacts(records, kTolerance);
        EXPECT_EQ(a->linearVelocity.y != c.approach, c.resolved) << c.approach;
        EXPECT_EQ(ground->linearVelocity.y, 0.0f);
    }
}

TEST_F(ResolverTest, ReflectionNegatesVelocitiesAndSwapsSpinsOfTwoMovableBodies) {
    RigidBody* a = body(Vector4(0, 1, 0));
    RigidBody* b = body(Vector4(0, 0, 0));
    RigidBody* wall = body(Vector4(3, 0, 0), BodyState::Fixed);
    a->linearVelocity.set(1, 2, 3);
    a->angularVelocity.set(4, 5, 6);
    b->linearVelocity.set(-1, 0, 0);
    b->angularVelocity.set(7, 8, 9);
    ContactListVector records{contact(a, b, Vector4(0, 0.5f, 0), Vector4(0, 1, 0))};
    ReflectingResolver resolver;
    resolver.resolveContacts(records, kTolerance);
    EXPECT_EQ(a->linearVelocity.x, -1.0f);
    EXPECT_EQ(b->linearVelocity.x, 1.0f);
    EXPECT_EQ(a->angularVelocity.x, 7.0f);
    EXPECT_EQ(b->angularVelocity.z, 6.0f);

    records = {contact(wall, b, Vector4(2.5f, 0, 0), Vector4(1, 0, 0))};
    resolver.resolveContacts(records, kTolerance);
    EXPECT_EQ(b->linearVelocity.x, -1.0f);
    EXPECT_EQ(b->angularVelocity.x, -4.0f);
    EXPECT_EQ(wall->linearVelocity.x, 0.0f);
}

// A ball between two walls, bouncing with restitution 1: it keeps its speed
// for 101 impulses, then each impulse keeps only 1% of it. The 103rd impulse
// leaves it slower than the threshold; 103 reversals end moving left.
TEST_F(ResolverTest, ImpulsesBeyondTheBudgetTurnPlastic) {
    RigidBody* ball = body(Vector4(0, 0, 0));
    RigidBody* right = body(Vector4(1, 0, 0), BodyState::Fixed);
    RigidBody* left = body(Vector4(-1, 0, 0), BodyState::Fixed);
    ball->linearVelocity.set(1, 0, 0);
    ContactListVector records{contact(ball, right, Vector4(0.5f, 0, 0), Vector4(-1, 0, 0), 1.0f),
                              contact(ball, left, Vector4(-0.5f, 0, 0), Vector4(1, 0, 0), 1.0f)};
    RestitutionResolver resolver;
    resolver.resolveContacts(records, kTolerance);
    EXPECT_NEAR(ball->linearVelocity.x, -1e-4f, 1e-6f);
}

// A ball hits the ground at its centre, so the impulse cannot turn it.
struct BounceCase {
    const char* name;
    std::function<std::unique_ptr<ContactResolver>()> make;
    f32 restitution;  // of each side
    f32 friction;     // of each side
    Vector4 before;
    Vector4 after;
    f32 within;
};

TEST_F(ResolverTest, RestitutionAndFrictionOfAHeadOnContact) {
    auto option1 = makeResolver<RestitutionResolver>;
    auto option2 = makeResolver<CachedRestitutionResolver>;
    auto option3 = makeResolver<DefaultResolver>;
    const BounceCase cases[] = {
        // Option 1 ignores friction.
        {"option 1", option1, 0.5f, 1.0f, Vector4(2, -4, 0), Vector4(2, 1, 0), 1e-5f},
        // Option 2: the tangential impulse is capped at mu times the normal.
        {"option 2 sliding", option2, 0.5f, 0.5f, Vector4(6, -4, 0), Vector4(3.5f, 1, 0), 1e-4f},
        {"option 2 sticking", option2, 0.0f, 1.0f, Vector4(0.5f, -4, 0), Vector4(0, 0, 0), 1e-5f},
        // Option 3: friction product 1 is capped at 0.9; e = 0 stops at the
        // end of the compression.
        {"option 3 sliding", option3, 0.0f, 1.0f, Vector4(6, -4, 0), Vector4(6 - 0.9f * 4, 0, 0), 1e-4f},
        {"option 3 sticking", option3, 0.0f, 1.0f, Vector4(1, -4, 0), Vector4(0, 0, 0), 1e-5f},
        // Restitution from the work of the compression, integrated in steps.
        {"option 3 bounce", option3, 0.5f, 0.0f, Vector4(0, -4, 0), Vector4(0, 1, 0), 0.06f},
    };
    for (const BounceCase& c : cases) {
        RigidBody* ball = body(Vector4(0, 0.5f, 0));
        RigidBody* ground = body(Vector4(0, -0.5f, 0), BodyState::Fixed);
        ball->linearVelocity = c.before;
        ContactListVector records{
            contact(ball, ground, Vector4(0, 0.5f, 0), Vector4(0, 1, 0), c.restitution, c.friction)};
        // The contact sits at the centre of mass.
        records[0].point.position = ball->position;
        c.make()->resolveContacts(records, kTolerance);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(ball->linearVelocity[k], c.after[k], c.within) << c.name << " " << k;
        EXPECT_NEAR(length(ball->angularVelocity), 0.0f, 1e-5f) << c.name;
    }
}

TEST_F(ResolverTest, ContactsThatDivideByZeroGiveNoImpulse) {
    std::unique_ptr<ContactResolver> resolvers[] = {makeResolver<RestitutionResolver>(),
                                                    makeResolver<CachedRestitutionResolver>(),
                                                    makeResolver<DefaultResolver>()};
    for (auto& resolver : resolvers) {
        // A movable body that nothing can push: no mass to divide by.
        RigidBody* a = body(Vector4(0, 1, 0));
        a->inverseMass = 0.0f;
        a->inverseInertiaWorld.setZero();
        RigidBody* ground = body(Vector4(0, 0, 0), BodyState::Fixed);
        a->linearVelocity.set(1, -2, 0);
        ContactListVector records{contact(a, ground, Vector4(0, 0.5f, 0), Vector4(0, 1, 0), 0.5f, 0.5f)};
        resolver->resolveContacts(records, kTolerance);
        EXPECT_EQ(a->linearVelocity.x, 1.0f);
        EXPECT_EQ(a->linearVelocity.y, -2.0f);
        EXPECT_TRUE(std::isfinite(a->angularVelocity.x) && std::isfinite(a->angularVelocity.y));
    }
}

// Only overlapping contacts are pushed, up to parting at 10 depths per
// second (at most 10 x tolerance); a pair already parting that fast, or one
// that merely touches, is left as it is.
TEST_F(ResolverTest, SeparationImpulseOnlyForOverlappingContacts) {
    struct Case {
        f32 distance;
        f32 speed;
        f32 after;
    };
    for (const Case& c : {Case{-0.02f, 0.0f, 0.2f}, Case{-0.02f, -0.5f, 0.2f}, Case{-0.5f, 0.0f, 1.0f},
                          Case{-0.02f, 0.5f, 0.5f}, Case{0.0f, -0.5f, -0.5f}, Case{0.05f, 0.5f, 0.5f}}) {
        RigidBody* a = body(Vector4(0, 1, 0));
        RigidBody* ground = body(Vector4(0, 0, 0), BodyState::Fixed);
        a->linearVelocity.set(0, c.speed, 0);
        ContactListVector records{contact(a, ground, a->position, Vector4(0, 1, 0))};
        records[0].point.distance = c.distance;
        ImpulseResolver::applySeparationImpulse(records[0], kTolerance);
        EXPECT_NEAR(a->linearVelocity.y, c.after, 1e-5f) << c.distance << " " << c.speed;
    }
}

// A spinning body whose contacts overlap the ground off its centre, where
// the spin drives them down at 5 m/s: the push, which moves the body's
// centre only, gives each contact the push speed and no more; the spin is
// left to the impulses. (Asked for the spin's approach, it threw the body up
// at 5 m/s.)
TEST_F(ResolverTest, TheSeparationPushMovesASpinningBodyOnlyAtThePushSpeed) {
    RigidBody* a = body(Vector4(0, 1, 0));
    RigidBody* ground = body(Vector4(0, 0, 0), BodyState::Fixed);
    a->angularVelocity.set(0, 0, -10);
    ContactList record = contact(a, ground, Vector4(0.5f, 0.5f, 0), Vector4(0, 1, 0));
    record.point.distance = -0.02f;
    Vector4 v;
    ASSERT_LT(ImpulseResolver::getRelativeNormalVelocity(record, v), -4.0f) << "the spin drives the contact down";
    ImpulseResolver::applySeparationImpulse(record, kTolerance);
    EXPECT_NEAR(a->linearVelocity.y, 0.2f, 1e-5f);
    EXPECT_EQ(a->angularVelocity.z, -10.0f);
}

TEST_F(ResolverTest, AnEmptyRecordListChangesNothing) {
    DefaultResolver resolver;
    ContactListVector none;
    resolver.resolveContacts(none, kTolerance);
    EXPECT_EQ(resolver.getLastTolerance(), FLT_MAX);
}

}  // namespace
