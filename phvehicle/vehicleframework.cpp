/*
 * Fills the framework record from its setup and sizes the skid tracks by the instance's wheels.
 */
#include "phvehicle/vehicleframework.h"

#include <cstring>

#include "phvehicle/component/vehiclewheels.h"
#include "phvehicle/vehicleinstance.h"

namespace {

// Without an instance or its wheels the count is 0, which makes no tracks.
u32 wheelCountOf(const VehicleInstance* instance) {
    return instance && instance->wheels ? static_cast<u32>(instance->wheels->wheelCount) : 0u;
}

}  // namespace

// The negative check comes before the cast, since -1 as unsigned would ask for 4294967295 points
// per wheel.
VehicleFramework::VehicleFramework(const VehicleFrameworkSetup& setup)
    : word(setup.word),
      instance(setup.instance),
      skidPoints(wheelCountOf(setup.instance),
                 setup.numberOfSkidPoints > 0 ? static_cast<u32>(setup.numberOfSkidPoints) : 0u),
      minimumSkidmarkEnergy(setup.minimumSkidmarkEnergy),
      maximumSkidmarkEnergy(setup.maximumSkidmarkEnergy) {
    // Copies at most 31 characters; the last of the 32 keeps its initial zero and ends a longer
    // name.
    if (setup.name) std::strncpy(name, setup.name, NAME_LENGTH);
}
