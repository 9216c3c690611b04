#pragma once
// The 2D toolkit: its device metric and its end of use.
#include "base/types.h"

// The rectangle of 2D coordinates that the camera's view shows.
void Device2dSetMetric(f32 x, f32 y, f32 width, f32 height);
void Toolkit2dClose();
