#pragma once
// Base of the vehicle's components. Each is built from its setup record and
// belongs to one vehicle instance, which runs every component's update once
// per step; components read each other's outputs through it.
#include "phbase/object/physicsroot.h"

class VehicleInstance;

class VehicleComponent : public PhysicsRoot {
public:
    virtual void update() {}

    VehicleInstance* owner = nullptr;
};

// A component the instance runs after its own forces, with the instance.
class VehicleExtraComponent : public PhysicsRoot {
public:
    virtual void update(VehicleInstance& instance) = 0;
};
