#pragma once
// The application frame: the main loop's frame timing.

// Makes the next frame measure its time from its own end.
void App_ResetFrameTimer();
