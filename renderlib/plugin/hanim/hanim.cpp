#include "renderlib/plugin/hanim/hanim.h"

// PLACEHOLDER: attaches nothing.
i32 HAnimPluginAttach() { return 1; }
