#include "app/appframe.h"

// PLACEHOLDER
void App_ResetFrameTimer() {}
