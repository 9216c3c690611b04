#include "engine/objects/framenode.h"

// PLACEHOLDER
void FrameNode_CompactNames() {}
