#pragma once
// Creating, resetting and destroying the device with everything it tracks.
#include "base/types.h"

// Present parameters for the current mode, then the device and its tracked
// state; 0 when the device cannot be made.
i32 D3D8DeviceStart();
void D3D8DeviceStop();
// Releases every default-pool resource, resets the device with the present
// parameters and rebuilds. After the device reported it was not reset, a
// windowed device whose desktop format changed is reset once more with the
// new format. 0 at the first failure.
i32 D3D8DeviceReset(bool afterNotReset);

// The device's render target and depth-stencil surface, kept without a
// reference.
void D3D8FetchTargets();
// No textures on the stages, no stream and no indices.
void D3D8UnsetBindings();
