#include "renderlib/plugin/random/random.h"

// PLACEHOLDER: the random plug-in replaces this with its generator.
u32 RandomNumber() { return 0; }

// PLACEHOLDER: registers nothing.
i32 RandomPluginAttach() { return 1; }
