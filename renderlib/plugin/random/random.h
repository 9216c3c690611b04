#pragma once
// The random plug-in: the rendering library's one pseudo-random generator,
// an additive lagged-Fibonacci generator of degree 31 and separation 3. It
// is seeded the same way at every engine start, so every run of the program
// draws the same sequence.
#include "base/types.h"

// The next number, 0 .. 2^31 - 1, from the current engine instance's
// generator; 0 while the engine is not started.
u32 RandomNumber();

// Registers the plug-in's engine module; 1 on success.
i32 RandomPluginAttach();
