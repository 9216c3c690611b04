/*
 * Checks how PhysicsObject keeps parent and child consistent through owner links, and how
 * allocation records follow an object. A child stores a link with a list index for each owner;
 * destroying it or calling notifyOwners() walks those links and calls childEvent() on the owners.
 * Holder supplies the owner side, dropping its entry and the link on removal. In the other
 * direction releaseChildren() takes an owner's links off its children, which must still be alive
 * then.
 */
#include <gtest/gtest.h>

#include <vector>

#include "phbase/countingmemory.h"
#include "phbase/object/physicsobject.h"

namespace {

// An owner with one child list; it drops a child that reports its removal.
class Holder : public PhysicsObject {
public:
    void hold(PhysicsObject* object, u32 listIndex = 0) {
        m_children.push_back(object);
        // An object that already contains this holder gets no link back, which would close a ring.
        // containsObject() is also true for the object itself, so holding oneself adds no link
        // either.
        if (!object->containsObject(this)) object->addOwnerLink(this, listIndex);
    }
    // The base class reaches the children through childCount() and child(), for instance when
    // containsObject() searches downwards.
    int childCount() const override { return static_cast<int>(m_children.size()); }
    PhysicsObject* child(int i) const override { return m_children[static_cast<size_t>(i)]; }
    int childEvent(PhysicsObject* c, u32 listIndex, int event) override {
        events.push_back({c, listIndex, event});
        if (event == PHYSICS_EVENT_REMOVED) {
            // std::erase drops every entry for the child, so no pointer to a dying object stays in
            // the list.
            std::erase(m_children, c);
            c->removeOwnerLinks(this);
        }
        return 0;
    }
    // Done here because in the base destructor m_children would be gone and the virtual calls
    // would no longer reach this class.
    ~Holder() override { releaseChildren(); }

    struct Event {
        PhysicsObject* child;
        u32 listIndex;
        int event;
    };
    std::vector<Event> events;

private:
    std::vector<PhysicsObject*> m_children;
};

TEST(PhysicsObject, DestroyedObjectLeavesEveryOwner) {
    Holder a, b;
    PhysicsObject* x = phNew<PhysicsObject>(MEMCLASS_CONTAINER);
    a.hold(x, 1);
    b.hold(x, 2);
    EXPECT_EQ(x->getOwnerLinkCount(), 2);
    // The recorded events keep a dangling child pointer after this, so the checks read just the
    // index and the event.
    delete x;
    ASSERT_EQ(a.events.size(), 1u);
    EXPECT_EQ(a.events[0].listIndex, 1u);
    EXPECT_EQ(a.events[0].event, PHYSICS_EVENT_REMOVED);
    ASSERT_EQ(b.events.size(), 1u);
    EXPECT_EQ(b.events[0].listIndex, 2u);
    EXPECT_EQ(a.childCount(), 0);
    EXPECT_EQ(b.childCount(), 0);
}

TEST(PhysicsObject, NotifyCallsEachOwnerOnceAndReturnsTheLastAnswer) {
    // Owners that keep their link and answer nonzero are still called once each.
    struct Counter : PhysicsObject {
        int calls = 0;
        int answer;
        explicit Counter(int a) : answer(a) {}
        int childEvent(PhysicsObject*, u32, int) override {
            ++calls;
            return answer;
        }
    };
    Counter first(7), second(9);
    PhysicsObject x;
    x.addOwnerLink(&first, 0);
    x.addOwnerLink(&second, 0);
    // The answers are 7 and then 9; the last one is returned, neither the first nor a sum.
    EXPECT_EQ(x.notifyOwners(5), 9);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(x.getOwnerLinkCount(), 2);  // only removal empties the list
    EXPECT_EQ(x.notifyOwners(5), 9);      // the marks are cleared for the next notification
    EXPECT_EQ(first.calls, 2);
    // Counter does not remove its link itself, so notifyOwners() has to empty the list after a
    // removal.
    EXPECT_EQ(x.notifyOwners(PHYSICS_EVENT_REMOVED), 9);
    EXPECT_EQ(x.getOwnerLinkCount(), 0);
    PhysicsObject lonely;
    EXPECT_EQ(lonely.notifyOwners(PHYSICS_EVENT_REMOVED), 0);
}

TEST(PhysicsObject, ReleaseChildrenRemovesOnlyThisOwnersLinks) {
    PhysicsObject x;
    PhysicsObject other;
    Holder a;
    a.hold(&x);
    x.addOwnerLink(&other, 3);
    a.releaseChildren();
    ASSERT_EQ(x.getOwnerLinkCount(), 1);
    EXPECT_EQ(x.getOwnerLink(0).owner, &other);
    EXPECT_EQ(x.getOwnerLink(0).listIndex(), 3u);
    EXPECT_FALSE(x.hasOwner(&a));
    // Locals die in reverse order, so other goes before x. A link left in place would make x's
    // destructor notify a destroyed owner.
    x.removeOwnerLinks(&other);
}

TEST(PhysicsObject, ContainsObjectFollowsChildLinks) {
    Holder top, middle;
    PhysicsObject leaf, stranger;
    top.hold(&middle);
    middle.hold(&leaf);
    EXPECT_TRUE(top.containsObject(&top));
    EXPECT_TRUE(top.containsObject(&leaf));
    EXPECT_FALSE(top.containsObject(&stranger));
    // The search runs from owner to child, so leaf does not find the holder above it.
    EXPECT_FALSE(leaf.containsObject(&top));
}

TEST(PhysicsObject, DeleteFreesWithTheRecordedSizeAndClass) {
    CountingMemory memory;
    struct Big : PhysicsObject {
        char payload[100];
    };
    Holder owner;
    Big* big = phNew<Big>(MEMCLASS_ACTION);
    owner.hold(big);
    EXPECT_EQ(big->getAllocationSize(), sizeof(Big));
    EXPECT_EQ(big->getMemoryClass(), MEMCLASS_ACTION);
    PhysicsObject* asBase = big;
    // Deleted through the base pointer, the block must still be freed with sizeof(Big) and its
    // class, which come from the record phNew made.
    delete asBase;
    EXPECT_EQ(memory.countFrees(sizeof(Big), MEMCLASS_ACTION), 1);
    EXPECT_EQ(memory.mismatchedFrees, 0);
    EXPECT_TRUE(memory.live.empty());
}

}  // namespace

namespace {

// The recorded size describes the object's own block. A copy on the stack has none, so neither
// construction nor assignment may take over the original's size.
TEST(PhysicsRoot, ACopyIsNotAnAllocation) {
    CountingMemory memory;
    PhysicsRoot* original = phNew<PhysicsRoot>(MEMCLASS_EVENT);
    PhysicsRoot copy(*original);
    EXPECT_EQ(copy.getAllocationSize(), 0u);
    copy = *original;
    EXPECT_EQ(copy.getAllocationSize(), 0u);
    EXPECT_EQ(original->getAllocationSize(), sizeof(PhysicsRoot));
    delete original;
    EXPECT_EQ(memory.countFrees(sizeof(PhysicsRoot), MEMCLASS_EVENT), 1);
    EXPECT_TRUE(memory.live.empty());
}

}  // namespace
