#include "renderlib/tool/2d/toolkit2d.h"

// PLACEHOLDER
void Device2dSetMetric(f32, f32, f32, f32) {}

// PLACEHOLDER
void Toolkit2dClose() {}
