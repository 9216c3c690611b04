#include "renderlib/plugin/collis/collis.h"

// PLACEHOLDER: attaches nothing.
i32 CollisionPluginAttach() { return 1; }
