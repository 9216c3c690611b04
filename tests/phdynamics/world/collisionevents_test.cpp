/*
 * Checks how collision events travel: the dispatcher calls the callbacks registered for an event's
 * type in the order they were added, and a chained listener either consumes an event or hands it
 * to the next one. The free callbacks append a letter and the event type to one shared list,
 * cleared before each case, so order, repeats and misses all show in one comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phbase/countingmemory.h"
#include "phdynamics/world/collisioneventdispatcher.h"
#include "phdynamics/world/worldfakes.h"

namespace {

std::vector<std::string> g_calls;

bool contactA(CollisionEvent& e) {
    g_calls.push_back("A" + std::to_string(e.type));
    return true;
}
bool contactB(CollisionEvent& e) {
    g_calls.push_back("B" + std::to_string(e.type));
    return false;
}
bool phantomC(CollisionEvent& e) {
    g_calls.push_back("C" + std::to_string(e.type));
    return true;
}

using DispatcherTest = LibraryTest;

TEST_F(DispatcherTest, EventsReachTheCallbacksOfTheirTypeInRegistrationOrder) {
    CollisionEventDispatcher dispatcher;
    dispatcher.addCallback(contactB, EVENT_CONTACT);
    dispatcher.addCallback(phantomC, EVENT_PHANTOM);
    dispatcher.addCallback(contactA, EVENT_CONTACT);
    dispatcher.addCallback(contactB, EVENT_CONTACT);  // twice: called twice
    dispatcher.addCallback(nullptr, EVENT_PENETRATION);

    struct Case {
        i32 type;
        std::vector<std::string> calls;
        bool delivered;
    };
    // The strings carry the type as a number: 2 for a contact, 5 for a phantom. The contact case
    // expects true although both calls of contactB answer false, so one true answer is enough; the
    // B after A shows that it does not stop the remaining callbacks. Penetration has only a null
    // callback, which counts as none.
    const Case cases[] = {
        {EVENT_CONTACT, {"B2", "A2", "B2"}, true},
        {EVENT_PHANTOM, {"C5"}, true},
        {EVENT_PENETRATION, {}, false},
        {7, {}, false},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        Vector4 zero;
        ContactEvent event(nullptr, nullptr, nullptr, zero, zero);
        event.type = c.type;
        EXPECT_EQ(dispatcher.handleEvent(event), c.delivered) << c.type;
        EXPECT_EQ(g_calls, c.calls) << c.type;
    }
}

TEST_F(DispatcherTest, EntriesAreFreedWithTheDispatcher) {
    // Must exist before the dispatcher is created, so that the dispatcher and both entries are
    // allocated and freed under its count.
    CountingMemory memory;
    CollisionEventDispatcher* dispatcher = phNew<CollisionEventDispatcher>(MEMCLASS_EVENT);
    dispatcher->addCallback(contactA, EVENT_CONTACT);
    dispatcher->addCallback(phantomC, EVENT_PHANTOM);
    delete dispatcher;
    EXPECT_TRUE(memory.live.empty());
    EXPECT_EQ(memory.mismatchedFrees, 0);
    EXPECT_EQ(memory.countFrees(sizeof(CollisionCallbackEntry), MEMCLASS_EVENT), 2);
}

class Recorder : public CollisionListener {
public:
    bool handleEvent(CollisionEvent& event) override {
        types.push_back(event.type);
        return answer;
    }
    std::vector<i32> types;
    bool answer = false;
};

class TypeFilter : public ChainedCollisionListener {
public:
    TypeFilter(CollisionListener* next, i32 swallowed) : ChainedCollisionListener(next), m_swallowed(swallowed) {}
    bool filterEvent(CollisionEvent& event) override { return event.type == m_swallowed; }

private:
    i32 m_swallowed;
};

TEST_F(DispatcherTest, AChainedListenerPassesOnWhatItsFilterLetsThrough) {
    Recorder next;
    next.answer = true;
    TypeFilter filter(&next, EVENT_PENETRATION);
    CollisionEvent penetration(nullptr, nullptr);
    EXPECT_EQ(penetration.type, EVENT_PENETRATION);
    PhantomEvent phantom(nullptr, nullptr, 1);
    EXPECT_TRUE(filter.handleEvent(penetration));  // consumed by the filter
    EXPECT_TRUE(filter.handleEvent(phantom));      // the next listener's answer
    EXPECT_EQ(next.types, std::vector<i32>{EVENT_PHANTOM});

    // With no next listener, an event that the filter lets through is answered with false.
    TypeFilter alone(nullptr, EVENT_PENETRATION);
    EXPECT_FALSE(alone.handleEvent(phantom));
}

}  // namespace
