#pragma once
// The world's action that decides when resting bodies are tested for sleep:
// once per world step, at two independent periods.
#include "phdynamics/world/action.h"

class PhysicsSystem;

class DeactivationAction : public Action {
public:
    // Periods are 1 / rate; a rate of 0 never makes its test due.
    DeactivationAction(f32 firstRate, f32 secondRate);

    void applyStep(Subspace* world, SplitReal time) override;

    // No step of the game reads these; tests do.
    f32 getShortPeriod() const { return m_shortPeriod; }
    f32 getLongPeriod() const { return m_longPeriod; }
    // The engine's tuning sets the periods right after making the world.
    void setPeriods(f32 shortPeriod, f32 longPeriod) {
        m_shortPeriod = shortPeriod;
        m_longPeriod = longPeriod;
    }
    // No step of the game uses these; tests do.
    SplitReal getLastShort() const { return m_lastShort; }
    SplitReal getLastLong() const { return m_lastLong; }
    bool isEnabled() const { return m_enabled; }

private:
    void freezeRestingBodies(PhysicsSystem* system, SplitReal time, bool shortDue, bool longDue);

    f32 m_shortPeriod;
    f32 m_longPeriod;
    SplitReal m_lastShort;
    SplitReal m_lastLong;
    bool m_enabled = true;
};
