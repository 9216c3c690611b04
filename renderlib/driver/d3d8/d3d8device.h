#pragma once
// The Direct3D 8 driver's device: the record the engine reads when it opens,
// and the multisampling levels.
#include "base/types.h"
#include "renderlib/src/device.h"

Device* D3D8GetDevice();
i32 D3D8GetMaxMultiSamplingLevels();
void D3D8SetMultiSamplingLevels(i32 levels);
