#pragma once
// The Direct3D 8 driver's device: the record the engine reads when it opens,
// its request handler, and the multisampling levels.
#include "base/types.h"
#include "renderlib/src/device.h"

Device* D3D8GetDevice();

i32 D3D8GetMaxMultiSamplingLevels();
void D3D8SetMultiSamplingLevels(i32 levels);

// The immediate-3D pipelines keep an index buffer in the default pool: it is
// released before a device reset and made again after it.
using D3D8ResourceCallBack = i32 (*)();
void D3D8SetIm3DIndexBufferCallBacks(D3D8ResourceCallBack release, D3D8ResourceCallBack restore);
