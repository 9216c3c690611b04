#include "renderlib/plugin/random/random.h"

// PLACEHOLDER: the random plug-in replaces this with its generator.
u32 RandomNumber() { return 0; }
