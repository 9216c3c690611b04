#pragma once
// The collision agents of the narrowphase: each measures one pair of
// collidables of its kind and appends what it finds to the detector's
// result lists (penetrating pairs, phantom pairs, contact records).
#include "phcollide/collisiondetector.h"

class Primitive;
struct ContactSlot;

// The three lists an agent writes to.
struct AgentOutput {
    CollidablePairList& penetrations;
    CollidablePairList& phantoms;
    ContactListVector& contacts;
};

namespace CollisionAgents {

// The rule most agents share for a measured distance: at or beyond the
// tolerance nothing; below 0 a penetration; otherwise a contact record
// (a, b, point), unless a side is a phantom or acceptContact refuses it.
// Returns true when a record was appended.
bool applyContactRule(CollisionDetector& detector, Primitive* a, Primitive* b, ContactPoint& point,
                      AgentOutput& out);
// Stores a contact in a contact slot: it replaces the first stored contact
// close to it with a similar normal, or is appended.
void mergeContact(ContactSlot& slot, const ContactPoint& contact);
// The contact slot of the pair, set up afresh when it is new.
ContactSlot& contactSlot(CollisionDetector& detector, Primitive* a, Primitive* b);

void sphereSphere(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out);

}  // namespace CollisionAgents
