#pragma once
// The world the engine creates: the base world with one fixed pipeline of
// phases per substep. Bodies found interpenetrating are not stepped again;
// they are moved back in time, pair by pair, by bisection, and the bodies
// involved are checked again until nothing new penetrates.
#include <utility>
#include <vector>

#include "phbase/container/physicsarray.h"
#include "phcollide/collidablepair.h"
#include "phcollide/contactlist.h"
#include "phcollide/keyindex.h"
#include "phdynamics/world/subspace.h"

class CollisionBody;
class Primitive;
class RigidBody;

class StandardSubspace : public Subspace {
public:
    // Recovery passes after which the pairs still penetrating are tolerated.
    static constexpr int MAX_RECOVERY_PASSES = 64;

    explicit StandardSubspace(PhysicsEnvironment* environment) : Subspace(environment) {}

    // Only simulation systems are accepted; their bodies integrate themselves.
    void addSystem(PhysicsSystem* system, bool atFront) override;
    // One substep; without a detector holder the base simulation runs.
    SplitReal simulate(SplitReal target) override;

    void recoverInterpenetrations();
    // After a substep without recovery no body is held back.
    void forgetHeldBack() { m_heldBackBefore.clear(); }
    // seenPenetrating: the pair was found penetrating where both bodies
    // stand, so that is not measured again.
    void recoverPair(const CollidablePair& pair, bool seenPenetrating);

private:
    // A list of bodies, each once, in the order they were added, that answers
    // whether it holds a body without searching the list.
    class BodyList {
    public:
        // Appends the taking-part bodies of the pairs not held yet, in the
        // order met.
        void addBodiesOf(const PhysicsArray<CollidablePair>& pairs);
        bool touches(const Primitive* collidable) const;
        void clear();
        const PhysicsArray<CollisionBody*>& bodies() const { return m_bodies; }

    private:
        bool holds(const RigidBody* body) const;

        PhysicsArray<CollisionBody*> m_bodies;
        KeyIndex m_members{64};
    };

    // How many substeps running, up to the last one, the recovery held the
    // body back near the start of its step as it turned (0 when it did not).
    i32 heldBackSteps(const RigidBody* body) const;

    // The contacts of a recovery probe, kept from pair to pair so that the
    // probes do not allocate.
    ContactListVector m_probeContacts;
    // The recovery's lists, kept from step to step so that it does not
    // allocate them again every time.
    BodyList m_moving;
    BodyList m_moved;
    // The bodies the last substep's recovery moved back within their step,
    // and those of this substep's.
    KeyIndex m_heldBackBefore{64};
    KeyIndex m_heldBack{64};
    PhysicsArray<CollidablePair> m_queriedPenetrations;
    ContactListVector m_queriedContacts;
    PhysicsArray<CollidablePair> m_queriedPhantoms;
    std::vector<std::pair<u32, u32>> m_pendingVersions;
};
