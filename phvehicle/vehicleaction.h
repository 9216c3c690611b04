#pragma once
// The action through which the world steps a vehicle instance once per
// substep. It does not own the instance.
#include "phdynamics/world/action.h"

class VehicleInstance;

class VehicleAction : public Action {
public:
    explicit VehicleAction(VehicleInstance* instance) : m_instance(instance) {}

    void applyAction(Subspace* world, SplitReal time) override;
    void applyStep(Subspace* world, SplitReal time) override { applyAction(world, time); }

    VehicleInstance* getInstance() const { return m_instance; }

private:
    VehicleInstance* m_instance;
};
