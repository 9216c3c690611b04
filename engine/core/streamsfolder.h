#pragma once
// Streamed audio and video live in the "Streams" folder of the current
// folder or of its parent, outside the data tree and any archive.
#include "base/types.h"

// Builds "Streams\name.extension", or "..\Streams\name.extension" with
// parent; when that file opens, copies the path to out and returns 1. 0 when
// it does not open or the path does not fit in capacity.
u32 Streams_FindFile(char* out, u32 capacity, const char* name, const char* extension, u32 parent);
