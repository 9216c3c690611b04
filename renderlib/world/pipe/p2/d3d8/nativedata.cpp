#include "renderlib/world/pipe/p2/d3d8/nativedata.h"

// PLACEHOLDER (issue 27): no native data is written or read.
i32 D3D8NativeDataPluginAttach() { return 1; }
