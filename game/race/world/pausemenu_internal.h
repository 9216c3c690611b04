#pragma once
// The pause record, shared by the pause menu's update and drawing.
#include "base/types.h"

struct ImageQuad;

struct PauseRecord {
    u32 state;
    u32 selection;
    u32 choice;  // 1 yes, 0 no
    u32 action;  // what the question confirms
    ImageQuad* surround;
    ImageQuad* darkener;
    ImageQuad* sliderBackground;
    ImageQuad* slider;
    u8 pad;  // the pad that paused
};

// Null outside a race.
PauseRecord* Pause_GetRecord();
