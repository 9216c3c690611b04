#pragma once
// The physics library's objects behind one engine world: the environment, its
// one world (subspace) with the simulation system, the constraint-solver
// holder and the collision detector, and the set of every library object the
// scene made or adopted, which it deletes when it goes.
#include <vector>

#include "base/types.h"
#include "phbase/math/quaternion.h"
#include "phbase/object/physicsobject.h"

class Action;
class CollisionDetectorHolder;
class ConstraintSolverActionHolder;
class Joint;
class PhysicsEnvironment;
class PhysicsSystem;
class RigidBody;
class StandardSubspace;
class phTriangleStore;

// Library objects held for deletion. Deleting the set tells each object's
// owners that it goes and deletes it, the newest first.
class PhysicsObjectSet : public PhysicsObject {
public:
    ~PhysicsObjectSet() override;

    // Each object is held once.
    void insert(PhysicsObject* object);
    void erase(PhysicsObject* object);
    bool contains(const PhysicsObject* object) const;
    size_t size() const { return m_objects.size(); }

private:
    std::vector<PhysicsObject*> m_objects;
};

class PhysicsScene : public PhysicsRoot {
public:
    static constexpr int SYSTEM_SLOTS = 5;

    // The environment (build 4545), a world resolving by option 2 under
    // gravity (0, -9.81, 0) with deactivation checks every 0.2 s and 10 s,
    // the simulation system (simple integrator) as system 0, the solver
    // holder as its action, and a detector of tolerance 0.1.
    PhysicsScene();
    ~PhysicsScene() override;

    // A body of one sphere at the origin, owned by the scene; null when the
    // library refuses the radius or the mass.
    RigidBody* createSphereBody(f32 radius, f32 mass);
    // A body of one polygon primitive (convex geometry or a triangle mesh)
    // on geometry, which stays the caller's; owned by the scene. Null when
    // the library refuses the geometry or the mass.
    RigidBody* createGeometryBody(phTriangleStore* geometry, bool convex, f32 mass);

    // Sets the body's position and rotation (normalised) without adding it
    // anywhere; false when the body refuses them (not finite, or a zero
    // quaternion) and stays where it was.
    static bool placeBody(RigidBody* body, const f32 position[3], const Quaternion& rotation);
    // Places the body and puts it into the system and the collision
    // detector; false when the body refuses its pose or the system the body.
    bool addBody(RigidBody* body, const f32 position[3], const Quaternion& rotation, int systemIndex);
    // Takes the body out of the simulation and the detector; it lives on.
    void removeBody(RigidBody* body);
    // Takes the body out of the simulation and deletes it.
    void deleteBody(RigidBody* body);
    void addAction(Action* action, int systemIndex);
    void removeAction(Action* action, int systemIndex);
    void adopt(PhysicsObject* object) { m_owned->insert(object); }
    void release(PhysicsObject* object) { m_owned->erase(object); }
    void addJoint(Joint* joint);
    void removeJoint(Joint* joint);

    PhysicsEnvironment* environment;
    StandardSubspace* subspace;
    PhysicsSystem* systems[SYSTEM_SLOTS] = {};
    CollisionDetectorHolder* detectorHolder;
    ConstraintSolverActionHolder* solverHolder;

private:
    PhysicsObjectSet* m_owned;
};
