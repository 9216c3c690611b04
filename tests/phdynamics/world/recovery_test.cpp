#include <gtest/gtest.h>

#include <vector>

#include "phdynamics/world/collisiondetectorholder.h"
#include "phdynamics/world/standardsubspace.h"
#include "scripteddetector.h"

namespace {

// Bodies on the x axis that moved during a substep of 1 s, and a scripted
// detector that sees them as boxes along x (collision tolerance 0.1).
class RecoveryTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        world = phNew<StandardSubspace>(MEMCLASS_WORLD, nullptr);
        detector = makeDetector();
        holder = phNew<CollisionDetectorHolder>(MEMCLASS_COLLISION, detector);
        world->setDetectorHolder(holder);
    }
    void TearDown() override {
        delete world;
        delete holder;
        for (RigidBody* body : bodies) delete body;
        LibraryTest::TearDown();
    }
    virtual ScriptedDetector* makeDetector() { return phNew<ScriptedDetector>(MEMCLASS_COLLISION, 0.1f, nullptr); }

    RigidBody* body(f32 halfWidth) {
        RigidBody* b = phNew<RigidBody>(MEMCLASS_BODY);
        detector->add(attachBox(*b, Vector4(halfWidth, 0.5f, 0.5f), 1.0f));
        bodies.push_back(b);
        return b;
    }
    // A body that went from x0 at speed v, now at the end of the substep.
    RigidBody* moving(f32 x0, f32 v, f32 halfWidth = 0.5f) {
        RigidBody* b = body(halfWidth);
        b->previousPosition = Vector4(x0, 0.0f, 0.0f);
        b->previousLinearVelocity = Vector4(v, 0.0f, 0.0f);
        b->previousRotation = kIdentityQuaternion;
        b->lastStepLength = 1.0f;
        b->interpolationTime = 0.0f;
        b->interpolate(1.0f);
        return b;
    }
    RigidBody* fixed(f32 x, f32 halfWidth) {
        RigidBody* b = body(halfWidth);
        const f32 p[3] = {x, 0.0f, 0.0f};
        b->setPositionAndRotation(p, kIdentityQuaternion);
        b->makeFixed();
        return b;
    }
    Primitive* box(RigidBody* b) { return b->getPrimitive(0); }

    bool tolerated(RigidBody* a, RigidBody* b) {
        for (const CollidablePair& pair : detector->getToleratedPairs())
            if ((pair.first == box(a) && pair.second == box(b)) || (pair.first == box(b) && pair.second == box(a)))
                return true;
        return false;
    }

    StandardSubspace* world = nullptr;
    ScriptedDetector* detector = nullptr;
    CollisionDetectorHolder* holder = nullptr;
    std::vector<RigidBody*> bodies;
};

TEST_F(RecoveryTest, AMovingBodyGoesBackUntilItOnlyTouchesAFixedOne) {
    RigidBody* a = moving(0.0f, 1.0f);
    RigidBody* wall = fixed(2.0f, 0.6f);
    RigidBody* c = moving(10.0f, 0.0f);
    RigidBody* d = moving(11.05f, 0.0f);  // touches c
    detector->phantoms = {{box(c), box(d)}, {box(a), box(wall)}};
    ASSERT_TRUE(world->detect(false));
    ASSERT_EQ(detector->getContactRecords().size(), 2u);

    world->recoverInterpenetrations();
    // Bisection from the middle of the substep: 0.5, 0.75, then 0.875 is
    // within the tolerance without penetrating.
    EXPECT_EQ(a->interpolationTime, 0.875f);
    EXPECT_FLOAT_EQ(a->position.x, 0.875f);
    EXPECT_FLOAT_EQ(wall->position.x, 2.0f);
    // One pass, over the moving body only: the fixed body never takes part.
    EXPECT_EQ(detector->queries, (std::vector<std::vector<CollisionBody*>>{{a}}));
    EXPECT_TRUE(detector->getPenetrations().isEmpty());
    EXPECT_EQ(detector->getToleratedPairs().getSize(), 0);
    // The records of the moved body are the new ones; the others stay.
    const ContactListVector& records = detector->getContactRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].first, box(c));
    EXPECT_EQ(records[1].first, box(a));
    EXPECT_NEAR(records[1].point.distance, 0.025f, 1e-5f);
    ASSERT_EQ(detector->getPhantomPairs().getSize(), 1);
    EXPECT_EQ(detector->getPhantomPairs()[0].first, box(c));
}

