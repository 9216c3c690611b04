/*
 * Counts opens minus closes of the module and returns the instance unchanged, so opening and
 * closing always succeed.
 */
#include "renderlib/src/plcore/color.h"

static i32 colorModuleOpenCount = 0;

void* ColorModuleOpen(void* instance, i32 /*offset*/, i32 /*size*/) {
    ++colorModuleOpenCount;
    return instance;
}

void* ColorModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) {
    --colorModuleOpenCount;
    return instance;
}

i32 ColorModuleOpenCount() { return colorModuleOpenCount; }
