/*
 * Holds the systems, zero-order objects and world actions of a world, and links its contact
 * resolver to the collision detector. Children are kept in three lists, and an owner link records
 * which list a child is in, so its removal event can be routed back to that list. Detection fills
 * the detector's contact records and resolve later consumes them. Without a detector holder the
 * collision calls do nothing or return a neutral answer.
 */
#include "phdynamics/world/subspace.h"

#include "phcollide/collisiondetector.h"
#include "phcollide/contactresolver.h"
#include "phdynamics/world/action.h"
#include "phdynamics/world/collisiondetectorholder.h"
#include "phdynamics/world/collisioneventdispatcher.h"
#include "phdynamics/world/deactivationaction.h"
#include "phdynamics/world/physicssystem.h"
#include "phdynamics/world/rigidbody.h"

Subspace::Subspace(PhysicsEnvironment*) {
    setResolutionStrategy(RESOLVE_DEFAULT);
    m_dispatcher = phNew<CollisionEventDispatcher>(MEMCLASS_EVENT);
    m_deactivation = phNew<DeactivationAction>(MEMCLASS_ACTION, 5.0f, 0.1f);
    // The deactivation action is both an entry in the world action list and a member that the
    // destructor deletes.
    addWorldAction(m_deactivation);
}

Subspace::~Subspace() {
    // Children are released while the deactivation action, itself a child, still exists; it is
    // deleted last.
    releaseChildren();
    notifyOwners(PHYSICS_EVENT_REMOVED);
    delete m_dispatcher;
    delete m_resolver;
    delete m_deactivation;
}

int Subspace::childCount() const {
    return m_systems.getSize() + m_zeroOrderObjects.getSize() + m_worldActions.getSize();
}

// The index runs through systems, zero-order objects and world actions in turn, matching
// childCount. With 2 systems and 1 zero-order object, index 3 becomes 1, then 0: the first world
// action. An index outside the range gives null.
PhysicsObject* Subspace::child(int index) const {
    if (index < 0) return nullptr;
    if (index < m_systems.getSize()) return m_systems[index];
    index -= m_systems.getSize();
    if (index < m_zeroOrderObjects.getSize()) return m_zeroOrderObjects[index];
    index -= m_zeroOrderObjects.getSize();
    if (index < m_worldActions.getSize()) return m_worldActions[index];
    return nullptr;
}

// Drops a removed child from the list named by listIndex, the value given when its owner link was
// added. Other events and unknown lists change nothing.
int Subspace::childEvent(PhysicsObject* object, u32 listIndex, int event) {
    if (event != PHYSICS_EVENT_REMOVED) return 0;
    switch (listIndex) {
        case LIST_SYSTEMS: m_systems.remove(static_cast<PhysicsSystem*>(object)); break;
        case LIST_ZERO_ORDER: m_zeroOrderObjects.remove(static_cast<Action*>(object)); break;
        case LIST_WORLD_ACTIONS:
            m_worldActions.remove(static_cast<Action*>(object));
            // Cleared so that the destructor does not delete an action that has already gone.
            if (object == m_deactivation) m_deactivation = nullptr;
            break;
        default: return 0;
    }
    object->removeOwnerLinks(this);
    return 0;
}

void Subspace::addSystem(PhysicsSystem* system, bool atFront) {
    system->setSubspace(this);
    m_systems.pushBack(system);
    if (!system->containsObject(this)) system->addOwnerLink(this, LIST_SYSTEMS);
    if (atFront) {
        // Shifts the others up by one from the back: A, B, S becomes A, A, B, and writing slot 0
        // then gives S, A, B. Going from the front would overwrite entries before they were
        // copied.
        for (i32 i = m_systems.getSize() - 1; i > 0; --i) m_systems[i] = m_systems[i - 1];
        m_systems[0] = system;
    }
}

Action* Subspace::addWorldAction(Action* action) {
    // Adding an action twice is harmless: it keeps its one place in the list.
    if (m_worldActions.contains(action)) return action;
    m_worldActions.pushBack(action);
    if (!action->containsObject(this)) action->addOwnerLink(this, LIST_WORLD_ACTIONS);
    return action;
}

void Subspace::setResolutionStrategy(int option) {
    ContactResolver* resolver = nullptr;
    switch (option) {
        case RESOLVE_REFLECTING: resolver = phNew<ReflectingResolver>(MEMCLASS_WORLD); break;
        case RESOLVE_RESTITUTION: resolver = phNew<RestitutionResolver>(MEMCLASS_WORLD); break;
        case RESOLVE_CACHED_RESTITUTION: resolver = phNew<CachedRestitutionResolver>(MEMCLASS_WORLD); break;
        case RESOLVE_DEFAULT: resolver = phNew<DefaultResolver>(MEMCLASS_WORLD); break;
        // An unknown option keeps the resolver already installed.
        default: return;
    }
    setResolver(resolver);
}

// Takes ownership: the resolver is deleted when replaced or when the world is destroyed. Null is
// ignored, so a working resolver cannot be removed this way.
void Subspace::setResolver(ContactResolver* resolver) {
    if (!resolver) return;
    delete m_resolver;
    m_resolver = resolver;
}

f32 Subspace::getCollisionTolerance() const { return m_detectorHolder ? m_detectorHolder->getTolerance() : 0.0f; }

void Subspace::setWorkingTolerance(f32 tolerance) {
    if (m_detectorHolder) m_detectorHolder->getDetector()->setWorkingTolerance(tolerance);
}

bool Subspace::detect(bool stopAtFirstPenetration) {
    if (!m_detectorHolder) return false;
    // Pairs from the last detection are cleared first, so the answer below reflects this run
    // alone.
    m_detectorHolder->clearPairs();
    m_detectorHolder->getDetector()->setGravity(m_gravity);
    m_detectorHolder->detect(stopAtFirstPenetration);
    return !m_detectorHolder->getDetector()->getPenetrations().isEmpty();
}

void Subspace::resolve(f32 dt) {
    // The detector gets the step length even when there is no resolver to run.
    if (m_detectorHolder) m_detectorHolder->getDetector()->setStepLength(dt);
    if (!m_resolver || !m_detectorHolder) return;
    m_resolver->setStepLength(dt);
    m_resolver->setGravity(m_gravity);
    // Uses the full collision tolerance, not the working one a caller may have set on the
    // detector.
    m_resolver->resolveContacts(m_detectorHolder->getDetector()->getContactRecords(), getCollisionTolerance());
}

bool Subspace::contactsLetSleep(const RigidBody* body) const {
    // Without a detector holder there are no contacts to keep a body awake, so the answer is true.
    return !m_detectorHolder || m_detectorHolder->getDetector()->contactsLetSleep(body);
}

void Subspace::setBodyActive(RigidBody* body, bool active) {
    if (!m_detectorHolder) return;
    if (active)
        m_detectorHolder->getDetector()->onBodyActivated(body);
    else
        m_detectorHolder->getDetector()->onBodyDeactivated(body);
}