// An impact that bounces off (its restitution parts it faster than 0.5 m/s)
// goes back until it lies within the touching distance of what it hit, 1 mm
// with the tolerance of 0.1; a slower body, or one that would part slower,
// as far as the tolerance.
TEST_F(RecoveryTest, AnImpactGoesBackUntilItLiesWithinTheTouchingDistance) {
    struct Case {
        f32 speed;
        f32 restitution;  // of each body
        f32 within;
        RigidBody* body;
    };
    Case cases[] = {{1.0f, 1.0f, 0.001f, nullptr}, {0.4f, 1.0f, 0.1f, nullptr}, {2.0f, 0.2f, 0.1f, nullptr}};
    f32 x = 0.0f;
    for (Case& c : cases) {
        c.body = moving(x, 1.0f);
        c.body->linearVelocity.set(c.speed, 0.0f, 0.0f);
        c.body->restitution = c.restitution;
        fixed(x + 2.0f, 0.6f)->restitution = c.restitution;
        x += 100.0f;
    }
    ASSERT_TRUE(world->detect(false));
    world->recoverInterpenetrations();
    EXPECT_TRUE(detector->getPenetrations().isEmpty());
    for (const Case& c : cases) {
        const ContactList* record = nullptr;
        for (const ContactList& r : detector->getContactRecords())
            if (r.first == box(c.body) || r.second == box(c.body)) record = &r;
        ASSERT_NE(record, nullptr) << c.speed;
        EXPECT_GE(record->point.distance, -0.001f) << c.speed;
        EXPECT_LT(record->point.distance, c.within) << c.speed;
        if (c.within > 0.001f) {
            EXPECT_GT(record->point.distance, 0.001f) << c.speed << ": the documented bisection";
        }
    }
}

TEST_F(RecoveryTest, OnlyTheLaterBodyMovesWhenThatIsEnough) {
    RigidBody* a = moving(0.0f, 2.2f);   // at 2.2 at the end of the substep
    RigidBody* b = moving(3.5f, -1.0f);  // already moved back to 0.5, at 3.0
    b->interpolate(0.5f);
    ASSERT_TRUE(world->detect(false));
    world->recoverInterpenetrations();
    EXPECT_EQ(a->interpolationTime, 0.875f);
    EXPECT_FLOAT_EQ(a->position.x, 1.925f);
    EXPECT_EQ(b->interpolationTime, 0.5f);
    EXPECT_FLOAT_EQ(b->position.x, 3.0f);
}

TEST_F(RecoveryTest, APairThatPenetratesAtEveryTimeIsToleratedWhereItWas) {
    RigidBody* a = moving(0.0f, 0.1f);
    RigidBody* b = moving(0.5f, -0.1f);
    ASSERT_TRUE(world->detect(false));
    world->recoverInterpenetrations();
    EXPECT_TRUE(tolerated(a, b));
    EXPECT_EQ(a->interpolationTime, 1.0f);
    EXPECT_EQ(b->interpolationTime, 1.0f);
    EXPECT_FLOAT_EQ(a->position.x, 0.1f);
    EXPECT_FLOAT_EQ(b->position.x, 0.4f);
    // The bisection halves down to 0.0001: a bounded number of tests.
    EXPECT_LE(detector->collideCalls, 16);
    EXPECT_TRUE(detector->getPenetrations().isEmpty());
}

