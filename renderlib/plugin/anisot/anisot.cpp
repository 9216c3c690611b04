#include "renderlib/plugin/anisot/anisot.h"

// PLACEHOLDER: attaches nothing.
i32 AnisotPluginAttach() { return 1; }
