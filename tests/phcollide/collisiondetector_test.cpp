// The collision detector: its collidable lists, filters, detection passes
// with their penetration bookkeeping, sleeping and waking, and the events.
#include <gtest/gtest.h>

#include <algorithm>

#include "phcollide/detectorfixtures.h"

namespace {

// Asks for exactly one entry, so a collidable filed twice in the same list fails just as a missing
// one does.
bool listHas(const CollidableList& list, const Primitive* p) {
    return std::count(list.begin(), list.end(), p) == 1;
}

// sleeping and ground are found in their lists without any call here, so add() has already filed
// every sphere. The explicit addCollidable of moving is therefore a repeat, and the size of 1
// checks that repeating it makes no second entry.
TEST_F(DetectorTest, CollidablesAreFiledByTheStateOfTheirBodies) {
    RigidBody* moving = add(Vector4(0, 0, 0), 1.0f);
    RigidBody* sleeping = add(Vector4(5, 0, 0), 1.0f, BodyState::Inactive);
    RigidBody* ground = add(Vector4(10, 0, 0), 1.0f, BodyState::Fixed);
    detector->addCollidable(sphereOf(moving));
    EXPECT_EQ(detector->getActiveCollidables().getSize(), 1);
    EXPECT_TRUE(listHas(detector->getActiveCollidables(), sphereOf(moving)));
    EXPECT_TRUE(listHas(detector->getInactiveCollidables(), sphereOf(sleeping)));
    EXPECT_TRUE(listHas(detector->getFixedCollidables(), sphereOf(ground)));
    EXPECT_TRUE(sphereOf(moving)->hasOwner(detector));

    // Falling asleep moves the collidable at the next wake pass.
    moving->setActive(false, false);
    // setActive changes the body; the detector hears of it through this separate call. The wake
    // pass then gets an empty contact list, so it has nobody to wake and only the pending move to
    // the inactive list shows.
    detector->onBodyDeactivated(moving);
    ContactListVector none;
    detector->wakeContactBodies(none);
    EXPECT_TRUE(listHas(detector->getInactiveCollidables(), sphereOf(moving)));
    EXPECT_EQ(detector->getActiveCollidables().getSize(), 0);

    sleeping->setActive(true, false);
    // Unlike falling asleep, waking is checked with no wake pass in between: the collidable has to
    // change lists within this call.
    detector->onBodyActivated(sleeping);
    EXPECT_TRUE(listHas(detector->getActiveCollidables(), sphereOf(sleeping)));
    EXPECT_TRUE(listHas(detector->getInactiveCollidables(), sphereOf(moving)));

    // A destroyed collidable leaves every list and its owner link.
    remove(sleeping);
    // sleeping was the one active collidable left, since moving now sits in the inactive list.
    EXPECT_EQ(detector->getActiveCollidables().getSize(), 0);
    remove(ground);
    EXPECT_EQ(detector->getFixedCollidables().getSize(), 0);
}

TEST_F(DetectorTest, DetectWithoutActiveCollidablesTouchesNothing) {
    RigidBody* a = add(Vector4(0, 0, 0), 1.0f, BodyState::Inactive);
    add(Vector4(0.5f, 0, 0), 1.0f, BodyState::Fixed);
    // A blank record and a pair of a with itself serve as markers: both must outlive the call. The
    // two spheres overlap deeply (centres 0.5 apart, radii adding up to 2), so a pass that did
    // test them would add a penetration and change the count.
    detector->getContactRecords().emplace_back();
    detector->getPenetrations().pushBack({sphereOf(a), sphereOf(a)});
    detector->detect(false);
    EXPECT_EQ(detector->getContactRecords().size(), 1u);
    EXPECT_EQ(detector->getPenetrations().getSize(), 1);
}

// All radii are 1, so the gap is the centre distance less 2: a-b gives 2.05 - 2 = 0.05, a contact;
// a-c gives 1.5 - 2 = -0.5, a penetration; b-c gives 3.55 - 2 = 1.55, too far for either.
TEST_F(DetectorTest, ContactsAndPenetrationsOfTouchingAndOverlappingSpheres) {
    RigidBody* a = add(Vector4(0, 0, 0), 1.0f);
    RigidBody* b = add(Vector4(2.05f, 0, 0), 1.0f);
    RigidBody* c = add(Vector4(-1.5f, 0, 0), 1.0f, BodyState::Fixed);
    detector->clearPairs();
    detector->detect(false);
    ASSERT_EQ(detector->getContactRecords().size(), 1u);
    const ContactList& record = detector->getContactRecords()[0];
    EXPECT_NEAR(record.point.distance, 0.05f, 1e-5f);
    // The normal points from the second collidable towards the first.
    const Vector4 towardsFirst = record.first->body->position - record.second->body->position;
    // Which sphere comes first in the record is left open, so the direction is worked out from the
    // record's own two bodies and not from a and b.
    EXPECT_GT(dot(record.point.normal, towardsFirst), 0.0f);
    EXPECT_EQ(record.point.frictionA, a->friction);
    ASSERT_EQ(detector->getPenetrations().getSize(), 1);
    EXPECT_TRUE(detector->getPenetrations()[0].matches(sphereOf(a), sphereOf(c)));
    (void)b;
}

// Two separate pairs overlap by 0.5 each, a-b around x = 0 and c with the fourth sphere around x =
// 10. A full pass would report both, which is what makes an early stop visible.
TEST_F(DetectorTest, StopAtFirstPenetrationAndToleratedPairs) {
    RigidBody* a = add(Vector4(0, 0, 0), 1.0f);
    RigidBody* b = add(Vector4(1.5f, 0, 0), 1.0f);
    RigidBody* c = add(Vector4(10, 0, 0), 1.0f);
    add(Vector4(11.5f, 0, 0), 1.0f);

    detector->clearPairs();
    detector->detect(true);
    ASSERT_EQ(detector->getPenetrations().getSize(), 1) << "the pass stops at the first penetration";

    // Tolerating both overlapping pairs lets the pass run to the end.
    detector->toleratePair(sphereOf(b), sphereOf(a));
    // The fourth sphere has no variable of its own and is reached through the fixture's list of
    // bodies. The pair above is given as (b, a) to show that the order of the sides does not
    // matter.
    detector->toleratePair(sphereOf(c), bodies[3]->primitives[0]);
    detector->clearPairs();
    detector->detect(true);
    // Tolerated pairs are left out of the penetrations, so neither of them stops the pass, and
    // both stay tolerated because both still overlap.
    EXPECT_TRUE(detector->getPenetrations().isEmpty());
    EXPECT_EQ(detector->getToleratedPairs().getSize(), 2);

    // A tolerated pair that no longer penetrates is forgotten.
    moveBody(*b, Vector4(5, 0, 0), kTolerance);
    // b now stands 5 from both a and c, a gap of 3 on either side. Only the pair of c and the
    // fourth sphere still overlaps, so only that one may remain tolerated.
    detector->clearPairs();
    detector->detect(false);
    ASSERT_EQ(detector->getToleratedPairs().getSize(), 1);
    EXPECT_TRUE(detector->getToleratedPairs()[0].matches(sphereOf(c), bodies[3]->primitives[0]));
}

TEST_F(DetectorTest, ExcludedPairsAndCollisionGroups) {
    RigidBody* a = add(Vector4(0, 0, 0), 1.0f);
    RigidBody* b = add(Vector4(1.5f, 0, 0), 1.0f);
    // Clears before detecting, so that the number returned belongs to this pass alone: 1 when the
    // overlapping pair gets through the filter, 0 when it is held back.
    auto pairs = [&] {
        detector->clearPairs();
        detector->detect(false);
        return detector->getPenetrations().getSize();
    };
    ASSERT_EQ(pairs(), 1);
    // The key goes in as (b, a) and is taken out as (a, b): both orders must name the same pair.
    detector->insertPairKey(sphereOf(b), sphereOf(a));
    EXPECT_EQ(pairs(), 0);
    detector->erasePairKey(sphereOf(a), sphereOf(b));
    EXPECT_EQ(pairs(), 1);

    // Groups are numbered from 1, group g being bit g - 1 of the mask.
    a->setCollisionGroups(1u << 2);  // group 3
    b->setCollisionGroups(1u << 4);  // group 5
    EXPECT_EQ(pairs(), 0) << "groups never enabled against each other";
    struct Case {
        int groupA, groupB;
        bool enable;
        int expected;
    };
    // The rows run in order on one detector, so each builds on the settings left by those before.
    // Groups 0 and 33 have no bit in a 32-bit mask and must change nothing. Enabling 3 with 5 lets
    // the pair through, and disabling it as 5 with 3 undoes that, so the setting is symmetric.
    // Enabling 3 with itself does not help a pair in groups 3 and 5.
    const Case cases[] = {
        {0, 5, true, 0}, {3, 33, true, 0}, {3, 5, true, 1}, {5, 3, false, 0}, {3, 3, true, 0},
    };
    for (const Case& c : cases) {
        if (c.enable)
            detector->enableGroupCollisions(c.groupA, c.groupB);
        else
            detector->disableGroupCollisions(c.groupA, c.groupB);
        EXPECT_EQ(pairs(), c.expected) << c.groupA << " " << c.groupB;
    }
    // 3 against 5 is still disabled from the table, so the pair comes back only because a has no
    // groups left.
    a->setCollisionGroups(0);
    EXPECT_EQ(pairs(), 1) << "a collidable without groups meets every group";
}

// A pair filter hook, when set, has the last word on every pair the
// detector's own filter lets through.
TEST_F(DetectorTest, APairFilterHookHasTheLastWord) {
    add(Vector4(0, 0, 0), 1.0f);
    add(Vector4(1.5f, 0, 0), 1.0f);
    auto pairs = [&] {
        detector->clearPairs();
        detector->detect(false);
        return detector->getPenetrations().getSize();
    };
    // The spheres overlap by 0.5 and count as one pair without a hook, so a 0 here is the hook's
    // refusal.
    detector->setPairFilterHook([](Primitive*, Primitive*) { return false; });
    EXPECT_EQ(pairs(), 0);
    detector->setPairFilterHook([](Primitive*, Primitive*) { return true; });
    EXPECT_EQ(pairs(), 1);
    detector->setPairFilterHook(nullptr);
    EXPECT_EQ(pairs(), 1);
}

// ghost overlaps a and b by 0.5 on either side, while a and b are 3 apart and do not meet. Each
// phantom pair is thus ghost with one of them.
TEST_F(DetectorTest, PhantomPairsBeginAndEndOnce) {
    RigidBody* ghost = add(Vector4(0, 0, 0), 1.0f);
    ghost->setPhantom(true);
    RigidBody* a = add(Vector4(1.5f, 0, 0), 1.0f);
    RigidBody* b = add(Vector4(-1.5f, 0, 0), 1.0f);
    LoggingListener listener;
    // One frame's worth of calls, whose order matters: the inactive pairs are collected before
    // clearPairs and detect, and the events are fired last, so that a pass reports only what
    // changed since the one before. Overlaps with a phantom must not turn up as contacts or
    // penetrations, which is checked on every pass.
    auto pass = [&] {
        listener.events.clear();
        detector->collectInactivePairs();
        detector->clearPairs();
        detector->detect(false);
        EXPECT_TRUE(detector->getContactRecords().empty());
        EXPECT_TRUE(detector->getPenetrations().isEmpty());
        detector->firePhantomEvents(&listener);
    };
    pass();
    ASSERT_EQ(listener.events.size(), 2u);
    for (const LoggedEvent& e : listener.events) {
        EXPECT_EQ(e.type, EVENT_PHANTOM);
        // ended is 0 for a pair that begins and 1 for one that ends.
        EXPECT_EQ(e.ended, 0u);
    }
    pass();
    EXPECT_TRUE(listener.events.empty()) << "still overlapping: no event";

    moveBody(*a, Vector4(5, 0, 0), kTolerance);
    pass();
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_EQ(listener.events[0].ended, 1u);
    EXPECT_TRUE(CollidablePair({listener.events[0].first, listener.events[0].second}).matches(sphereOf(a), sphereOf(ghost)));

    // While both sides sleep the pair is carried over, not ended.
    moveBody(*a, Vector4(1.5f, 0, 0), kTolerance);
    // Brings the pair of a and ghost back, with one begin event, so that there is a live pair to
    // carry through the sleep.
    pass();
    ASSERT_EQ(listener.events.size(), 1u);
    for (RigidBody* body : {ghost, a}) body->setActive(false, false);
    // Two passes, because a pair carried over just once would end in the second. b stays awake and
    // overlapping, so its pair with ghost must be silent too.
    for (int i = 0; i < 2; ++i) {
        pass();
        EXPECT_TRUE(listener.events.empty()) << "sleeping pair, pass " << i;
    }
    for (RigidBody* body : {ghost, a}) body->setActive(true, false);

    // A pair removed with its collidable ends with a null side.
    Primitive* ghostSphere = sphereOf(ghost);
    // b still overlaps ghost when it is destroyed. No detection pass follows, so the end event
    // comes from the removal itself; the destroyed side is null, and either side may be the null
    // one.
    remove(b);
    listener.events.clear();
    detector->firePhantomEvents(&listener);
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_EQ(listener.events[0].ended, 1u);
    EXPECT_TRUE(listener.events[0].first == nullptr || listener.events[0].second == nullptr);
    EXPECT_TRUE(listener.events[0].first == ghostSphere || listener.events[0].second == ghostSphere);
}

// a-b has a gap of 0.05 and gives the contact; a-c overlaps by 0.5 and gives the penetration.
TEST_F(DetectorTest, ContactAndPenetrationEvents) {
    RigidBody* a = add(Vector4(0, 0, 0), 1.0f);
    add(Vector4(2.05f, 0, 0), 1.0f);
    RigidBody* c = add(Vector4(-1.5f, 0, 0), 1.0f);
    detector->clearPairs();
    detector->detect(false);
    // A second record of the same pair makes a second event.
    detector->getContactRecords().push_back(detector->getContactRecords()[0]);
    LoggingListener listener;
    detector->fireContactEvents(&listener);
    ASSERT_EQ(listener.events.size(), 2u);
    EXPECT_EQ(listener.events[0].type, EVENT_CONTACT);
    EXPECT_EQ(listener.events[1].first, listener.events[0].first);

    listener.events.clear();
    // Accepting does two things for each penetrating pair: it sends an event and adds the pair to
    // the tolerated ones. The penetration list itself is not emptied.
    detector->acceptPenetrations(&listener);
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_EQ(listener.events[0].type, EVENT_PENETRATION);
    ASSERT_EQ(detector->getToleratedPairs().getSize(), 1);
    EXPECT_TRUE(detector->getToleratedPairs()[0].matches(sphereOf(a), sphereOf(c)));
    EXPECT_EQ(detector->getPenetrations().getSize(), 1) << "the penetrating pairs stay";
}

// Three unit spheres in a row, each within the tolerance of the next, and
// their two contact records: a rests on b, b on c.
class ChainTest : public DetectorTest {
protected:
    // The base SetUp has to run first, as the detector and add() are used right after it.
    // Neighbours are 2.05 apart, a gap of 0.05, while a and c are 4.1 apart and make no record:
    // hence exactly two. If that check fails, gtest does not run the test body.
    void SetUp() override {
        DetectorTest::SetUp();
        a = add(Vector4(0, 0, 0), 1.0f);
        b = add(Vector4(0, 2.05f, 0), 1.0f);
        c = add(Vector4(0, 4.1f, 0), 1.0f);
        detector->clearPairs();
        detector->detect(false);
        ASSERT_EQ(detector->getContactRecords().size(), 2u);
    }

