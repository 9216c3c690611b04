/*
 * Filters collision events through per-collidable chains of records, held in an array that is
 * binary searched by address. An event is tried against the chain of its first collidable and then
 * of its second. The first record whose partner, period and speed conditions all hold stamps its
 * time, gives the event its type and lets it pass. The listener owns the records and frees them on
 * removal or in its destructor.
 */
#include "phdynamics/world/contactrecordlistener.h"

#include <cmath>
#include <functional>
#include <new>

#include "phcollide/primitive.h"
#include "phdynamics/world/rigidbody.h"
#include "phdynamics/world/subspace.h"

namespace {

// Records are built by placement new in a sized block, so the destructor call and the deallocation
// are separate and must use the same size and memory class as addRecord.
void freeRecord(ContactRecord* record) {
    record->~ContactRecord();
    PhysicsMemory::deallocateSized(record, sizeof(ContactRecord), MEMCLASS_EVENT);
}

// The speed at which the two bodies approach along the contact normal; 0
// when a collidable or a body is missing.
f32 approachSpeed(const CollisionEvent& event) {
    const ContactEvent* contact = dynamic_cast<const ContactEvent*>(&event);
    if (!contact || !event.first || !event.second || !event.first->body || !event.second->body) return 0.0f;
    Vector4 va;
    Vector4 vb;
    event.first->body->getPointVelocity(va, contact->position);
    event.second->body->getPointVelocity(vb, contact->position);
    // The absolute value makes the result independent of which body comes first: a relative
    // velocity of -3 along the normal gives 3.
    return std::fabs(dot(va - vb, contact->normal));
}

}  // namespace

ContactRecordListener::ContactRecordListener(CollisionListener* next, Subspace* world)
    : ChainedCollisionListener(next), m_world(world) {}

ContactRecordListener::~ContactRecordListener() {
    for (Chain& chain : m_chains) {
        for (ContactRecord* record = chain.first; record;) {
            // The link is read before the record that holds it is freed.
            ContactRecord* next = record->next;
            freeRecord(record);
            record = next;
        }
    }
}

i32 ContactRecordListener::lowerBound(const Primitive* collidable) const {
    i32 low = 0;
    i32 high = m_chains.getSize();
    while (low < high) {
        i32 mid = (low + high) / 2;
        // std::less gives a total order even for pointers to unrelated objects, which the built-in
        // < does not promise.
        if (std::less<const Primitive*>()(m_chains[mid].collidable, collidable))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

void ContactRecordListener::addRecord(Primitive* collidable, Primitive* partner, f32 frequency, f32 minSpeed,
                                      i32 eventType) {
    void* block = PhysicsMemory::allocate(sizeof(ContactRecord), MEMCLASS_EVENT);
    // A frequency of 4 gives a period of 0.25; zero is handled apart to avoid dividing by it.
    f32 period = frequency == 0.0f ? 0.0f : 1.0f / frequency;
    ContactRecord* record =
        ::new (block) ContactRecord{collidable, partner, period, SplitReal{}, minSpeed, eventType, nullptr};
    i32 i = lowerBound(collidable);
    if (i < m_chains.getSize() && m_chains[i].collidable == collidable) {
        // Appending at the tail keeps the order of addition, which decides the record findMatch
        // returns when several would match.
        ContactRecord* last = m_chains[i].first;
        while (last->next) last = last->next;
        last->next = record;
        return;
    }
    // The array grows by an empty slot, then the chains from i on move up by one, from the back so
    // that none is overwritten. Inserting at 1 among 3 chains moves 2 to 3 and 1 to 2.
    m_chains.pushBack({});
    for (i32 k = m_chains.getSize() - 1; k > i; --k) m_chains[k] = m_chains[k - 1];
    m_chains[i] = {collidable, record};
}

void ContactRecordListener::removeRecords(Primitive* collidable, i32 eventType) {
    i32 i = lowerBound(collidable);
    if (i >= m_chains.getSize() || m_chains[i].collidable != collidable) return;
    // Walking the links rather than the records lets the first record be unlinked in the same way
    // as a later one.
    for (ContactRecord** link = &m_chains[i].first; *link; link = &(*link)->next) {
        ContactRecord* record = *link;
        if (record->eventType != eventType) continue;
        *link = record->next;
        freeRecord(record);
        // A chain left without records is dropped, so every entry in the array has at least one.
        if (!m_chains[i].first) m_chains.removeAt(i);
        return;
    }
}

ContactRecord* ContactRecordListener::chainOf(const Primitive* collidable) const {
    i32 i = lowerBound(collidable);
    return i < m_chains.getSize() && m_chains[i].collidable == collidable ? m_chains[i].first : nullptr;
}

ContactRecord* ContactRecordListener::findMatch(ContactRecord* record, const Primitive* partner,
                                                const CollisionEvent& event, SplitReal now) const {
    for (; record; record = record->next) {
        if (record->partner && record->partner != partner) continue;
        // With a period of 0.5, a record last reported at 2.0 is passed over at 2.25 and eligible
        // again at 2.5.
        if (!(now.minus(record->lastReport) >= record->period)) continue;
        if (approachSpeed(event) >= record->minSpeed) return record;
    }
    return nullptr;
}

bool ContactRecordListener::filterEvent(CollisionEvent& event) {
    SplitReal now = m_world->getCurrentTime();
    ContactRecord* match = findMatch(chainOf(event.first), event.second, event, now);
    if (!match) {
        match = findMatch(chainOf(event.second), event.first, event, now);
        if (!match) return true;
        // The collidable that asked becomes the first one, and the normal is reversed to agree
        // with the swapped order.
        Primitive* first = event.first;
        event.first = event.second;
        event.second = first;
        if (ContactEvent* contact = dynamic_cast<ContactEvent*>(&event)) {
            contact->normal.x = -contact->normal.x;
            contact->normal.y = -contact->normal.y;
            contact->normal.z = -contact->normal.z;
        }
    }
    // Only the matching record is stamped; the other records keep their own periods running.
    match->lastReport = now;
    event.type = match->eventType;
    return false;
}
