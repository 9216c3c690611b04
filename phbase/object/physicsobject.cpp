/*
 * Ties objects to their owners through links and walks those links when an object goes away. A
 * destroyed object calls childEvent on the owner in each link, passing the list index stored
 * there, and then empties its list. releaseChildren works from the other end: it strips this
 * owner's links from its children, which then no longer call it.
 */
#include "phbase/object/physicsobject.h"

PhysicsObject::~PhysicsObject() { notifyOwners(PHYSICS_EVENT_REMOVED); }

void PhysicsObject::releaseChildren() {
    for (int i = 0; i < childCount(); ++i) {
        PhysicsObject* c = child(i);
        if (c) c->removeOwnerLinks(this);
    }
}

int PhysicsObject::childEvent(PhysicsObject*, u32, int) { return 2; }

int PhysicsObject::notifyOwners(int event) {
    const u32 visited = 1u << (24 + (event & 7));
    int answer = 0;
    // An owner may change this list while it handles the event, whatever it
    // answers: after each call the walk starts again from the first link, and
    // the visited marks keep every owner from being told twice.
    bool called = true;
    while (called) {
        called = false;
        for (i32 i = 0; i < m_ownerLinks.getSize(); ++i) {
            OwnerLink& link = m_ownerLinks[i];
            if (link.word & visited) continue;
            // Mark before the call, since link may dangle once the owner changes the array. Event
            // 1 uses bit 25, clear of the 24 index bits. The mark belongs to the link, so an owner
            // with two links can be called once for each list index.
            link.word |= visited;
            answer = link.owner->childEvent(this, link.listIndex(), event);
            called = true;
            break;
        }
    }
    // Links that outlive the event must lose the mark, or the next event with the same number
    // would skip them.
    for (OwnerLink& link : m_ownerLinks) link.word &= ~visited;
    if (event == PHYSICS_EVENT_REMOVED) m_ownerLinks.clear();
    return answer;
}

bool PhysicsObject::containsObject(const PhysicsObject* other) const {
    if (other == this) return true;
    for (int i = 0; i < childCount(); ++i) {
        const PhysicsObject* c = child(i);
        if (c && c->containsObject(other)) return true;
    }
    return false;
}

void PhysicsObject::addOwnerLink(PhysicsObject* owner, u32 listIndex) {
    m_ownerLinks.pushBack(OwnerLink{owner, listIndex & OwnerLink::INDEX_MASK, 0});
}

void PhysicsObject::removeOwnerLinks(const PhysicsObject* owner) {
    // i stays put after a removal, because another link may now stand at that index.
    for (i32 i = 0; i < m_ownerLinks.getSize();) {
        if (m_ownerLinks[i].owner == owner)
            m_ownerLinks.removeAt(i);
        else
            ++i;
    }
}

bool PhysicsObject::hasOwner(const PhysicsObject* owner) const {
    for (const OwnerLink& link : m_ownerLinks)
        if (link.owner == owner) return true;
    return false;
}
