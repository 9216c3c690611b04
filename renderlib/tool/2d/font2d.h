#pragma once
// The 2D toolkit's fonts.
#include "base/types.h"

// Free-list parameters used when the font module opens.
void Font2dSetFreeListCreateParams(i32 entriesPerBlock, i32 blocksToPreallocate);
