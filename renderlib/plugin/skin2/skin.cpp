#include "renderlib/plugin/skin2/skin.h"

// PLACEHOLDER: attaches nothing.
i32 SkinPluginAttach() { return 1; }
