#include "renderlib/plugin/matfx/matfx.h"

// PLACEHOLDER: attaches nothing.
i32 MatFXPluginAttach() { return 1; }
