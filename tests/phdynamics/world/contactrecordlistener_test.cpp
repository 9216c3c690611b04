/*
 * Checks which contacts a ContactRecordListener lets through to the next listener, and in what
 * form. Each test registers records for some boxes, sends contacts through the listener and looks
 * at what the dispatcher's callback stored in a shared list. The records decide by collidable,
 * partner, time since the last report and approach speed, and they supply the event type and the
 * point of view. The time comes from the world, so the frequency test has to step it between
 * contacts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "boxprimitive.h"
#include "phbase/countingmemory.h"
#include "phdynamics/world/collisioneventdispatcher.h"
#include "phdynamics/world/contactrecordlistener.h"
#include "phdynamics/world/subspace.h"
#include "phdynamics/world/worldfakes.h"

namespace {

// A copy of the fields under test, taken during the callback, because the event itself is a local
// of send and is gone when the test looks.
struct Delivered {
    i32 type;
    Primitive* first;
    Primitive* second;
    f32 normalX;
};
std::vector<Delivered> g_delivered;

bool deliver(CollisionEvent& event) {
    // The cast holds because the events sent through this dispatcher are built as ContactEvent,
    // whatever type number a record gives them.
    const ContactEvent& contact = static_cast<const ContactEvent&>(event);
    g_delivered.push_back({event.type, event.first, event.second, contact.normal.x});
    return true;
}

// Three bodies with one box each; the listener passes what it lets through
// to a dispatcher that records it for the types 2 and 7.
class ListenerTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        g_delivered.clear();
        world = phNew<Subspace>(MEMCLASS_WORLD, nullptr);
        dispatcher = phNew<CollisionEventDispatcher>(MEMCLASS_EVENT);
        dispatcher->addCallback(deliver, EVENT_CONTACT);
        dispatcher->addCallback(deliver, 7);
        listener = phNew<ContactRecordListener>(MEMCLASS_EVENT, dispatcher, world);
        for (int i = 0; i < 3; ++i) {
            bodies[i] = phNew<RigidBody>(MEMCLASS_BODY);
            boxes[i] = attachBox(*bodies[i], Vector4(0.5f, 0.5f, 0.5f), 1.0f);
        }
    }
    // The listener was given pointers to the dispatcher and the world, so it goes before both; the
    // base class is torn down last, after everything allocated under it.
    void TearDown() override {
        delete listener;
        delete dispatcher;
        delete world;
        for (RigidBody* body : bodies) delete body;
        LibraryTest::TearDown();
    }

    // Moves the world's time to t seconds.
    void advanceTo(f32 t) {
        SplitReal time;
        time.set(t);
        world->step(time, 1);
    }

    // Sends a contact of a against b with the normal +x; true when it got
    // through to the dispatcher.
    bool send(BoxPrimitive* a, BoxPrimitive* b) {
        // Judged by the growth of the list and not by the listener's return value, so it tells
        // whether the callback really ran.
        size_t before = g_delivered.size();
        ContactEvent event(nullptr, a, b, Vector4(0.0f, 0.0f, 0.0f), Vector4(1.0f, 0.0f, 0.0f));
        listener->handleEvent(event);
        return g_delivered.size() > before;
    }

    Subspace* world = nullptr;
    CollisionEventDispatcher* dispatcher = nullptr;
    ContactRecordListener* listener = nullptr;
    RigidBody* bodies[3] = {};
    BoxPrimitive* boxes[3] = {};
};

TEST_F(ListenerTest, OnlyContactsOfRegisteredCollidablesGetThroughSeenFromThem) {
    BoxPrimitive *a = boxes[0], *b = boxes[1], *c = boxes[2];
    // Null as the partner accepts a contact with any other collidable; a frequency and a minimum
    // speed of 0 set no limit.
    listener->addRecord(b, nullptr, 0.0f, 0.0f, EVENT_CONTACT);

    EXPECT_FALSE(send(a, c));  // nobody asked: consumed
    ASSERT_TRUE(send(a, b));
    // Registered on the second collidable: turned to its point of view.
    EXPECT_EQ(g_delivered.back().first, b);
    EXPECT_EQ(g_delivered.back().second, a);
    EXPECT_EQ(g_delivered.back().normalX, -1.0f);
    ASSERT_TRUE(send(b, a));
    EXPECT_EQ(g_delivered.back().first, b);
    EXPECT_EQ(g_delivered.back().normalX, 1.0f);
}

TEST_F(ListenerTest, APartnerRecordMatchesOnlyItsPartnerAndGivesItsType) {
    BoxPrimitive *a = boxes[0], *b = boxes[1], *c = boxes[2];
    // This record comes first in a's chain, yet the contact with b passes it over and takes the
    // type of the general record behind it. With c it matches, and its 7 replaces the contact type
    // of the event.
    listener->addRecord(a, c, 0.0f, 0.0f, 7);
    listener->addRecord(a, nullptr, 0.0f, 0.0f, EVENT_CONTACT);
    ASSERT_TRUE(send(a, b));
    EXPECT_EQ(g_delivered.back().type, EVENT_CONTACT);
    ASSERT_TRUE(send(a, c));
    EXPECT_EQ(g_delivered.back().type, 7);
    // A matching record of the first collidable wins over one of the second.
    listener->addRecord(c, nullptr, 0.0f, 0.0f, EVENT_CONTACT);
    ASSERT_TRUE(send(a, c));
    EXPECT_EQ(g_delivered.back().first, a);
    EXPECT_EQ(g_delivered.back().type, 7);
}

TEST_F(ListenerTest, AFrequencyLetsAtMostOneContactThroughPerPeriod) {
    BoxPrimitive *a = boxes[0], *b = boxes[1];
    listener->addRecord(a, nullptr, 10.0f, 0.0f, EVENT_CONTACT);
    EXPECT_FLOAT_EQ(listener->getRecords(a)->period, 0.1f);
    struct Case {
        f32 time;
        bool through;
    };
    // The last report starts at time 0.
    const Case cases[] = {{0.05f, false}, {0.125f, true}, {0.2f, false}, {0.25f, true},
                          {0.25f, false}, {0.4f, true},   {0.41f, false}};
    // Each time is compared with the last contact let through: 0.125 is more than 0.1 after 0, 0.2
    // is only 0.075 after 0.125, and 0.25 is 0.125 after it. The refused contact at 0.2 does not
    // restart the period, or 0.25 would fail as well. The second contact at 0.25 comes 0 s after a
    // report and is held back.
    for (const Case& c : cases) {
        advanceTo(c.time);
        EXPECT_EQ(send(a, b), c.through) << c.time;
    }
    // A chained record of the same collidable still reports.
    listener->addRecord(a, nullptr, 0.0f, 0.0f, 7);
    EXPECT_TRUE(send(a, b));
    EXPECT_EQ(g_delivered.back().type, 7);
}

TEST_F(ListenerTest, AMinimumSpeedNeedsTheBodiesToApproachThatFast) {
    BoxPrimitive *a = boxes[0], *b = boxes[1];
    // Along the normal (1, 0, 0) the bodies have -1.5 and 0.5, so they approach at 0.5 - (-1.5) =
    // 2 m/s. The limit is inclusive: 2.0 still passes and 2.1 does not.
    bodies[0]->linearVelocity = Vector4(-1.5f, 4.0f, 0.0f);  // 4 m/s across the normal does not count
    bodies[1]->linearVelocity = Vector4(0.5f, 0.0f, 0.0f);
    struct Case {
        f32 minSpeed;
        bool through;
    };
    const Case cases[] = {{0.0f, true}, {1.9f, true}, {2.0f, true}, {2.1f, false}};
    for (const Case& c : cases) {
        // A new listener for each case, so that its one record is the only one that can match.
        ContactRecordListener one(dispatcher, world);
        one.addRecord(a, nullptr, 0.0f, c.minSpeed, EVENT_CONTACT);
        ContactEvent event(nullptr, a, b, Vector4(0.0f, 0.0f, 0.0f), Vector4(1.0f, 0.0f, 0.0f));
        // filterEvent returns true for an event it swallows, hence the negation.
        EXPECT_EQ(!one.filterEvent(event), c.through) << c.minSpeed;
    }
    // Without a second body the speed is 0.
    ContactRecordListener one(dispatcher, world);
    one.addRecord(a, nullptr, 0.0f, 0.5f, EVENT_CONTACT);
    ContactEvent alone(nullptr, a, nullptr, Vector4(), Vector4(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(one.filterEvent(alone));
}

TEST_F(ListenerTest, RemovingATypeRemovesTheFirstRecordOfThatType) {
    BoxPrimitive *a = boxes[0], *b = boxes[1];
    listener->addRecord(a, nullptr, 1.0f, 0.0f, 7);
    listener->addRecord(a, nullptr, 2.0f, 0.0f, EVENT_CONTACT);
    listener->addRecord(a, nullptr, 4.0f, 0.0f, EVENT_CONTACT);
    // The frequencies 1, 2 and 4 give the periods 1, 0.5 and 0.25, which serve as names for the
    // records: walking the chain shows which are left and in what order.
    auto periods = [&] {
        std::vector<f32> out;
        for (const ContactRecord* r = listener->getRecords(a); r; r = r->next) out.push_back(r->period);
        return out;
    };
    // Both later records have this type; only the first of them, with the period 0.5, goes.
    listener->removeRecords(a, EVENT_CONTACT);
    EXPECT_EQ(periods(), (std::vector<f32>{1.0f, 0.25f}));
    listener->removeRecords(a, 9);  // no such type
    listener->removeRecords(b, EVENT_CONTACT);  // no chain
    EXPECT_EQ(periods(), (std::vector<f32>{1.0f, 0.25f}));
    listener->removeRecords(a, 7);  // the first of the chain
    EXPECT_EQ(periods(), (std::vector<f32>{0.25f}));
    listener->removeRecords(a, EVENT_CONTACT);
    // Removing the last record leaves no chain at all, and contacts of a are consumed again.
    EXPECT_EQ(listener->getRecords(a), nullptr);
    EXPECT_FALSE(send(a, b));
}

TEST_F(ListenerTest, RecordsAreFreedWithTheListener) {
    // Set up after the fixture's own objects, which therefore do not appear among its live blocks.
    CountingMemory memory;
    ContactRecordListener* temporary = phNew<ContactRecordListener>(MEMCLASS_EVENT, dispatcher, world);
    for (int i = 0; i < 3; ++i) {
        temporary->addRecord(boxes[i], nullptr, 1.0f, 0.0f, EVENT_CONTACT);
        temporary->addRecord(boxes[i], boxes[0], 1.0f, 0.0f, 7);
    }
    // Takes one record out early, so that both ways of freeing are covered: by removal and by the
    // listener's destructor. Each record must be freed once, whichever way it goes.
    temporary->removeRecords(boxes[1], 7);
    delete temporary;
    EXPECT_TRUE(memory.live.empty());
    EXPECT_EQ(memory.mismatchedFrees, 0);
    int eventFrees = 0;
    for (const MemoryRecord& r : memory.frees) eventFrees += r.memoryClass == MEMCLASS_EVENT;
    EXPECT_EQ(eventFrees, 7);  // the listener and its six records
}

}  // namespace
