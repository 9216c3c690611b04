#pragma once
// Material animation: texture sequences advanced by time.
#include "base/types.h"

void MatAnim_UpdateAll(f32 dt);
