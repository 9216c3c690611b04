#pragma once
// The world of the physics library: its systems, gravity, collision machinery
// (detector holder, resolution strategy, event listeners), its own actions and
// its current time. The environment steps it once per frame; the step records
// statistics and runs simulate once per substep.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/math/vector4.h"
#include "phbase/object/physicsobject.h"
#include "phbase/time/splitreal.h"
#include "phcollide/collisionbody.h"

class Action;
class CollisionDetectorHolder;
class CollisionEventDispatcher;
class CollisionListener;
class ContactResolver;
class DeactivationAction;
class PhysicsEnvironment;
class PhysicsSystem;
class RigidBody;

class Subspace : public PhysicsObject {
public:
    // Child lists named by the owner links of the world's members.
    static constexpr u32 LIST_SYSTEMS = 0;
    static constexpr u32 LIST_ZERO_ORDER = 1;
    static constexpr u32 LIST_WORLD_ACTIONS = 2;

    // Resolution options of setResolutionStrategy.
    static constexpr int RESOLVE_REFLECTING = 0;
    static constexpr int RESOLVE_RESTITUTION = 1;
    static constexpr int RESOLVE_CACHED_RESTITUTION = 2;
    static constexpr int RESOLVE_DEFAULT = 3;

    // The environment argument is not read by the base world.
    explicit Subspace(PhysicsEnvironment* environment);
    ~Subspace() override;

    int childCount() const override;
    PhysicsObject* child(int index) const override;
    int childEvent(PhysicsObject* child, u32 listIndex, int event) override;

    // Tells the system its world and appends it (first when atFront is set).
    virtual void addSystem(PhysicsSystem* system, bool atFront);
    // The detector holder's tolerance; 0 without a holder.
    virtual f32 getCollisionTolerance() const;
    virtual void setWorkingTolerance(f32 tolerance);
    // Runs detection; true when the detector reports interpenetration.
    virtual bool detect(bool stopAtFirstPenetration);
    virtual void resolve(f32 deltaTime);
    // Advances the world to target; returns the time reached.
    virtual SplitReal simulate(SplitReal target);

    // Advances the world to time in substeps equal substeps, then runs the
    // world actions once.
    void step(SplitReal time, int substeps);
    // Each world action's step at the current time, in the order added (the
    // deactivation action among them).
    void runWorldActions();

    void setGravity(const Vector4& gravity) { m_gravity = gravity; }
    const Vector4& getGravity() const { return m_gravity; }
    i32 getSystemCount() const { return m_systems.getSize(); }
    PhysicsSystem* getSystem(i32 index) const { return m_systems[index]; }
    // Adds the action once; returns it.
    Action* addWorldAction(Action* action);
    // No step of the game uses this; tests do.
    i32 getWorldActionCount() const { return m_worldActions.getSize(); }

    CollisionEventDispatcher* getCollisionEventDispatcher() const { return m_dispatcher; }
    void setCollisionEventListener(CollisionListener* listener) { m_collisionEventListener = listener; }
    void setPhantomEventListener(CollisionListener* listener) { m_phantomEventListener = listener; }
    // No step of the game uses this; tests do.
    CollisionListener* getCollisionEventListener() const { return m_collisionEventListener; }

    // Options outside 0-3 leave the resolver as it is.
    void setResolutionStrategy(int option);
    // Replaces (and deletes) the resolver; null is ignored.
    void setResolver(ContactResolver* resolver);
    // No step of the game uses this; tests do.
    ContactResolver* getResolver() const { return m_resolver; }

    // Not owned.
    void setDetectorHolder(CollisionDetectorHolder* holder) { m_detectorHolder = holder; }
    CollisionDetectorHolder* getDetectorHolder() const { return m_detectorHolder; }
    // Tells the detector that the body fell asleep or woke up.
    void setBodyActive(RigidBody* body, bool active);
    // Whether the body's contacts let it fall asleep where it stands (see
    // CollisionDetector::contactsLetSleep); true without a detector.
    bool contactsLetSleep(const RigidBody* body) const;

    DeactivationAction* getDeactivationAction() const { return m_deactivation; }
    SplitReal getCurrentTime() const { return m_currentTime; }
    // No step of the game uses this; tests do.
    f32 getStepDelta() const { return m_stepDelta; }
    // No step of the game uses this; tests do.
    bool isIntegrating() const { return m_integrating; }
    // No step of the game uses this; tests do.
    bool isSimulationEnabled() const { return m_simulationEnabled; }
    f32 getShapeTolerance() const { return m_shapeTolerance; }

protected:
    // The phases of a substep of length dt that starts at the current time,
    // each under its own timer.
    void integratePhase(f32 dt);
    void zeroOrderPhase(f32 dt);
    void boundingVolumePhase();
    void actionsPhase(f32 dt);

    bool m_simulationEnabled = true;
    Vector4 m_gravity{0.0f, -9.8f, 0.0f};
    PhysicsArray<PhysicsSystem*> m_systems;
    PhysicsArray<Action*> m_zeroOrderObjects;
    PhysicsArray<Action*> m_worldActions;
    CollisionEventDispatcher* m_dispatcher = nullptr;
    SplitReal m_currentTime;
    bool m_integrating = false;
    f32 m_stepDelta = 0.0f;
    CollisionDetectorHolder* m_detectorHolder = nullptr;
    CollisionListener* m_collisionEventListener = nullptr;
    CollisionListener* m_phantomEventListener = nullptr;
    ContactResolver* m_resolver = nullptr;
    DeactivationAction* m_deactivation = nullptr;
    f32 m_shapeTolerance = CollisionBody::DEFAULT_SHAPE_TOLERANCE;
};
