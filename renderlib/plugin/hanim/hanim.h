#pragma once
// The hierarchical animation plug-in.
#include "base/types.h"

// Attaches the plug-in to the engine before it opens; 1 on success.
i32 HAnimPluginAttach();