    RigidBody* a = nullptr;
    RigidBody* b = nullptr;
    RigidBody* c = nullptr;
};

TEST_F(ChainTest, ContactsWakeSleepingNeighboursInAChain) {
    // All asleep. A body that comes at a at 1 m/s wakes the chain, and the
    // woken pairs are measured in the same pass.
    for (RigidBody* body : {a, b, c}) {
        // The two records of SetUp are still in place while the bodies fall asleep one by one; the
        // pairs they hold are what later links the sleepers into a chain.
        body->setActive(false, false);
        detector->onBodyDeactivated(body);
    }
    ContactListVector none;
    detector->wakeContactBodies(none);
    EXPECT_EQ(detector->getActiveCollidables().getSize(), 0);

    // The visitor is 2.05 from a, but about 2.9 from b, so it touches a alone. b and c can only
    // wake through the kept pairs, and no wake pass is called here: detect has to do it.
    RigidBody* visitor = add(Vector4(2.05f, 0, 0), 1.0f);
    visitor->linearVelocity.set(-1.0f, 0, 0);
    detector->clearPairs();
    detector->detect(false);
    for (RigidBody* body : {a, b, c}) EXPECT_TRUE(body->isActive());
    EXPECT_EQ(detector->getActiveCollidables().getSize(), 4);
    EXPECT_EQ(detector->getContactRecords().size(), 3u) << "visitor-a, then a-b and b-c woken";
}

TEST_F(ChainTest, BodiesFallingAsleepKeepThePairsOfTheRecordsAsTheyAreThen) {
    // The records are taken away between a falling asleep and b and c: b
    // and c then keep no pair, and waking a leaves them asleep.
    a->setActive(false, false);
    detector->onBodyDeactivated(a);
    detector->getContactRecords().clear();
    for (RigidBody* body : {b, c}) {
        body->setActive(false, false);
        detector->onBodyDeactivated(body);
    }
    a->setActive(true, false);
    // No detection pass follows, so b and c could be woken here only through pairs kept from the
    // time they fell asleep.
    detector->onBodyActivated(a);
    EXPECT_FALSE(b->isActive());
    EXPECT_FALSE(c->isActive());
}

TEST_F(DetectorTest, CollideBodiesAndQuery) {
    RigidBody* a = add(Vector4(0, 0, 0), 1.0f);
    RigidBody* b = add(Vector4(1.5f, 0, 0), 1.0f);
    RigidBody* c = add(Vector4(-2.05f, 0, 0), 1.0f, BodyState::Fixed);
    bool penetrating = false;
    ContactListVector contacts;
    // Contacts are appended to the vector, whereas the flag is written anew by each call: the
    // second call must turn the true of the first back to false. a-b only penetrates and a-c has a
    // gap of 0.05, which leaves one contact after both calls.
    detector->collideBodies(a, b, &penetrating, contacts);
    EXPECT_TRUE(penetrating);
    detector->collideBodies(a, c, &penetrating, contacts);
    EXPECT_FALSE(penetrating);
    EXPECT_EQ(contacts.size(), 1u);

    detector->clearPairs();
    detector->detect(false);  // the sweep the query reuses
    CollidablePairList penetrations, phantoms;
    contacts.clear();
    PhysicsArray<CollisionBody*> list;
    list.pushBack(c);
    // Only c is asked about, and only a is near it, so the overlap of a and b must not show up in
    // the penetrations.
    detector->query(list, penetrations, contacts, phantoms);
    EXPECT_EQ(contacts.size(), 1u);
    EXPECT_TRUE(penetrations.isEmpty());

    // One body against everything: b touches a only.
    contacts.clear();
    detector->detectBody(b, penetrations, contacts, phantoms);
    EXPECT_TRUE(contacts.empty());
    ASSERT_EQ(penetrations.getSize(), 1);
    EXPECT_TRUE(penetrations[0].matches(sphereOf(a), sphereOf(b)));
}

// Counts the contacts the narrowphase measures.
int g_measured = 0;
// Calls with a null point carry no measurement and are not counted. Returning true keeps every
// contact, so counting does not alter the results.
bool countMeasured(Primitive*, Primitive*, ContactPoint* point) {
    if (point) ++g_measured;
    return true;
}

// a has two neighbours, b at a gap of 0.05 and the fixed sphere at 0.02, so a query measures two
// pairs when nothing is remembered.
TEST_F(DetectorTest, RememberedQueriesMeasureAgainOnlyThePairsWhoseBodiesMoved) {
    RigidBody* a = add(Vector4(0, 0, 0), 1.0f);
    RigidBody* b = add(Vector4(2.05f, 0, 0), 1.0f);
    add(Vector4(-2.02f, 0, 0), 1.0f, BodyState::Fixed);
    detector->setContactFilterHook(countMeasured);
    detector->detect(false);  // the sweep the query reuses
    PhysicsArray<CollisionBody*> list;
    list.pushBack(a);
    // The distance from a to b in what the query found, or -1.
    auto queryDistanceToB = [&]() {
        CollidablePairList penetrations, phantoms;
        ContactListVector contacts;
        g_measured = 0;
        detector->query(list, penetrations, contacts, phantoms);
        EXPECT_EQ(contacts.size(), 2u);
        for (const ContactList& record : contacts)
            if (record.first == sphereOf(b) || record.second == sphereOf(b)) return record.point.distance;
        return -1.0f;
    };
    detector->rememberQueries(true);
    EXPECT_NEAR(queryDistanceToB(), 0.05f, 1e-4f);
    EXPECT_EQ(g_measured, 2);
    EXPECT_NEAR(queryDistanceToB(), 0.05f, 1e-4f);
    EXPECT_EQ(g_measured, 0) << "nothing moved: both pairs are taken from the first query";
    moveBody(*b, Vector4(2.08f, 0, 0), kTolerance);
    EXPECT_NEAR(queryDistanceToB(), 0.08f, 1e-4f);
    EXPECT_EQ(g_measured, 1) << "b moved: its pair is measured again, the fixed body's is not";
    // Nothing has moved since the last query, so the two measurements that follow come from the
    // remembering being switched off.
    detector->rememberQueries(false);
    queryDistanceToB();
    EXPECT_EQ(g_measured, 2);
}

}  // namespace
