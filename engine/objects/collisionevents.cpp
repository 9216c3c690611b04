/*
 * Turns physics contacts, phantom overlaps and penetrations into calls of the two owners'
 * collision callbacks. The world's dispatcher calls OnContact and OnPhantom, while penetrations
 * are looked up on request; all three end in CallPair. What is being dispatched is kept in one
 * global record, which the query functions read, so point, normal and impact speed have values
 * only while a contact callback runs.
 */
#include "engine/objects/collisionevents.h"

#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsworld.h"
#include "phcollide/collisiondetector.h"
#include "phcollide/primitive.h"
#include "phdynamics/world/collisiondetectorholder.h"
#include "phdynamics/world/collisioneventdispatcher.h"
#include "phdynamics/world/rigidbody.h"
#include "phdynamics/world/subspace.h"

namespace {

struct CollisionState {
    ContactEvent* contact;  // being dispatched, or null
    CollisionKind kind;
    u32 subKind;
};

CollisionState g_collision{};

// The body's user data holds the game object; a body without one gives null, which CallPair
// accepts.
GameObject* OwnerOf(const Primitive* primitive) {
    return static_cast<GameObject*>(RigidBody::of(primitive->body)->userData);
}

bool HasBodies(const CollisionEvent& event) {
    return event.first && event.second && event.first->body && event.second->body;
}

// The pool is searched only if something was destroyed since CallPair cleared the mark, which
// spares the usual case a lookup.
bool StillLive(ObjectPool* pool, GameObject* object) {
    return object && (!Object_WasDestroyed() || Object_IsLive(pool, object));
}

// a's callback, then b's; a callback may destroy objects, and an object that
// is gone is neither called nor named as the other.
void CallPair(GameObject* a, GameObject* b, u32 sideOfB) {
    // Read before any callback, because afterwards the objects themselves may be gone and their
    // pool fields with them.
    ObjectPool* poolA = a ? a->pool : nullptr;
    ObjectPool* poolB = b ? b->pool : nullptr;
    Object_ClearDestroyed();
    if (a && a->collision) a->collision(a, b, 0);
    if (!StillLive(poolB, b) || !b->collision) return;
    b->collision(b, StillLive(poolA, a) ? a : nullptr, sideOfB);
}

// A pair that touches again is entered once. A full list takes no more entries, but the callbacks
// still run.
void RememberContact(GameObject* a, GameObject* b) {
    for (u32 i = 0; i < a->contactCount; ++i)
        if (a->contacts[i] == b) return;
    if (a->contactCount < OBJECT_MAX_CONTACTS) a->contacts[a->contactCount++] = b;
    if (b->contactCount < OBJECT_MAX_CONTACTS) b->contacts[b->contactCount++] = a;
}

bool OnContact(CollisionEvent& event) {
    if (!HasBodies(event)) return false;
    GameObject* a = OwnerOf(event.first);
    GameObject* b = OwnerOf(event.second);
    g_collision.contact = static_cast<ContactEvent*>(&event);
    g_collision.kind = COLLISION_CONTACT;
    if (a && b) RememberContact(a, b);
    CallPair(a, b, 1);
    // Later queries then get zeros instead of reading a finished event. The kind is left as it
    // was.
    g_collision.contact = nullptr;
    return false;
}

bool OnPhantom(CollisionEvent& event) {
    if (!HasBodies(event)) return false;
    g_collision.kind = COLLISION_PHANTOM;
    g_collision.subKind = static_cast<PhantomEvent&>(event).ended;
    // Both objects are told side 0, so a phantom callback cannot tell first from second by it.
    CallPair(OwnerOf(event.first), OwnerOf(event.second), 0);
    return false;
}

}  // namespace

void Object_InstallCollisionListeners() {
    PhysicsWorld* world = Object_GetPhysicsWorld();
    // Each world gets the handlers once: twice, every event would be
    // dispatched twice.
    if (!world || world->objectListeners) return;
    world->objectListeners = 1;
    Subspace* subspace = Physics_GetSubspace(world);
    CollisionEventDispatcher* dispatcher = subspace->getCollisionEventDispatcher();
    dispatcher->addCallback(OnContact, EVENT_CONTACT);
    // Phantom events go through the same dispatcher, which passes them to the handler added next.
    subspace->setPhantomEventListener(dispatcher);
    dispatcher->addCallback(OnPhantom, EVENT_PHANTOM);
}

CollisionKind Object_GetCollisionKind() { return g_collision.kind; }

u32 Object_GetCollisionSubKind() { return g_collision.subKind; }

void Object_GetCollisionPoint(Vector3d* out) {
    if (!out) return;
    const ContactEvent* contact = g_collision.contact;
    *out = contact ? Vector3d{contact->position.x, contact->position.y, contact->position.z} : Vector3d{};
}

void Object_GetCollisionNormal(Vector3d* out) {
    if (!out) return;
    const ContactEvent* contact = g_collision.contact;
    *out = contact ? Vector3d{contact->normal.x, contact->normal.y, contact->normal.z} : Vector3d{};
}

f32 Object_GetImpactSpeed() {
    const ContactEvent* contact = g_collision.contact;
    if (!contact || !HasBodies(*contact)) return 0.0f;
    Vector4 va;
    Vector4 vb;
    // Velocities are taken at the contact point, so a body's spin counts as well as its travel.
    contact->first->body->getPointVelocity(va, contact->position);
    contact->second->body->getPointVelocity(vb, contact->position);
    const Vector4& n = contact->normal;
    // Only motion along the normal counts: velocities (0, 0, 3) and (0, 0, -2) with normal (0, 0,
    // 1) give -5, returned as 5, while pure sliding gives 0.
    const f32 along = (vb.x - va.x) * n.x + (vb.y - va.y) * n.y + (vb.z - va.z) * n.z;
    return along < 0.0f ? -along : along;
}

void Object_DispatchPenetrations(GameObject* object) {
    PhysicsWorld* world = Object_GetPhysicsWorld();
    if (!object || !object->body || !world) return;
    CollisionDetectorHolder* holder = Physics_GetSubspace(world)->getDetectorHolder();
    if (!holder) return;
    // The result lists free themselves at the end of the scope, each contact
    // record destroyed in turn (the work of PhysicsList_Release).
    CollidablePairList penetrations;
    ContactListVector contacts;
    CollidablePairList phantoms;
    holder->detectBody(object->body->rigidBody, penetrations, contacts, phantoms);
    // With no penetration the kind of the previous event stays in place.
    if (penetrations.getSize() == 0) return;
    g_collision.kind = COLLISION_PENETRATION;
    for (const CollidablePair& pair : penetrations) {
        if (!pair.first || !pair.second || !pair.first->body || !pair.second->body) continue;
        CallPair(OwnerOf(pair.first), OwnerOf(pair.second), 0);
    }
}
