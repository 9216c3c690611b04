#pragma once
// The colour module: an engine module without globals.
#include "base/types.h"

void* ColorModuleOpen(void* instance, i32 offset, i32 size);
void* ColorModuleClose(void* instance, i32 offset, i32 size);
i32 ColorModuleOpenCount();
