/*
 * Wires the library objects of one simulation together and keeps ownership apart from membership.
 * The constructor hands its objects to an owning set, and the create methods add each body that
 * the library accepts; deleting the scene deletes that set and so what it still holds. Being in
 * the simulation is separate: addBody enters a body into a system and the detector, and removal
 * goes through the body's owner notification. A body is therefore created first, added later, and
 * can be removed and added again until it is deleted.
 */
#include "engine/physics/physicsscene.h"

#include <algorithm>
#include <cmath>

#include "phdynamics/constraint/constraintsolveractionholder.h"
#include "phdynamics/world/collisiondetectorholder.h"
#include "phdynamics/world/deactivationaction.h"
#include "phdynamics/world/physicsenvironment.h"
#include "phdynamics/world/rigidbody.h"
#include "phdynamics/world/simulationsystem.h"
#include "phdynamics/world/standardsubspace.h"

namespace {

constexpr f32 kDetectorTolerance = 0.1f;

}  // namespace

// The documented library puts actions and object sets on a second base class
// (PhysicsObjectB) with the very slots and destructor body of PhysicsObject
// under another name; here both derive from PhysicsObject itself, which
// gives them the same owner links and the same release.
PhysicsObjectSet::~PhysicsObjectSet() {
    // The object leaves the list before its owners hear of it, so the set no longer lists an
    // object that is being destroyed. The back is read afresh on each pass, so the loop keeps no
    // iterator that a change to the list could break.
    while (!m_objects.empty()) {
        PhysicsObject* object = m_objects.back();
        m_objects.pop_back();
        object->notifyOwners(PHYSICS_EVENT_REMOVED);
        delete object;
    }
}

void PhysicsObjectSet::insert(PhysicsObject* object) {
    // A second entry for the same object would make the destructor delete it twice.
    if (!contains(object)) m_objects.push_back(object);
}

void PhysicsObjectSet::erase(PhysicsObject* object) { std::erase(m_objects, object); }

bool PhysicsObjectSet::contains(const PhysicsObject* object) const {
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

PhysicsScene::PhysicsScene() {
    environment = phNew<PhysicsEnvironment>(MEMCLASS_WORLD, PhysicsEnvironment::LIBRARY_BUILD);
    subspace = phNew<StandardSubspace>(MEMCLASS_WORLD, environment);
    subspace->setResolutionStrategy(Subspace::RESOLVE_CACHED_RESTITUTION);
    environment->addSubspace(subspace);
    subspace->setGravity(Vector4(0.0f, -9.81f, 0.0f));
    subspace->getDeactivationAction()->setPeriods(0.2f, 10.0f);
    SimulationSystem* system = phNew<SimulationSystem>(MEMCLASS_BODY);
    systems[0] = system;
    subspace->addSystem(system, false);
    system->setIntegrator(0);
    solverHolder = phNew<ConstraintSolverActionHolder>(MEMCLASS_ACTION);
    system->addAction(solverHolder, 0);
    detectorHolder = phNew<CollisionDetectorHolder>(MEMCLASS_COLLISION, kDetectorTolerance);
    subspace->setDetectorHolder(detectorHolder);
    m_owned = phNew<PhysicsObjectSet>(MEMCLASS_WORLD);
    // Insertion order decides destruction order. With one body adopted later, deletion runs body,
    // detector holder, solver holder, system, subspace, environment, so the environment outlives
    // what was built on it.
    for (PhysicsObject* object : std::initializer_list<PhysicsObject*>{environment, subspace, system, solverHolder,
                                                                        detectorHolder})
        m_owned->insert(object);
}

PhysicsScene::~PhysicsScene() { delete m_owned; }

RigidBody* PhysicsScene::createSphereBody(f32 radius, f32 mass) {
    RigidBody* body = phNew<RigidBody>(MEMCLASS_BODY);
    PrimitiveDescriptor d;
    d.type = PrimitiveDescriptor::SPHERE;
    d.radius = radius;
    d.mass = mass;
    if (!body->createPrimitive(d)) {
        // The body is not adopted yet, so it has to be deleted here; the set never sees a refused
        // body.
        delete body;
        return nullptr;
    }
    body->restitution = 0.5f;
    body->friction = 1.0f;
    adopt(body);
    return body;
}

RigidBody* PhysicsScene::createGeometryBody(phTriangleStore* geometry, bool convex, f32 mass) {
    RigidBody* body = phNew<RigidBody>(MEMCLASS_BODY);
    PrimitiveDescriptor d;
    d.type = PrimitiveDescriptor::GEOMETRY;
    d.geometry = geometry;
    d.convex = convex;
    d.mass = mass;
    if (!body->createPrimitive(d)) {
        delete body;
        return nullptr;
    }
    adopt(body);
    return body;
}

bool PhysicsScene::placeBody(RigidBody* body, const f32 position[3], const Quaternion& rotation) {
    // The factor is one over the quaternion's length: (2, 0, 0, 0) gives 0.5 and becomes (1, 0, 0,
    // 0), while a zero quaternion gives infinity and is passed on as it came.
    const f32 s = 1.0f / std::sqrt(rotation.w * rotation.w + rotation.x * rotation.x + rotation.y * rotation.y +
                                   rotation.z * rotation.z);
    // A zero (or not finite) quaternion has no direction: the body refuses it.
    const Quaternion unit = std::isfinite(s) ? Quaternion(rotation.w * s, rotation.x * s, rotation.y * s, rotation.z * s)
                                             : rotation;
    return body->setPositionAndRotation(position, unit);
}

bool PhysicsScene::addBody(RigidBody* body, const f32 position[3], const Quaternion& rotation, int systemIndex) {
    // The pose is set before the system is asked, so a body that the system refuses keeps its new
    // pose. The index is not checked and must name a filled slot; the constructor fills only slot
    // 0.
    if (!placeBody(body, position, rotation) || !systems[systemIndex]->addRigidBody(body)) return false;
    detectorHolder->addBody(body);
    return true;
}

void PhysicsScene::removeBody(RigidBody* body) { body->notifyOwners(PHYSICS_EVENT_REMOVED); }

void PhysicsScene::deleteBody(RigidBody* body) {
    // Ownership is given up first, otherwise the set would delete the body a second time when the
    // scene goes.
    release(body);
    body->notifyOwners(PHYSICS_EVENT_REMOVED);
    delete body;
}

// Adding an action does not adopt it: unless adopt is called as well, the scene will not delete
// it.
void PhysicsScene::addAction(Action* action, int systemIndex) { systems[systemIndex]->addAction(action, 0); }

void PhysicsScene::removeAction(Action* action, int systemIndex) { systems[systemIndex]->removeAction(action); }

void PhysicsScene::addJoint(Joint* joint) { solverHolder->addJoint(joint); }

void PhysicsScene::removeJoint(Joint* joint) { solverHolder->removeJoint(joint); }
