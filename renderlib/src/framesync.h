#pragma once
// The dirty list of frame hierarchies, shared by the frame operations.
#include "renderlib/src/frame.h"

// Takes the root out of the dirty list and clears its dirty bits.
void FrameRemoveFromDirtyList(Frame* root);
// Forgets every root of the dirty list.
void FrameDirtyListReset();
