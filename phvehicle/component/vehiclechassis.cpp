/*
 * Picks the chassis's forward, up and side axes from a fixed table by coordinate-system index.
 */
#include "phvehicle/component/vehiclechassis.h"

namespace {

struct Axes {
    Vector4 forward, up, side;
};

// In every row side is the cross product forward x up, as in row 1: (1,0,0) x (0,1,0) = (0,0,1). A
// changed row must keep this.
constexpr Axes kCoordinateSystems[12] = {
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},   {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},  {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},  {{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
};

}  // namespace

VehicleChassis::VehicleChassis(const VehicleChassisSetup& setup)
    : coordinateSystem(setup.coordinateSystem), mass(setup.mass) {
    // Guards the table lookup; the index and mass are already stored.
    if (!isValidCoordinateSystem(coordinateSystem)) return;
    const Axes& axes = kCoordinateSystems[coordinateSystem];
    forwardAxis = axes.forward;
    upAxis = axes.up;
    sideAxis = axes.side;
}
