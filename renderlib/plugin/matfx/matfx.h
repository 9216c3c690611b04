#pragma once
// The material effects plug-in.
#include "base/types.h"

// Attaches the plug-in to the engine before it opens; 1 on success.
i32 MatFXPluginAttach();
