#pragma once
// What the engine keeps beside a vehicle instance: its name, the skid-point
// tracks (one per wheel) and the skid-mark energy limits.
#include "base/types.h"
#include "phbase/object/physicsroot.h"
#include "phbase/time/splitreal.h"
#include "phvehicle/skidpointlist.h"

class VehicleInstance;

// Section "Framework"; the record has no defaults: everything starts at 0.
struct VehicleFrameworkSetup {
    VehicleInstance* instance = nullptr;
    u32 word = 0;
    // "NumberOfSkidPoints"; a negative count makes no points.
    i32 numberOfSkidPoints = 0;
    f32 minimumSkidmarkEnergy = 0.0f;  // "MinimumSkidmarkEnergy"
    f32 maximumSkidmarkEnergy = 0.0f;  // "MaximumSkidmarkEnergy"
    const char* name = nullptr;
};

class VehicleFramework : public PhysicsRoot {
public:
    static constexpr int NAME_LENGTH = 31;

    explicit VehicleFramework(const VehicleFrameworkSetup& setup);

    u32 word;
    VehicleInstance* instance;
    // At most 31 characters, always terminated.
    char name[NAME_LENGTH + 1] = {};
    SplitReal time;
    SkidPointList skidPoints;
    f32 minimumSkidmarkEnergy;
    f32 maximumSkidmarkEnergy;
};
