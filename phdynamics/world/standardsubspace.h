#pragma once
// The world the engine creates: the base world with one fixed pipeline of
// phases per substep. Bodies found interpenetrating are not stepped again;
// they are moved back in time, pair by pair, by bisection, and the bodies
// involved are checked again until nothing new penetrates.
#include "phcollide/contactlist.h"
#include "phdynamics/world/subspace.h"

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
    // seenPenetrating: the pair was found penetrating where both bodies
    // stand, so that is not measured again.
    void recoverPair(const CollidablePair& pair, bool seenPenetrating);

private:
    // The contacts of a recovery probe, kept from pair to pair so that the
    // probes do not allocate.
    ContactListVector m_probeContacts;
};
