#pragma once
// One pass of the main loop: input, material animation, the process manager,
// sound, the advertising client, showing the frame and measuring its time.
#include "base/types.h"

// Runs one frame with the average of the last 16 frame times as its time
// step; sets the quit flag when the process manager has no process left.
void App_Frame();
