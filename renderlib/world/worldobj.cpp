#include "renderlib/world/worldobj.h"

// PLACEHOLDER (issue 26): no world-object module yet; the counter stays 0.
u16 WorldGetRenderFrame() { return 0; }
