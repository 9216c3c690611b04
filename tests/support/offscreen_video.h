#pragma once
// Included by a test program's fixtures that make windows: the program runs
// off-screen whatever its environment, run alone or on a machine with a
// display. Set before main, ahead of the platform layer's first look.
#include <stdlib.h>

inline const bool kOffscreenVideo = (setenv("ORX_VIDEO", "offscreen", 1), true);
