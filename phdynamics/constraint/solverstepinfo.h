#pragma once
// The step a constraint is solved for, built by the solver's holder.
#include "base/types.h"

struct SolverStepInfo {
    i32 reserved = 0;
    f32 dt = 0.0f;
    f32 invDt = 0.0f;
    // The world's time at the start and the end of the step.
    f32 startTime = 0.0f;
    f32 endTime = 0.0f;
};