TEST_F(RecoveryTest, ABodyMovedIntoAnotherStartsASecondPass) {
    RigidBody* a = moving(0.0f, 2.0f);       // hits the wall
    RigidBody* wall = fixed(2.9f, 0.5f);
    RigidBody* c = moving(-1.05f, 2.0f);     // follows a closely
    ASSERT_TRUE(world->detect(false));
    ASSERT_EQ(detector->getPenetrations().getSize(), 1);
    world->recoverInterpenetrations();
    EXPECT_EQ(a->interpolationTime, 0.9375f);
    EXPECT_FLOAT_EQ(a->position.x, 1.875f);
    // c is the later body of the second pair and goes back alone.
    EXPECT_EQ(c->interpolationTime, 0.9375f);
    EXPECT_FLOAT_EQ(c->position.x, 0.825f);
    // Two passes, then once more over every body moved.
    EXPECT_EQ(detector->queries, (std::vector<std::vector<CollisionBody*>>{{a}, {a, c}, {a, c}}));
    const ContactListVector& records = detector->getContactRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].second, box(wall));
    EXPECT_EQ(records[1].second, box(c));
}

// A body asleep is left where it lies: only the awake body it penetrates
// goes back, as from a fixed one. (Moved back with it, the sleeper was put
// back along the step it last made before it fell asleep, towards the body
// that hit it, and that body was held back further.)
TEST_F(RecoveryTest, ASleepingBodyIsNotMovedBack) {
    RigidBody* sleeper = moving(3.0f, 1.0f);  // at 4 at the end of its last step
    sleeper->setActive(false, false);
    RigidBody* a = moving(0.0f, 3.5f);
    ASSERT_TRUE(world->detect(false));
    ASSERT_EQ(detector->getPenetrations().getSize(), 1);
    world->recoverInterpenetrations();
    EXPECT_EQ(sleeper->position.x, 4.0f);
    EXPECT_EQ(sleeper->interpolationTime, 1.0f);
    EXPECT_LT(a->interpolationTime, 1.0f);
    // It stops short of the sleeper, within the collision tolerance.
    EXPECT_LE(a->position.x, 3.0f);
    EXPECT_GT(a->position.x, 2.9f);
    EXPECT_EQ(detector->queries, (std::vector<std::vector<CollisionBody*>>{{a}}));
}

// A detector whose queries always find the same pair penetrating again.
class EndlessDetector : public ScriptedDetector {
public:
    EndlessDetector() : ScriptedDetector(0.1f, nullptr) {}
    void query(const PhysicsArray<CollisionBody*>& bodies, CollidablePairList& penetrations, ContactListVector& contacts,
               CollidablePairList& phantoms) override {
        ScriptedDetector::query(bodies, penetrations, contacts, phantoms);
        if (penetrations.isEmpty()) penetrations.pushBack({collidables[0], collidables[1]});
    }
    void collideBodies(CollisionBody*, CollisionBody*, bool* penetrating, ContactListVector&) override {
        ++collideCalls;
        *penetrating = false;
    }
};

class EndlessRecoveryTest : public RecoveryTest {
protected:
    ScriptedDetector* makeDetector() override { return phNew<EndlessDetector>(MEMCLASS_COLLISION); }
};

TEST_F(EndlessRecoveryTest, RecoveryGivesUpAfterABoundedNumberOfPasses) {
    RigidBody* a = moving(0.0f, 0.0f);
    RigidBody* b = moving(0.9f, 0.0f);
    ASSERT_TRUE(world->detect(false));
    world->recoverInterpenetrations();
    EXPECT_EQ(detector->queries.size(), static_cast<size_t>(StandardSubspace::MAX_RECOVERY_PASSES) + 1);
    EXPECT_TRUE(tolerated(a, b));
    EXPECT_TRUE(detector->getPenetrations().isEmpty());
}

}  // namespace
